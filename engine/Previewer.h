#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Bitmap.h"

namespace vek {

// Shows the pictures of a running conversion (one per engine, created on the first preview
// picture). The application supplies the window; Show is called on the worker thread.
class TPreviewer {
public:
    virtual ~TPreviewer() = default;
    // Displays the picture with its frame number and time (µs). False once the user has
    // closed the preview: the engine then stops previewing that task.
    virtual bool Show(TBitmap& bitmap, int frameNumber, std::int64_t pts) = 0;
};

using TPreviewerFactory = std::function<std::unique_ptr<TPreviewer>()>;

// Installs the factory that creates previewers (app/ installs its window); an empty
// function removes it.
void SetPreviewerFactory(TPreviewerFactory factory);

// A new previewer from the installed factory. Without one, a previewer whose Show answers
// false, so that the engine clears its preview bit.
std::unique_ptr<TPreviewer> CreatePreviewer();

} // namespace vek
