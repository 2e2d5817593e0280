#pragma once
// Parts the trim, crop and watermark dialogs share: the panel the video plays in and the
// flat play and pause buttons.
#include <QSize>

class QPushButton;
class QToolButton;
class QWidget;

namespace vek {

class TDisplaySurface;

// A black panel of the given size that shows the playing video.
QWidget* NewVideoPanel(QWidget* parent, const QSize& size);
// The display surface of a panel made by NewVideoPanel.
TDisplaySurface* VideoSurfaceOf(QWidget* panel);
// A flat button with the drawn icon of role ("play", "pause") and that hint.
// A push button with its object name, as the dialogs name their controls.
QPushButton* NewButton(const char* name, const char* caption, QWidget* parent);
QToolButton* NewPlayButton(const char* name, const char* role, QWidget* parent);

} // namespace vek
