#pragma once
// What the preview group does: plays the selected row in the picture panel, pauses, stops,
// seeks with the position bar, sets the volume and mute, and saves snapshots of the shown
// picture. The window's state it shares (PreviewStopped, PreviewPaused, Seeking,
// PreviewDuration, PlayAfterAdd, DvdRoot) stays on the main window.
#include <QObject>

#include <cstdint>

#include "app/core/OptionBuilder.h"

class QSlider;
class QTreeWidgetItem;

namespace vek {

class TMainWindow;
class TPlayerController;
class TPreviewArea;

class TPreviewPanel : public QObject {
    Q_OBJECT
public:
    // Wires the preview group's controls and the player's events.
    explicit TPreviewPanel(TMainWindow& window);

    // The last step of window creation: the player's libraries from "LibAV" beside the
    // program; a failure goes to mmoLog and nothing is shown.
    void BindLibraries();

    void imgbtnPlayClick();
    void imgbtnPauseClick();
    void imgbtnStopClick();
    void imgbtnSnapClick();

    // The longest time the window thread spent in one call on the playing player (pause,
    // resume, seek, volume, mute, snapshot picture), in ns; opening and stopping excluded.
    std::int64_t LongestPlayerCallNs() const { return longestCallNs_; }

protected:
    // The position bar's seek and the volume slider's release.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void VADarevaFileOpen(qint64 duration, int frameWidth, int frameHeight);
    void VADarevaPosition(qint64 position);
    void VADarevaState(int state);
    void trcVolumeChange(int value);
    void trcVolumeMouseUp();
    void ckMuteClick(bool checked);
    void lvFilesDoubleClick(QTreeWidgetItem* item);
    // An add has completed (added: rows came of it): the play that was waiting for it starts.
    void RowsAdded(bool added);

    void ShowPlaying();
    void ShowPaused();
    void ShowStoppedState();
    // Opens row i of the list; fixedTitle: the parameters of a row selected by play itself.
    void OpenRow(int index, bool fixedTitle);
    void Log(const QString& text);
    // The position bar at the share of the title that position is.
    void FollowPosition(qint64 position);
    // The shape the open source is shown at (its title attribute or its sample aspect).
    void LearnDisplayAspect();
    // A short word in the window's status bar.
    void Say(const QString& text);
    // Runs a call on the playing player and keeps the longest time it took.
    template <class F>
    void Timed(F&& call);

    TMainWindow& window_;
    TPreviewArea& area_;
    TPlayerController& player_;
    // The filtered sliders, kept here: their events still come while the area that holds
    // them is being destroyed, when its accessors can no longer be called.
    QSlider* const bar_;
    QSlider* const volume_;
    bool previewPanel_ = false;
    // The open row's title (the disc's shape), or none for a file row.
    bool titleOpen_ = false;
    TDVDTitleInfo openTitle_{};
    // What the open source shows as (width over height); 0 until it is known.
    double displayAspect_ = 0;
    std::int64_t longestCallNs_ = 0;
};

} // namespace vek
