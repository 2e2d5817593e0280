// The plug-in's exported entry points: C in, C out, no exception crosses them.
#include "plugins/dvddec/dvddec.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <dvdread/version.h>

#include "plugins/dvddec/DvdDisc.h"
#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/EncryptionCheck.h"
#include "plugins/dvddec/StreamName.h"
#include "plugins/dvddec/TitleInfo.h"
#include "plugins/dvddec/TitleStream.h"

using namespace dvddec;

// Gives the opaque handle type of the C header a definition. A TDvdError thrown while the title
// stream is built reaches DVDStreamOpen's Guarded, and in that case no handle is made.
struct TDVDStream {
    explicit TDVDStream(const TStreamName& name) : Impl(name) {}
    TTitleStream Impl;
};

namespace {

// What DVDEnumTitle found, for DVDGetTitle; the parameters for names without a list.
struct TPlugInState {
    // Guards Params and both title vectors. DVDEnumTitle holds it for the whole disc read, so
    // DVDGetTitle, DVDSetParam and the parameter copy in DVDStreamOpen wait until that read ends.
    std::mutex Lock;
    // Title 1, from the first chapter to the last (99 is clamped), the title's first audio stream
    // (-1), no subtitles, 2 audio channels, no deinterlacing.
    TDVDParams Params{1, 0, DVD_MAX_CHAPTERS, -1, 0, 2, 0};
    // Index i is title i+1. nullopt marks a title whose information could not be read, and its
    // message is in TitleErrors at the same index; the two vectors always grow together.
    std::vector<std::optional<TDVDTitleInfo>> Titles;
    std::vector<std::string> TitleErrors;
};

TPlugInState& State()
{
    // Built on the first call; C++ makes that first construction thread-safe.
    static TPlugInState state;
    return state;
}

// Whether the title sets of all the readable titles still read scrambled.
bool EveryTitleScrambled(TDvdDisc& disc, const TPlugInState& st)
{
    // A set, so a title set shared by several titles is tested only once.
    std::set<int> sets;
    for (size_t i = 0; i < st.Titles.size(); ++i) {
        const title_info_t* entry = disc.TitleEntry(static_cast<int>(i) + 1);
        // Titles whose information failed, and titles without a table entry, do not count.
        if (st.Titles[i] && entry) {
            sets.insert(entry->title_set_nr);
        }
    }
    for (const int vtsn : sets) {
        if (!TitleSetScrambled(disc, vtsn)) {
            return false;
        }
    }
    // With no readable title the set is empty and the result is false, so such a disc is not
    // reported as encrypted.
    return !sets.empty();
}

// Runs fn; an escaping exception becomes the last error and the fallback result.
template <typename TResult, typename TFn>
TResult Guarded(TResult fallback, int* error, TFn fn)
{
    // TDvdError is caught first to keep its own code. bad_alloc comes before std::exception, from
    // which it derives, or it would be reported as -EIO.
    try {
        return fn();
    } catch (const TDvdError& e) {
        SetLastError(e.what());
        if (error) {
            *error = e.Code;
        }
    } catch (const std::bad_alloc&) {
        SetLastError("Out of memory");
        if (error) {
            *error = -ENOMEM;
        }
    } catch (const std::exception& e) {
        SetLastError(e.what());
        if (error) {
            *error = -EIO;
        }
    }
    return fallback;
}

} // namespace

