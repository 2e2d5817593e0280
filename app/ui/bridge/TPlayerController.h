#pragma once
// The window's side of the player component: its events become Qt signals with copied
// values, and its operations are passed through, so no widget touches the player itself.
#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "components/player/CustomPlayer.h"

namespace vek {

class TDisplaySurface;

class TPlayerController : public QObject {
    Q_OBJECT
public:
    explicit TPlayerController(QObject* parent = nullptr);
    // Closes the file and waits for the player's threads.
    ~TPlayerController() override;

    // Loads the player's media libraries from "LibAV" beside the program (or the system's).
    bool LoadAVLib();
    bool AVLibLoaded() const;
    std::string LastErrMsg() const;

    // screen must outlive the file (Close(true) or this object's end).
    bool Open(const std::string& fileName, TDisplaySurface* screen, bool paused);
    void Close(bool wait);
    void Pause();
    void Resume();
    void Seek(int flags, bool wait, qint64 position);
    bool PausedOrClosed() const;
    // A file is open (playing, paused or at its end).
    bool FileOpen() const;
    // The picture area changed size (device pixels): the player re-lays-out its picture.
    void ScreenResized(int width, int height);
    // The playing position in µs.
    qint64 CurrentPosition() const;
    TPlayState PlayState() const;
    void SetAudioVolume(int volume);
    int AudioVolume() const;
    void SetMute(bool mute);
    bool Mute() const;
    // A copy of the picture on screen (null when there is none) and its time in µs.
    QImage CurrentFrame(qint64* pts = nullptr);
    // The player's description of the open file (the probe's format information).
    TAVProbe& Probe();

    // Called for every picture on the player's picture thread with the picture's canvas
    // locked; what it draws is shown. Set while no file is open; an empty hook: none.
    void SetHook(std::function<void(TBitmap& picture, qint64 pts)> hook);
    // > 0 that display aspect; 0 the video's own.
    void SetAspectRatio(double ratio);

    // The picture size asked for when a file opens; an empty size leaves the player's own.
    void SetRequestedScreenSize(const QSize& size);
    // The picture area the player draws into for the open file.
    QSize ScreenSize() const;

signals:
    void fileOpened(qint64 duration, int frameWidth, int frameHeight);
    void positionChanged(qint64 position);
    void stateChanged(int state);

private:
    std::unique_ptr<TVADareva> player_;
    std::atomic<int> requestedWidth_{0};
    std::atomic<int> requestedHeight_{0};
};

} // namespace vek
