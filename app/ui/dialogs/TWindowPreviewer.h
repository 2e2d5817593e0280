#pragma once
// The window program's previewer: each conversion task that previews gets its own
// TPreviewerWindow. Show runs on the task's worker thread; the picture is copied there and
// the window is made and drawn on the window thread through the main-thread dispatcher.
#include <memory>

#include "engine/Previewer.h"

namespace vek {

class TPreviewerWindow;

class TWindowPreviewer : public TPreviewer {
public:
    TWindowPreviewer() = default;
    // Frees the window on the window thread (from any thread).
    ~TWindowPreviewer() override;
    TWindowPreviewer(const TWindowPreviewer&) = delete;
    TWindowPreviewer& operator=(const TWindowPreviewer&) = delete;

    bool Show(TBitmap& bitmap, int frameNumber, std::int64_t pts) override;

    // Window thread: the window, once the first picture made it; nullptr before.
    TPreviewerWindow* Window() const { return window_.get(); }

private:
    std::unique_ptr<TPreviewerWindow> window_; // made, used and freed on the window thread only
    bool closed_ = false;                // the worker's own copy of the window's state
};

// Registers the previewer window with the engine (the window program does, at start);
// UninstallWindowPreviewer gives the engine back its no-window previewer.
void InstallWindowPreviewer();
void UninstallWindowPreviewer();

} // namespace vek
