/*
 * Loads the DVD plug-in library once per process, binds its entry points and offers title
 * enumeration, title queries and parameter setting, all behind one mutex in a record that is never
 * destroyed. LoadDVDPlugIn must succeed first: EnumDVDTitles, GetDVDTitle and SetDVDParams throw
 * EAssertionFailed while their entry point is unbound. A successful load also registers a custom
 * input for "opendvd:" names, whose factory and streams keep their own reference to the library
 * and their own copy of the stream entry points, so UnloadDVDPlugIn clearing the record does not
 * take those from them. Every failure leaves a message that DVDPlugInLastError returns.
 */
#include "components/DVDPlugIn.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "components/DVDInputStream.h"
#include "media/AssertionFailure.h"
#include "media/LibraryFileOpener.h"
#include "platform/DynamicLibrary.h"

namespace vek {

const char* const DVDPlugInFileName = "libdvddec.so";
const char* const DVDInputPrefix = "opendvd:";
// A printf format for one input name: the path, then the title, the chapter range, the audio and
// subtitle ids, the channel count and the deinterlace flag, all as decimal numbers.
const char* const DVDInputNameFormat =
    "opendvd:%s|Title=%d,FromChapter=%d,ToChapter=%d,AudioID=%d,SubtitleID=%d,AudioChannels=%d,Deinterlace=%d";

namespace {

constexpr const char* NotLoadedText = "DVD plug-in library is not loaded.";

// The process-wide plug-in state.
struct TDVDPlugInState {
    // Every function here takes this lock before touching any other field; the registered input
    // factory reads none of them.
    std::mutex Lock;
    // Shared with the registered input factory and with each open stream, so the library object
    // outlives this record's reference.
    std::shared_ptr<TDynamicLibrary> Module;
    std::string FileName;
    // Set only after every required entry point is bound and the input is registered.
    bool Loaded = false;
    std::string LastError;
    decltype(&::DVDInitialize) Initialize = nullptr;
    decltype(&::DVDEnumTitle) EnumTitle = nullptr;
    decltype(&::DVDGetTitle) GetTitle = nullptr;
    decltype(&::DVDSetParam) SetParam = nullptr;
    decltype(&::DVDGetLibVersion) GetLibVersion = nullptr;
    decltype(&::DVDGetLastError) GetLastError = nullptr;
    TDVDStreamFunctions Streams;

    // Clears the entry points and this record's library reference, but keeps FileName and
    // LastError so the reason for a failure can still be read.
    void Forget()
    {
        Initialize = nullptr;
        EnumTitle = nullptr;
        GetTitle = nullptr;
        SetParam = nullptr;
        GetLibVersion = nullptr;
        GetLastError = nullptr;
        Streams = TDVDStreamFunctions{};
        Loaded = false;
        Module.reset();
    }
};

// Never destroyed: the plug-in stays loaded until the process ends, so a stream that another
// thread still reads while the program exits never loses its code.
TDVDPlugInState& State()
{
    // Made with make_unique and then released, so no destructor runs at exit.
    static TDVDPlugInState* const state = std::make_unique<TDVDPlugInState>().release();
    return *state;
}

// A missing symbol throws, naming the symbol, the file and the loader's error; LoadDVDPlugIn turns
// that into LastError.
template <typename TFn>
void Bind(TDVDPlugInState& st, TFn& slot, const char* name)
{
    void* address = st.Module->Symbol(name);
    if (!address) {
        throw std::runtime_error(std::string("Load function ") + name + "@" + st.FileName +
                                 " error: " + st.Module->Error());
    }
    slot = reinterpret_cast<TFn>(address);
}

// The loader's rule: the folder's file when it is there, else the system's search.
std::string LibraryToOpen(const std::string& fullName)
{
    std::error_code ec;
    const std::filesystem::path p(fullName);
    // A path whose file is missing, or cannot be checked, falls back to the bare file name:
    // "/opt/p/libdvddec.so" becomes "libdvddec.so". A name without a folder, or an existing file,
    // is returned unchanged.
    if (p.has_parent_path() && !std::filesystem::is_regular_file(p, ec)) {
        return p.filename().string();
    }
    return fullName;
}

void RegisterInput(const TDVDPlugInState& st)
{
    // The factory captures the library and stream functions as they are at registration.
    RegisterCustomInput(DVDInputPrefix, [library = st.Module, functions = st.Streams](
                                            const std::string& name, int flags, int* error) {
        return TDVDInputStream::Open(library, functions, name, flags, error);
    });
}

} // namespace

bool LoadDVDPlugIn(const std::string& folder, const std::string& initArg)
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // A second call after a success returns true at once and ignores the new folder and initArg.
    if (st.Loaded) {
        return true;
    }
    std::string prefix = folder;
    // "" gives "libdvddec.so"; "/opt/p" gives "/opt/p/libdvddec.so".
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    st.FileName = prefix + DVDPlugInFileName;
    st.Module = std::make_shared<TDynamicLibrary>();
    if (!st.Module->Open(LibraryToOpen(st.FileName))) {
        st.LastError = "Load library " + st.FileName + " error: " + st.Module->Error();
        st.Forget();
        return false;
    }
    try {
        Bind(st, st.Initialize, "DVDInitialize");
        // Optional: only the reason of a failure comes from it.
        st.GetLastError = reinterpret_cast<decltype(st.GetLastError)>(st.Module->Symbol("DVDGetLastError"));
        // Initialize is called before any other entry point is bound; a zero return means failure.
        if (st.Initialize(initArg.c_str()) == 0) {
            const char* reason = st.GetLastError ? st.GetLastError() : "";
            // A missing or empty reason from the plug-in gives "unknown reason".
            st.LastError = std::string("Initialize DVD plug-in error: ") + (*reason ? reason : "unknown reason");
            st.Forget();
            return false;
        }
        Bind(st, st.EnumTitle, "DVDEnumTitle");
        Bind(st, st.GetTitle, "DVDGetTitle");
        Bind(st, st.SetParam, "DVDSetParam");
        Bind(st, st.GetLibVersion, "DVDGetLibVersion");
        // At the first missing symbol the throw skips the remaining binds, so Loaded stays false.
        Bind(st, st.Streams.Open, "DVDStreamOpen");
        Bind(st, st.Streams.Read, "DVDStreamRead");
        Bind(st, st.Streams.Seek, "DVDStreamSeek");
        Bind(st, st.Streams.Size, "DVDStreamSize");
        Bind(st, st.Streams.Close, "DVDStreamClose");
        Bind(st, st.Streams.GetParams, "DVDStreamGetParams");
        st.Streams.LastError = st.GetLastError;
        // Newer than the rest: a plug-in without it delivers titles without their facts.
        st.Streams.GetInfo = reinterpret_cast<decltype(st.Streams.GetInfo)>(st.Module->Symbol("DVDStreamGetInfo"));
        // Registration comes before Loaded is set, so an exception from it also fails the load.
        RegisterInput(st);
        st.Loaded = true;
    } catch (const std::exception& e) {
        st.LastError = e.what();
    }
    // Every failure after the library opened ends here, so no half-bound state is left.
    if (!st.Loaded) {
        st.Forget();
    }
    return st.Loaded;
}