extern "C" {

DVDDEC_API int DVDInitialize(const char* options)
{
    // Gives 0 when a word is not known.
    return Guarded(0, nullptr, [&] {
        bool verbose = false;
        const std::string text = options ? options : "";
        size_t pos = 0;
        // The <= lets a final word with no separator after it be read. For "verbose;" (8 chars)
        // the second pass finds an empty word, sets pos to 9 and the loop stops.
        while (pos <= text.size()) {
            size_t end = text.find_first_of(";,", pos);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string word = text.substr(pos, end - pos);
            pos = end + 1;
            // A word made only of spaces becomes empty here, and the second erase then leaves it
            // empty.
            word.erase(0, word.find_first_not_of(' '));
            word.erase(word.find_last_not_of(' ') + 1);
            if (word.empty()) {
                continue;
            }
            if (word != "verbose") {
                throw TDvdError(-EINVAL, Format("Unknown DVD plug-in option '%s'", word.c_str()));
            }
            verbose = true;
        }
        // The flag is applied only after every word has parsed, so an unknown word leaves the
        // previous setting unchanged.
        SetVerboseLog(verbose);
        SetLastError("");
        return 1;
    });
}

DVDDEC_API int DVDEnumTitle(const char* path)
{
    TPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // Cleared before the disc is opened, so a failed enumeration leaves no stale titles for
    // DVDGetTitle.
    st.Titles.clear();
    st.TitleErrors.clear();
    // Stays -EIO unless a caught exception stores its own code.
    int code = -EIO;
    const int n = Guarded(0, &code, [&] {
        if (!path || !*path) {
            throw TDvdError(-EINVAL, "No DVD path given");
        }
        TDvdDisc disc(path);
        const int count = disc.TitleCount();
        // Every title set's information is read once and shared by its titles.
        for (int t = 1; t <= count; ++t) {
            // A title that fails is kept as an empty entry with its message, so the disc's other
            // titles still enumerate.
            try {
                st.Titles.emplace_back(ReadTitleInfo(disc, t));
                st.TitleErrors.emplace_back();
            } catch (const TDvdError& e) {
                st.Titles.emplace_back(std::nullopt);
                st.TitleErrors.emplace_back(e.what());
            }
        }
        // Checked after all titles are read, because the test needs each readable title's set.
        if (EveryTitleScrambled(disc, st)) {
            // Said when the disc is opened, not after a rip has been set up and started.
            st.Titles.clear();
            st.TitleErrors.clear();
            throw TDvdError(-EACCES, EncryptedDiscText(disc.Path()));
        }
        SetLastError("");
        return count;
    });
    // n is 0 both for the fallback and for a disc with no titles; either way the caller gets code,
    // which is -EIO unless an exception stored another value.
    return n > 0 ? n : code;
}

DVDDEC_API int DVDGetTitle(int index, TDVDTitleInfo* info)
{
    if (!info) {
        SetLastError("No title record given");
        return 0;
    }
    TPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // Before any DVDEnumTitle, or after a failed one, Titles is empty and every index is rejected.
    if (index < 0 || static_cast<size_t>(index) >= st.Titles.size()) {
        SetLastError(Format("Title index %d is out of range (%zu titles)", index, st.Titles.size()));
        return 0;
    }
    const size_t i = static_cast<size_t>(index);
    if (!st.Titles[i]) {
        SetLastError(st.TitleErrors[i]);
        return 0;
    }
    // Copies the whole 3960-byte record.
    std::memcpy(info, &*st.Titles[i], sizeof *info);
    return 1;
}

DVDDEC_API int DVDSetParam(const TDVDParams* params)
{
    if (!params) {
        return 0;
    }
    TPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // Replaces all seven values. Only later opens of names without a parameter list use them,
    // because DVDStreamOpen copies the parameters when it opens a stream.
    st.Params = *params;
    return 1;
}

DVDDEC_API const char* DVDGetLibVersion(void)
{
    // Built once on the first call, so libdvdcss is looked up once, and the returned pointer stays
    // valid until the process ends.
    static const std::string text = std::string("dvddec ") + VEK_DVDDEC_VERSION + " (libdvdread " +
                                    DVDREAD_VERSION_STRING + ", libdvdcss " +
                                    (CssLibraryAvailable() ? "found" : "not found") + ")";
    return text.c_str();
}

DVDDEC_API const char* DVDGetLastError(void) { return LastError(); }

DVDDEC_API TDVDStream* DVDStreamOpen(const char* name, int* error)
{
    int code = -EIO;
    // The explicit type argument keeps nullptr from deducing the result type as std::nullptr_t.
    TDVDStream* stream = Guarded<TDVDStream*>(nullptr, &code, [&] {
        if (!name) {
            throw TDvdError(-EINVAL, "No DVD stream name given");
        }
        TDVDParams params;
        {
            TPlugInState& st = State();
            std::lock_guard<std::mutex> lock(st.Lock);
            params = st.Params;
        }
        const TStreamName parsed = ParseStreamName(name, params);
        // release hands ownership to the caller.
        return std::make_unique<TDVDStream>(parsed).release(); // DVDStreamClose owns it again
    });
    // Success stores 0.
    if (error) {
        *error = stream ? 0 : code;
    }
    return stream;
}

DVDDEC_API int DVDStreamRead(TDVDStream* stream, uint8_t* buffer, int size)
{
    // A null buffer is accepted only for a size of 0 or less.
    if (!stream || (!buffer && size > 0)) {
        return -EINVAL;
    }
    // Any exception out of Read gives -EIO, whatever code a TDvdError carried; the error text
    // comes from the exception.
    return Guarded(-EIO, nullptr, [&] { return stream->Impl.Read(buffer, size); });
}

DVDDEC_API int64_t DVDStreamSeek(TDVDStream* stream, int64_t offset, int whence)
{
    if (!stream) {
        return -EINVAL;
    }
    return stream->Impl.Seek(offset, whence);
}

// A null stream gives -EINVAL in place of a size.
DVDDEC_API int64_t DVDStreamSize(TDVDStream* stream) { return stream ? stream->Impl.Size() : -EINVAL; }

DVDDEC_API int DVDStreamGetParams(const TDVDStream* stream, TDVDParams* params)
{
    if (!stream || !params) {
        return 0;
    }
    *params = stream->Impl.Params();
    return 1;
}

DVDDEC_API int DVDStreamGetInfo(const TDVDStream* stream, TDVDStreamInfo* info)
{
    if (!stream || !info) {
        return 0;
    }
    *info = stream->Impl.Info();
    return 1;
}

// The unique_ptr deletes the stream when it goes out of scope; a null pointer deletes nothing.
DVDDEC_API void DVDStreamClose(TDVDStream* stream) { std::unique_ptr<TDVDStream> owned(stream); }

} // extern "C"
