/*
 * Opens each library of a requested set in the table's load order, binds every listed name into
 * the ff:: pointers, and undoes the whole set when any library or name is missing, leaving the
 * reason in lastError_. Each library's TStatus holds its open handle and whether its row is bound,
 * and it counts as loaded only with both. The process-wide instance runs an avutil hook after
 * binding and keeps its libraries mapped at exit.
 */
#include "media/FFmpegLoader.h"

#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include "media/AssertionFailure.h"
#include "media/FFmpegApi.h"
#include "media/FFLogger.h"

namespace vek {

// The libraries run with the default SSE floating-point environment, in which no exception
// traps; there is no control word to mask.

TFFmpegLoader::TFFmpegLoader() : TFFmpegLoader(MediaLibraryTable(), MediaLibraryLoadOrder())
{
    // Runs after every successful LoadLibrary of avutil, including repeat calls for an already
    // loaded library, so the allocation limit is set before any later library of the set is
    // opened.
    OnLibraryLoaded = [this](int index) {
        if (index == libAVUtil) {
            ff::av_max_alloc(MaxLibraryAllocation);
        }
        if (index == libAVUtil && HookLog) {
            FFLogger().InstallLibraryCallback();
        }
    };
}

TFFmpegLoader::TFFmpegLoader(std::vector<TLibraryRow> table, std::vector<int> loadOrder)
    : table_(std::move(table)), loadOrder_(std::move(loadOrder)), status_(table_.size())
{
    // An empty order means index order 0, 1, ..., n-1.
    if (loadOrder_.empty()) {
        loadOrder_.resize(table_.size());
        std::iota(loadOrder_.begin(), loadOrder_.end(), 0);
    }
}

void TFFmpegLoader::CheckSet(TLibSet set) const
{
    if (set == 0) {
        throw EAssertionFailed("Empty library set");
    }
}

std::string TFFmpegLoader::ResolvedFileName(int index) const
{
    // An explicit FileName wins over the built name; the folder is prefixed only to a bare name,
    // e.g. folder "libs" and the SDL row give "libs/libSDL2-2.0.so.0", while an explicit "/x/y.so"
    // is kept as it is.
    const TStatus& st = Status(index);
    std::string name = st.FileName.empty() ? LibraryFileName(table_[static_cast<size_t>(index)]) : st.FileName;
    std::filesystem::path p(name);
    if (!p.has_parent_path() && !libraryPath_.empty()) {
        p = std::filesystem::path(libraryPath_) / p;
    }
    return p.string();
}

bool TFFmpegLoader::Load(TLibSet set)
{
    CheckSet(set);
    for (int index : loadOrder_) {
        if ((set & LibBit(index)) == 0) {
            continue;
        }
        if (!LoadLibrary(index)) {
            // Unloads every library of the set, including ones an earlier Load left loaded, so no
            // part of the set stays usable; lastError_ keeps the failing library's reason.
            Unload(set);
            return false;
        }
    }
    return true;
}

bool TFFmpegLoader::LoadLibrary(int index)
{
    TStatus& st = Status(index);
    if (!st.Handle.IsOpen()) {
        std::string full = ResolvedFileName(index);
        std::filesystem::path p(full);
        std::error_code ec;
        // A folder that does not hold the file leaves the name to the system's search.
        std::string toOpen = full;
        // If the folder lacks the file, only the file name is opened, while the error text below
        // still reports the full path tried.
        if (p.has_parent_path() && !std::filesystem::is_regular_file(p, ec)) {
            toOpen = p.filename().string();
        }
        if (!st.Handle.Open(toOpen)) {
            lastError_ = "Load library " + full + " error: " + st.Handle.Error();
            return false;
        }
    }
    if (!st.Bound) {
        try {
            Bind(index);
            st.Bound = true;
        } catch (const std::exception& e) {
            lastError_ = e.what();
        }
    }
    // A failed Bind has already reset the row's pointers, so closing the handle here leaves the
    // library neither open nor bound.
    if (!st.Bound) {
        UnbindAndFree(index);
        return false;
    }
    if (OnLibraryLoaded) {
        OnLibraryLoaded(index);
    }
    return true;
}

void TFFmpegLoader::Bind(int index)
{
    TStatus& st = Status(index);
    const TLibraryRow& row = table_[static_cast<size_t>(index)];
    for (const TBoundName& n : row.Names) {
        void* address = st.Handle.Symbol(n.Name);
        if (!address) {
            // Leave no half-bound library behind.
            for (const TBoundName& m : row.Names) {
                m.Assign(nullptr);
            }
            const char* fmt = n.IsVariable ? "Load variable " : "Load function ";
            throw std::runtime_error(std::string(fmt) + n.Name + "@" + ResolvedFileName(index) +
                                     " error: " + st.Handle.Error());
        }
        n.Assign(address);
    }
}

void TFFmpegLoader::UnbindAndFree(int index)
{
    TStatus& st = Status(index);
    if (st.Bound) {
        for (const TBoundName& n : table_[static_cast<size_t>(index)].Names) {
            n.Assign(nullptr);
        }
        st.Bound = false;
    }
    st.Handle.Close();
}

bool TFFmpegLoader::Loaded(TLibSet set) const
{
    CheckSet(set);
    for (int i = 0; i < LibraryCount(); ++i) {
        // Bits of the set at or past LibraryCount are never checked, so they cannot make the
        // answer false.
        if ((set & LibBit(i)) && !LoadedLib(i)) {
            return false;
        }
    }
    return true;
}

bool TFFmpegLoader::LoadedLib(int index) const
{
    const TStatus& st = Status(index);
    return st.Handle.IsOpen() && st.Bound;
}

void TFFmpegLoader::Unload(TLibSet set)
{
    CheckSet(set);
    for (int i = 0; i < LibraryCount(); ++i) {
        if (set & LibBit(i)) {
            UnbindAndFree(i);
        }
    }
}

void TFFmpegLoader::KeepLoaded()
{
    for (int i = 0; i < LibraryCount(); ++i) {
        Status(i).Handle.KeepLoaded();
    }
}

TFFmpegLoader& FFmpegLoader()
{
    // At exit the process-wide libraries are not unloaded: their own exit handlers and the
    // memory they hold for the process outlive this object, and unloading them would only
    // hide that memory from the leak checker as unreachable (tests unload explicitly).
    struct TProcessLoader {
        TFFmpegLoader Loader;
        ~TProcessLoader() { Loader.KeepLoaded(); }
    };
    static TProcessLoader process;
    return process.Loader;
}

} // namespace vek
