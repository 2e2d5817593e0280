/*
 * Takes YUV 4:2:0 frames from the player's thread, converts them to RGB and hands them to the
 * window thread through three slots. work_ is filled without the lock, swapped into ready_ under
 * handOffLock_, and swapped into shown_ by TakePicture. Each handed-off picture gets a rising
 * serial. TakePicture accepts ready_ only if its serial is newer than shown_'s and than the last
 * Clear, so old and cleared pictures are dropped. The size in device pixels is kept in atomics for
 * GetSize and announced by areaResized.
 */
#include "app/ui/widgets/TVideoSurface.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <chrono>
#include <cmath>

#include "app/ui/widgets/YuvToRgb.h"

namespace vek {

TVideoSurface::TVideoSurface(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every pixel black first, so Qt does not need to clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click gives it the keyboard focus, as the player's host window does.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Fills the size before the player can call GetSize.
    UpdateAreaSize();
}

TVideoSurface::~TVideoSurface() = default;

bool TVideoSurface::GetSize(int& width, int& height)
{
    width = areaWidth_;
    height = areaHeight_;
    // False until the widget has a non-empty size.
    return width > 0 && height > 0;
}

void TVideoSurface::Present(const TDisplayFrame& frame)
{
    if (frame.Width <= 0 || frame.Height <= 0 || !frame.Planes[0] || !frame.Planes[1] || !frame.Planes[2]) {
        return;
    }
    // Only the play thread touches work_; the image is reused while the size stays.
    if (work_.Picture.width() != frame.Width || work_.Picture.height() != frame.Height) {
        // A failed allocation leaves a null image, and the frame is then dropped.
        work_.Picture = QImage(frame.Width, frame.Height, QImage::Format_RGB32);
    }
    if (work_.Picture.isNull()) {
        return;
    }
    Yuv420ToRgb32(frame.Planes, frame.Pitches, frame.Width, frame.Height, work_.Picture.bits(),
                  static_cast<int>(work_.Picture.bytesPerLine()));
    if (frame.AreaWidth > 0 && frame.AreaHeight > 0 && frame.DisplayWidth > 0 && frame.DisplayHeight > 0) {
        // Example: left 80 and display width 1120 in a 1280-wide area give x 0.0625 and width
        // 0.875.
        work_.Place = QRectF(static_cast<double>(frame.Left) / frame.AreaWidth,
                             static_cast<double>(frame.Top) / frame.AreaHeight,
                             static_cast<double>(frame.DisplayWidth) / frame.AreaWidth,
                             static_cast<double>(frame.DisplayHeight) / frame.AreaHeight);
        work_.Aspect = static_cast<double>(frame.DisplayWidth) / frame.DisplayHeight;
    } else {
        // Without placement data the picture fills the area at the frame's own shape.
        work_.Place = QRectF(0, 0, 1, 1);
        work_.Aspect = static_cast<double>(frame.Width) / frame.Height;
    }
    {
        std::lock_guard lock(handOffLock_);
        work_.Serial = ++serial_;
        // After the swap, work_ holds the previous ready_. If that picture was not yet taken, the
        // next Present overwrites it.
        std::swap(work_, ready_);
    }
    // One queued call at a time: a window thread that falls behind takes only the newest.
    if (!takePosted_.exchange(true)) {
        QMetaObject::invokeMethod(this, &TVideoSurface::TakePicture, Qt::QueuedConnection);
    }
}

void TVideoSurface::TakePicture()
{
    // Reset before taking, so a Present after this point posts a new call instead of being missed.
    takePosted_ = false;
    bool taken = false;
    {
        // Times only the wait for the lock.
        const auto start = std::chrono::steady_clock::now();
        std::lock_guard lock(handOffLock_);
        const std::int64_t waited =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        longestLockWaitNs_ = std::max(longestLockWaitNs_, waited);
        // After a take, ready_ holds the older shown_, so a second call with no new Present fails
        // the serial check. Example: Clear at serial 7 drops a picture with serial 7 still in
        // ready_.
        if (ready_.Serial > shown_.Serial && ready_.Serial > cleared_ && !ready_.Picture.isNull()) {
            std::swap(ready_, shown_);
            taken = true;
        }
    }
    if (taken) {
        ++picturesShown_;
        update();
        emit pictureShown();
    }
}

void TVideoSurface::Clear()
{
    {
        std::lock_guard lock(handOffLock_);
        // Pictures presented later get higher serials and show again.
        cleared_ = serial_;
    }
    // shown_ is touched only on the window thread, so no lock is needed.
    shown_.Picture = QImage();
    shown_.Place = QRectF();
    shown_.Aspect = 0;
    update();
}

QRect TVideoSurface::PictureRect() const
{
    if (shown_.Picture.isNull() || width() <= 0 || height() <= 0) {
        return QRect();
    }
    const QRectF& place = shown_.Place;
    const QSizeF area(width(), height());
    // The player's placement holds while the widget keeps the shape it was made for; after a
    // resize the picture's shape is fitted and centred until the next picture comes.
    const QSizeF placed(place.width() * area.width(), place.height() * area.height());
    const double aspect = shown_.Aspect;
    // The player's placement is kept only while its shape in the current widget matches Aspect
    // within 1%.
    if (aspect > 0 && placed.height() > 0 && std::abs(placed.width() / placed.height() / aspect - 1.0) > 0.01) {
        // Fits by height, then by width if too wide. Example: aspect 16/9 in 400 x 400 gives 711 x
        // 400, too wide, so 400 x 225 at y 87.5.
        QSizeF size(area.height() * aspect, area.height());
        if (size.width() > area.width()) {
            size = QSizeF(area.width(), area.width() / aspect);
        }
        return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
            .toRect();
    }
    return QRectF(QPointF(place.left() * area.width(), place.top() * area.height()), placed).toRect();
}

void TVideoSurface::paintEvent(QPaintEvent*)
{
    // Also re-read on paint, which picks up a ratio change the other events missed.
    UpdateAreaSize();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (shown_.Picture.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), shown_.Picture);
}

void TVideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateAreaSize();
}

void TVideoSurface::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The device pixel ratio can change without a resize, so the size is re-read after any change
    // event.
    UpdateAreaSize();
}

void TVideoSurface::UpdateAreaSize()
{
    const double ratio = devicePixelRatioF();
    // Device pixels: a 300-pixel width at ratio 1.5 gives 450.
    const int w = static_cast<int>(std::lround(width() * ratio));
    const int h = static_cast<int>(std::lround(height() * ratio));
    // areaResized is emitted only on a real change.
    if (w == areaWidth_ && h == areaHeight_) {
        return;
    }
    areaWidth_ = w;
    areaHeight_ = h;
    emit areaResized(w, h);
}

} // namespace vek