bool DVDPlugInLoaded()
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    return st.Module && st.Loaded;
}

// Successful calls never clear this, so it can hold an older failure.
std::string DVDPlugInLastError()
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    return st.LastError;
}

std::string DVDPlugInCurrentError()
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // Asks the plug-in now; "" when nothing is loaded or the plug-in returns null.
    const char* text = st.GetLastError ? st.GetLastError() : nullptr;
    return text ? text : "";
}

int EnumDVDTitles(const std::string& path)
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    if (!st.EnumTitle) {
        throw EAssertionFailed(NotLoadedText);
    }
    const int n = st.EnumTitle(path.c_str());
    // A count below 1 also records the plug-in's reason.
    if (n < 1 && st.GetLastError) {
        st.LastError = st.GetLastError();
    }
    return n;
}

bool GetDVDTitle(int index, TDVDTitleInfo& info)
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    if (!st.GetTitle) {
        throw EAssertionFailed(NotLoadedText);
    }
    // The record is zeroed before the call and again after a failure, so a caller never sees
    // partial data; a non-zero return means success.
    std::memset(&info, 0, sizeof info);
    if (st.GetTitle(index, &info) != 0) {
        return true;
    }
    std::memset(&info, 0, sizeof info);
    if (st.GetLastError) {
        st.LastError = st.GetLastError();
    }
    return false;
}

void SetDVDParams(const TDVDParams& params)
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    if (!st.SetParam) {
        throw EAssertionFailed(NotLoadedText);
    }
    // The plug-in gets a pointer to a local copy, so the caller's record is never written.
    TDVDParams copy = params;
    st.SetParam(&copy);
}

std::string DVDVideoKindText(const TDVDTitleInfo& info)
{
    // FrameRate is in thousandths: 25000 gives "25 fps" and 23976 gives "23.976 fps"; only 29970
    // looks at VideoKind.
    if (info.FrameRate != 29970) {
        char text[32];
        std::snprintf(text, sizeof text, "%g fps", info.FrameRate / 1000.0);
        return text;
    }
    switch (info.VideoKind) {
    case DVD_VIDEO_FILM: return "23.976 fps film (pulldown)";
    case DVD_VIDEO_VIDEO: return "29.97 fps video";
    case DVD_VIDEO_TELECINED: return "29.97 fps telecined film";
    case DVD_VIDEO_MIXED: return "mixed";
    default: return "29.97 fps";
    }
}

std::string DVDFormatName(int code)
{
    switch (code) {
    case DVD_FORMAT_MPEG1: return "MPEG-1";
    case DVD_FORMAT_MPEG2: return "MPEG-2";
    case DVD_FORMAT_MPA: return "MPA";
    case DVD_FORMAT_AC3: return "AC3";
    case DVD_FORMAT_DTS: return "DTS";
    case DVD_FORMAT_LPCM: return "LPCM";
    case DVD_FORMAT_SUB: return "SUB";
    default: return "Unknown";
    }
}

void UnloadDVDPlugIn()
{
    TDVDPlugInState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    // Only a loaded plug-in has an input to unregister; Forget runs in either case, and open
    // streams keep their own library reference.
    if (st.Loaded) {
        UnregisterCustomInput(DVDInputPrefix);
    }
    st.Forget();
}

} // namespace vek
