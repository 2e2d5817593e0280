/*
 * Keeps the application's previewer factory behind a mutex. CreatePreviewer copies the factory
 * under the lock and calls it outside the lock. It falls back to a previewer whose Show always
 * answers false when no factory is set or the factory returns null.
 */
#include "engine/Previewer.h"

#include <mutex>

namespace vek {

namespace {

class TNoPreviewer : public TPreviewer {
public:
    bool Show(TBitmap&, int, std::int64_t) override { return false; }
};

std::mutex g_factoryLock;
TPreviewerFactory& Factory()
{
    static TPreviewerFactory factory;
    return factory;
}

} // namespace

void SetPreviewerFactory(TPreviewerFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    Factory() = std::move(factory);
}

std::unique_ptr<TPreviewer> CreatePreviewer()
{
    TPreviewerFactory factory;
    {
        std::lock_guard lock(g_factoryLock);
        factory = Factory();
    }
    if (factory) {
        if (std::unique_ptr<TPreviewer> previewer = factory()) {
            return previewer;
        }
    }
    return std::make_unique<TNoPreviewer>();
}

} // namespace vek
