/*
 * Routes the program's own messages and the media libraries' log text to the one registered
 * logger's OnLog handler, on the main thread when TriggerEventInMainThread is set. The library
 * callback gathers text per thread until a line feed ends a line, then delivers each whole line.
 * g_instance is set by the constructor and read by the callback under g_instanceMutex;
 * g_libraryLevel mirrors the level last given to the libraries, so the callback can drop text
 * without locking. FFLogger returns the registered instance or creates an ownerless one.
 */
#include "media/FFLogger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "media/AssertionFailure.h"
#include "media/FFmpegApi.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/Text.h"

namespace vek {

namespace {

// The logger instance and the libraries' level as the callback sees it.
std::mutex g_instanceMutex;
// Set by the constructor; the destructor clears it only when it still points at that object.
TFFLogger* g_instance = nullptr;
// Owns the instance FFLogger creates when no logger is registered.
std::unique_ptr<TFFLogger> g_ownerless;
std::atomic<int> g_libraryLevel{AV_LOG_INFO};

// Text not yet ended by a line feed, one entry per thread that logged library text.
std::mutex g_pendingMutex;
std::unordered_map<std::uint32_t, std::string>& PendingLines()
{
    // Never deleted, so it stays usable even after static destructors have run; entries are keyed
    // by thread ID and are never removed.
    static auto* lines = new std::unordered_map<std::uint32_t, std::string>(); // lives until exit
    return *lines;
}

constexpr size_t kFormatBuffer = 2048;

// Formats into a fixed buffer, growing only for the rare longer message (never cut).
std::string FormatV(const char* fmt, va_list args)
{
    // vsnprintf reports the full length even when it truncates; a message of 3000 characters
    // returns 3000, so a string of 3001 is formatted again and cut back to 3000 to drop the
    // terminator. Each pass uses a fresh va_copy because a va_list can be walked only once.
    char buffer[kFormatBuffer] = {};
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    big.resize(static_cast<size_t>(n));
    return big;
}

} // namespace

// The kernel thread ID, narrowed to 32 bits.
std::uint32_t CurrentThreadID() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

TFFLogger::TFFLogger()
{
    std::lock_guard lock(g_instanceMutex);
    if (g_instance) {
        throw EAssertionFailed("Allow creating only one instance of TFFLogger.");
    }
    // A new logger starts at the level the libraries last received.
    logLevel_ = LogLevelFromLibrary(g_libraryLevel.load());
    g_instance = this;
}

TFFLogger::~TFFLogger()
{
    std::lock_guard lock(g_instanceMutex);
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

// The creation mutex keeps two threads from both making an ownerless logger; g_instanceMutex is
// released before make_unique because the constructor takes it again and std::mutex is not
// recursive.
TFFLogger& FFLogger()
{
    static std::mutex creation;
    std::lock_guard create(creation);
    {
        std::lock_guard lock(g_instanceMutex);
        if (g_instance) {
            return *g_instance;
        }
    }
    g_ownerless = std::make_unique<TFFLogger>();
    return *g_ownerless;
}

void TFFLogger::SetLogLevel(TLogLevel level)
{
    // exchange returns the old level, so setting the current level again makes no library call.
    if (logLevel_.exchange(level) == level) {
        return;
    }
    // When the libraries are unbound only the logger's own level changes and g_libraryLevel keeps
    // its value.
    if (ff::av_log_set_level) {
        g_libraryLevel = LibraryLevelFromLogLevel(level);
        ff::av_log_set_level(g_libraryLevel);
    }
}

void TFFLogger::SetLogLevelText(const std::string& text)
{
    static const char* const words[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug"};
    // The word's index is the level: "Warning" matches case-insensitively at index 4 and sets
    // level 4; any other text is read as a library number and mapped.
    for (int i = 0; i <= llDebug; ++i) {
        if (strcasecmp(text.c_str(), words[i]) == 0) {
            SetLogLevel(static_cast<TLogLevel>(i));
            return;
        }
    }
    SetLogLevel(LogLevelFromLibrary(StrToInt(text)));
}

void TFFLogger::InstallLibraryCallback()
{
    if (!ff::av_log_set_callback || !ff::av_log_set_level) {
        throw EAssertionFailed("av_log_set_callback and av_log_set_level must be bound");
    }
    ff::av_log_set_callback(&TFFLogger::LibraryCallback);
    g_libraryLevel = LibraryLevelFromLogLevel(logLevel_);
    ff::av_log_set_level(g_libraryLevel);
}

bool TFFLogger::Accepts(TLogLevel level) const
{
    // Verbose lines (progress among them) pass at every level but quiet.
    const TLogLevel current = logLevel_.load();
    // At llError (3), llVerbose (6) passes while llInfo (5) and llDebug (7) do not.
    return level <= current || (level == llVerbose && current != llQuiet);
}

void TFFLogger::Log(TObject* sender, TLogLevel level, const std::string& msg)
{
    // Checked before formatting, so a refused message costs no formatting.
    if (!OnLog || !Accepts(level)) {
        return;
    }
    Deliver(TLogInfo{sender, CurrentThreadID(), level, msg});
}

void TFFLogger::LogFmt(TObject* sender, TLogLevel level, const char* fmt, ...)
{
    if (!OnLog || !Accepts(level)) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    std::string msg = FormatV(fmt, args);
    va_end(args);
    Deliver(TLogInfo{sender, CurrentThreadID(), level, std::move(msg)});
}

void TFFLogger::Deliver(const TLogInfo& info)
{
    DeliverTo(OnLog, TriggerEventInMainThread.load(), info);
}

void TFFLogger::DeliverTo(const TLogEvent& handler, bool inMainThread, const TLogInfo& info)
{
    // Each delivery has its own record: several threads may deliver at once.
    if (!handler) {
        return;
    }
    auto call = [&] { handler(info.Sender, info.ThreadID, info.LogLevel, info.LogMsg); };
    TMainThreadDispatcher& dispatcher = MainThreadDispatcher();
    if (inMainThread && !dispatcher.IsMainThread()) {
        dispatcher.Invoke(call);
    } else {
        call();
    }
}

void TFFLogger::LibraryCallback(void* context, int level, const char* fmt, va_list args)
{
    // Filtered against the mirrored level before any formatting or locking.
    if (level > g_libraryLevel.load()) {
        return;
    }
    std::string prefix;
    if (context) {
        // The libraries' logging context begins with an AVClass pointer; the prefix reads "[name @
        // address]" with the address in hex padded to pointer width, 16 digits on a 64-bit build.
        const AVClass* cls = *static_cast<const AVClass* const*>(context);
        if (cls && cls->item_name) {
            char head[256];
            std::snprintf(head, sizeof head, "[%s @ %0*" PRIXPTR "]", cls->item_name(context),
                          static_cast<int>(sizeof(void*) * 2), reinterpret_cast<std::uintptr_t>(context));
            prefix = head;
        }
    }
    std::string text = FormatV(fmt, args);

    const std::uint32_t threadId = CurrentThreadID();
    std::vector<std::string> lines;
    {
        std::lock_guard lock(g_pendingMutex);
        std::string& pending = PendingLines()[threadId];
        // The prefix is added only when a new line starts, so later fragments of the same line do
        // not repeat it.
        if (pending.empty()) {
            pending = prefix + text;
        } else {
            pending += text;
        }
        size_t eol;
        // Only complete lines leave: "abc\nde" delivers "abc" and keeps "de" for the thread's next
        // call.
        while ((eol = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, eol));
            pending.erase(0, eol + 1);
        }
    }
    if (lines.empty()) {
        return;
    }
    TLogEvent handler;
    bool inMainThread = true;
    TObject* sender = nullptr;
    {
        // The handler is copied under the lock and called after releasing it, so it never runs
        // while g_instanceMutex is held, which the constructor and FFLogger also take.
        std::lock_guard lock(g_instanceMutex);
        if (!g_instance || !g_instance->OnLog) {
            return;
        }
        handler = g_instance->OnLog;
        inMainThread = g_instance->TriggerEventInMainThread.load();
        sender = g_instance;
    }
    // The libraries are C: nothing may be thrown back through them.
    try {
        for (std::string& line : lines) {
            // Every line gets this call's level, including text left pending from earlier calls.
            DeliverTo(handler, inMainThread, TLogInfo{sender, threadId, LogLevelFromLibrary(level), std::move(line)});
        }
    } catch (...) {
    }
}

} // namespace vek
