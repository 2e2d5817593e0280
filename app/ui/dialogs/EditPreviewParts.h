#pragma once
// Parts the dialogs share: the panel the video plays in, the flat play and pause buttons of
// the trim, crop and watermark dialogs, and named buttons and check boxes.
#include <QSize>

class QCheckBox;
class QPushButton;
class QToolButton;
class QWidget;

namespace vek {

class TDisplaySurface;

// A black panel of the given size that shows the playing video.
QWidget* NewVideoPanel(QWidget* parent, const QSize& size);
// The display surface of a panel made by NewVideoPanel.
TDisplaySurface* VideoSurfaceOf(QWidget* panel);
// A push button with its object name, as the dialogs name their controls.
QPushButton* NewButton(const char* name, const char* caption, QWidget* parent);
// A check box with its object name.
QCheckBox* NewCheck(const char* name, const char* caption, QWidget* parent);
// A flat button with the drawn icon of role ("play", "pause") and that hint.
QToolButton* NewPlayButton(const char* name, const char* role, QWidget* parent);

} // namespace vek
