#pragma once
// The widget the player draws into: the preview panel and the trim, crop and watermark
// dialogs each put one where the picture goes and hand it to TPlayerController::Open.
//
// Threads: Present and GetSize are called by the player's threads; everything else, and
// every signal, belongs to the window thread. Present converts the picture to RGB into a
// buffer of its own and swaps it in under a short lock; the window thread takes the newest
// picture (again only a swap under the lock) and paints it. No widget call is ever made
// from the player's threads, and the window thread never waits on the player's work.
//
// The last picture stays until Clear(): a paint while paused redraws it. The picture keeps
// the shape the player placed it in and is centred in the widget as it is now, so a resize
// (or another device pixel ratio) shows at once, before the player's next picture.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "components/player/DisplaySurface.h"

namespace vek {

class TVideoSurface : public QWidget, public TDisplaySurface {
    Q_OBJECT
public:
    explicit TVideoSurface(QWidget* parent = nullptr);
    // The player must be done with it first (TPlayerController::Close(true)).
    ~TVideoSurface() override;

    // TDisplaySurface, any thread: the picture area in device pixels.
    bool GetSize(int& width, int& height) override;
    // TDisplaySurface, the player's play thread.
    void Present(const TDisplayFrame& frame) override;

    // Window thread.
    bool HasPicture() const { return !shown_.Picture.isNull(); }
    // The last picture at its own size (RGB32); null when there is none.
    QImage Picture() const { return shown_.Picture; }
    // Where the picture is drawn now, in widget coordinates; empty without a picture.
    QRect PictureRect() const;
    // Pictures taken in since construction.
    int PicturesShown() const { return picturesShown_; }
    // Forgets the picture (and any one still on its way): the widget is black.
    void Clear();
    // The longest time the window thread has waited for the picture lock, in ns.
    std::int64_t LongestLockWaitNs() const { return longestLockWaitNs_; }

    QSize sizeHint() const override { return QSize(320, 240); }

signals:
    // A new picture has been taken in and a repaint is scheduled.
    void pictureShown();
    // The picture area changed size (device pixels); the player may re-lay-out its picture.
    void areaResized(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One picture and the place the player gave it in its area.
    struct TSlot {
        QImage Picture;
        QRectF Place;      // relative to the area: 0..1 on both axes
        double Aspect = 0; // the placed picture's width / height in the area's pixels
        std::uint64_t Serial = 0;
    };

    // Window thread: moves the newest presented picture to shown_.
    void TakePicture();
    void UpdateAreaSize();

    std::atomic<int> areaWidth_{0};
    std::atomic<int> areaHeight_{0};

    // The play thread's own slot (no lock needed), the hand-over slot and the window
    // thread's slot; pictures move between them by swapping, so no copy is made twice.
    TSlot work_;
    std::mutex handOffLock_;
    TSlot ready_;
    std::uint64_t serial_ = 0;  // under handOffLock_
    std::uint64_t cleared_ = 0; // under handOffLock_: pictures up to this serial are dropped
    std::atomic<bool> takePosted_{false};
    TSlot shown_;

    int picturesShown_ = 0;
    std::int64_t longestLockWaitNs_ = 0;
};

} // namespace vek
