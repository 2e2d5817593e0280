#include "engine/FrameHooks.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "media/FFLogger.h"
#include "media/FFmpegApi.h"
#include "platform/DynamicLibrary.h"

namespace vek {

namespace {

// Module file name as given -> loaded module. Modules stay loaded until the process ends,
// so a hook's code never disappears under a chain that another engine still holds.
struct TModuleTable {
    std::mutex Lock;
    std::map<std::string, std::unique_ptr<TDynamicLibrary>> Modules;
};

TModuleTable& ModuleTable()
{
    static TModuleTable table;
    return table;
}

// Hook failures go through the library log like the libraries' own lines; without the
// libraries bound they go to the logger directly.
void LogHookError(const std::string& line)
{
    if (ff::av_log) {
        ff::av_log(nullptr, AV_LOG_ERROR, "%s", line.c_str());
    } else {
        FFLogger().Log(nullptr, llError, line);
    }
}

template <typename TFunction> TFunction* EntryPoint(TDynamicLibrary& module, const char* name)
{
    return reinterpret_cast<TFunction*>(module.Symbol(name));
}

} // namespace

TFrameHookChain::~TFrameHookChain() { ReleaseFrameHooks(*this); }

int AddFrameHook(TFrameHookChain& chain, const std::vector<std::string>& args)
{
    if (args.empty()) {
        return -2;
    }
    const std::string& fileName = args[0];

    // On Linux a module's own folder is not searched for its dependencies and no PATH or
    // current-directory change is needed: a name with a folder part is loaded from there.
    TDynamicLibrary* module = nullptr;
    {
        TModuleTable& table = ModuleTable();
        std::lock_guard lock(table.Lock);
        auto found = table.Modules.find(fileName);
        if (found == table.Modules.end()) {
            auto loaded = std::make_unique<TDynamicLibrary>();
            if (!loaded->Open(fileName)) {
                LogHookError(loaded->Error() + "\n");
                return -1;
            }
            found = table.Modules.emplace(fileName, std::move(loaded)).first;
        }
        module = found->second.get();
    }

    TFrameHookEntry entry;
    entry.Configure = EntryPoint<FrameHookConfigureFn>(*module, FRAMEHOOK_CONFIGURE_NAME);
    entry.Process = EntryPoint<FrameHookProcessFn>(*module, FRAMEHOOK_PROCESS_NAME);
    entry.Release = EntryPoint<FrameHookReleaseFn>(*module, FRAMEHOOK_RELEASE_NAME);

    if (!entry.Process) {
        LogHookError("Failed to find Process entrypoint in " + fileName + "\n");
        return -2;
    }
    if (!entry.Configure && args.size() > 1) {
        LogHookError("Failed to find Configure entrypoint in " + fileName + "\n");
        return -2;
    }

    if (entry.Configure) {
        // The module gets its own copies, ended by a null entry as a C argv is.
        std::vector<std::string> words(args);
        std::vector<char*> argv;
        try {
            argv.reserve(words.size() + 1);
        } catch (const std::bad_alloc&) {
            return -12;
        }
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (entry.Configure(&entry.Context, static_cast<int>(words.size()), argv.data()) != 0) {
            LogHookError("Failed to Configure " + fileName + "\n");
            return -22;
        }
    }

    try {
        chain.Entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        if (entry.Release) {
            entry.Release(entry.Context);
        }
        return -12;
    }
    return 0;
}

void ProcessFrameHooks(TFrameHookChain& chain, FrameHookPicture* picture, int pixelFormat, int width, int height,
                       std::int64_t pts)
{
    for (TFrameHookEntry& entry : chain.Entries) {
        entry.Process(entry.Context, picture, pixelFormat, width, height, pts);
    }
}

void ReleaseFrameHooks(TFrameHookChain& chain)
{
    for (TFrameHookEntry& entry : chain.Entries) {
        if (entry.Release) {
            entry.Release(entry.Context);
        }
    }
    chain.Entries.clear();
}

int LoadedFrameHookModuleCount()
{
    TModuleTable& table = ModuleTable();
    std::lock_guard lock(table.Lock);
    return static_cast<int>(table.Modules.size());
}

} // namespace vek
