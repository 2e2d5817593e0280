#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framehook.h"

namespace vek {

// One added hook: the module's entry points and the context its Configure returned.
struct TFrameHookEntry {
    FrameHookConfigureFn* Configure = nullptr;
    FrameHookProcessFn* Process = nullptr;
    FrameHookReleaseFn* Release = nullptr;
    void* Context = nullptr;
};

// An engine's hooks in the order they were added. Destruction releases them.
class TFrameHookChain {
public:
    TFrameHookChain() = default;
    ~TFrameHookChain();
    TFrameHookChain(const TFrameHookChain&) = delete;
    TFrameHookChain& operator=(const TFrameHookChain&) = delete;

    bool Empty() const { return Entries.empty(); }
    int Count() const { return static_cast<int>(Entries.size()); }

    std::vector<TFrameHookEntry> Entries;
};

// Loads the module named by args[0] (once per process) and appends a hook configured with all
// of args. Returns 0, or -2 (no arguments, missing entry point), -1 (module not loadable),
// -12 (out of memory), -22 (Configure failed); failures are logged through the library log.
int AddFrameHook(TFrameHookChain& chain, const std::vector<std::string>& args);

// Runs every hook's Process in chain order on the picture.
void ProcessFrameHooks(TFrameHookChain& chain, FrameHookPicture* picture, int pixelFormat, int width, int height,
                       std::int64_t pts);

// Calls every hook's Release (when it has one) and empties the chain.
void ReleaseFrameHooks(TFrameHookChain& chain);

// How many module files this process has loaded for hooks (each file is loaded once).
int LoadedFrameHookModuleCount();

} // namespace vek
