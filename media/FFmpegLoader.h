#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "media/FFmpegLibraries.h"
#include "platform/DynamicLibrary.h"

namespace vek {

// Loads library sets by file name and binds their entry points. A missing library or
// function is a reported failure ("Load library %s error: %s", "Load function %s@%s error:
// %s"), after which nothing of the set stays loaded.
//
// No lock of its own: loading and unloading must not overlap with conversions or playback.
class TFFmpegLoader {
public:
    struct TStatus {
        std::string FileName; // explicit file name that overrides the built one
        TDynamicLibrary Handle;
        bool Bound = false;
    };

    // The program's loader over MediaLibraryTable().
    TFFmpegLoader();
    // A loader over another table (tests); libraries load in index order.
    TFFmpegLoader(std::vector<TLibraryRow> table, std::vector<int> loadOrder);
    ~TFFmpegLoader() = default;
    TFFmpegLoader(const TFFmpegLoader&) = delete;
    TFFmpegLoader& operator=(const TFFmpegLoader&) = delete;

    bool Load(TLibSet set);
    bool Loaded(TLibSet set) const;
    bool LoadedLib(int index) const;
    void Unload(TLibSet set);
    // Leaves every loaded library loaded for the rest of the process (see FFmpegLoader()).
    void KeepLoaded();

    const std::string& LastError() const { return lastError_; }
    const std::string& LibraryPath() const { return libraryPath_; }
    void SetLibraryPath(const std::string& folder) { libraryPath_ = folder; }

    // Install the library log callback when avutil is bound (default true).
    bool HookLog = true;

    TStatus& Status(int index) { return status_.at(static_cast<size_t>(index)); }
    const TStatus& Status(int index) const { return status_.at(static_cast<size_t>(index)); }
    int LibraryCount() const { return static_cast<int>(table_.size()); }
    // The file name that Load would try for a library, folder included.
    std::string ResolvedFileName(int index) const;

    // The largest block the libraries may allocate at once: an 8K picture of 48-bit RGB
    // (199 MB) fits; a picture size a crafted header claims (a 69-byte PNG of 16000 x 16000
    // asks for 768 MB) fails the decoder instead of taking the memory.
    static constexpr std::size_t MaxLibraryAllocation = std::size_t{256} << 20;

    // Runs after a library of the media table loaded and bound (avutil: log callback and
    // the allocation limit).
    std::function<void(int index)> OnLibraryLoaded;

private:
    bool LoadLibrary(int index);
    void Bind(int index);
    void UnbindAndFree(int index);
    void CheckSet(TLibSet set) const;

    std::vector<TLibraryRow> table_;
    std::vector<int> loadOrder_;
    std::vector<TStatus> status_;
    std::string lastError_;
    std::string libraryPath_;
};

// The process-wide loader singleton.
TFFmpegLoader& FFmpegLoader();

} // namespace vek
