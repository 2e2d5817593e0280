#pragma once
// Parts the dialogs share: the panel the video plays in, the flat play and pause buttons of
// the trim, crop and watermark dialogs and what their playback controls do, and named
// buttons and check boxes.
#include <QSize>

#include <cstdint>
#include <string>

class QCheckBox;
class QPushButton;
class QToolButton;
class QWidget;

namespace vek {

class TDisplaySurface;
class TPlayerController;
class TSelectionTrackBar;

// A black panel of the given size that shows the playing video.
QWidget* NewVideoPanel(QWidget* parent, const QSize& size);
// The display surface of a panel made by NewVideoPanel.
TDisplaySurface* VideoSurfaceOf(QWidget* panel);
// Plays input in a panel made by NewVideoPanel, asking for the panel's size; false when the
// libraries are not loaded, there is nothing to play or it did not open.
bool OpenInPanel(TPlayerController& player, QWidget* panel, const std::string& input);
// The seek bar for a source just opened: one step a pixel, no selection, at the start, its
// slider shown only for a known length.
void ResetSeekBar(TSelectionTrackBar* bar, std::int64_t duration);
// The play and pause buttons of the trim and watermark dialogs: play resumes and frees the
// seek bar, pause pauses; at the end the playback waits paused at the start with the seek
// bar held.
void ResumeFromButtons(TPlayerController& player, QToolButton* play, QToolButton* pause, TSelectionTrackBar* bar);
void PauseFromButtons(TPlayerController& player, QToolButton* play, QToolButton* pause);
void ShowPlaybackEnd(TPlayerController& player, QToolButton* play, QToolButton* pause, TSelectionTrackBar* bar);
// A push button with its object name, as the dialogs name their controls.
QPushButton* NewButton(const char* name, const char* caption, QWidget* parent);
// A check box with its object name.
QCheckBox* NewCheck(const char* name, const char* caption, QWidget* parent);
// A flat button with the drawn icon of role ("play", "pause") and that hint.
QToolButton* NewPlayButton(const char* name, const char* role, QWidget* parent);

} // namespace vek
