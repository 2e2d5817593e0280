#include "app/ui/dialogs/TWindowPreviewer.h"

#include <QImage>

#include "app/ui/bridge/BitmapImage.h"
#include "app/ui/dialogs/TPreviewerWindow.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

TWindowPreviewer::~TWindowPreviewer()
{
    if (!window_) {
        return;
    }
    // The engine frees its previewer on its worker or on the window thread; the window is
    // only ever touched on the window thread.
    MainThreadDispatcher().Invoke([this] { window_.reset(); });
}

bool TWindowPreviewer::Show(TBitmap& bitmap, int, std::int64_t pts)
{
    if (closed_) {
        return false;
    }
    QImage picture;
    {
        std::lock_guard canvas(bitmap.CanvasLock());
        picture = BitmapToImage(bitmap);
    }
    bool closed = false;
    MainThreadDispatcher().Invoke([this, &picture, &closed, pts] {
        if (!window_) {
            window_ = std::make_unique<TPreviewerWindow>();
        }
        closed = window_->Closed();
        if (!closed) {
            window_->ShowPicture(picture, pts);
        }
    });
    closed_ = closed;
    return !closed_;
}

void InstallWindowPreviewer()
{
    SetPreviewerFactory([]() -> std::unique_ptr<TPreviewer> { return std::make_unique<TWindowPreviewer>(); });
}

void UninstallWindowPreviewer() { SetPreviewerFactory(nullptr); }

} // namespace vek
