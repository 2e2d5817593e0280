#pragma once
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "media/FFBaseComponent.h"
#include "media/LogLevel.h"

namespace vek {

struct TLogInfo {
    TObject* Sender = nullptr;
    std::uint32_t ThreadID = 0;
    TLogLevel LogLevel = llInfo;
    std::string LogMsg;
};

using TLogEvent = std::function<void(TObject* Sender, std::uint32_t ThreadID, TLogLevel LogLevel,
                                     const std::string& LogMsg)>;

// Collects the process's diagnostics: the media libraries' own lines (whole lines per
// thread) and the components' messages, filtered by level, delivered through OnLog.
class TFFLogger : public TFFBaseComponent {
public:
    // A second logger while one exists is a programming error.
    TFFLogger();
    ~TFFLogger() override;

    TLogLevel LogLevel() const { return logLevel_.load(); }
    void SetLogLevel(TLogLevel level);
    // "quiet" ... "debug" (any case), or a library level as a decimal integer.
    void SetLogLevelText(const std::string& text);

    // Read by every thread that logs, at each line: it may change while workers run, and a
    // line started after the change is delivered the new way.
    std::atomic<bool> TriggerEventInMainThread{true};
    // Set before any thread logs; not changed while workers run.
    TLogEvent OnLog;

    void Log(TObject* sender, TLogLevel level, const std::string& msg);
    void LogFmt(TObject* sender, TLogLevel level, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

    // Sets the libraries' log callback to this logger's and applies LogLevel.
    void InstallLibraryCallback();

    // The libraries' callback (public for tests that feed it directly).
    static void LibraryCallback(void* context, int level, const char* fmt, va_list args);

private:
    bool Accepts(TLogLevel level) const;
    void Deliver(const TLogInfo& info);
    static void DeliverTo(const TLogEvent& handler, bool inMainThread, const TLogInfo& info);

    std::atomic<TLogLevel> logLevel_;
};

// The process-wide logger, created without an owner on first use.
TFFLogger& FFLogger();

// The calling thread's id as the logger reports it.
std::uint32_t CurrentThreadID();

} // namespace vek
