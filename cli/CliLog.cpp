#include "cli/CliLog.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "media/FFLogger.h"

namespace vek {

namespace {

// One line on standard error at a time; guards the state below.
std::mutex g_lock;
// The library's last error message: a line with its context prefix and the lines that the
// same call went on with (they come without a prefix, from the same thread, right after).
std::string g_lastLibraryError;
std::uint32_t g_errorThread = 0;
bool g_errorGoesOn = false;
std::string g_lastShown; // the last line shown
bool g_statusOpen = false;

void EndStatusLine()
{
    if (g_statusOpen) {
        std::fputc('\n', stderr);
        g_statusOpen = false;
    }
}

} // namespace

TLogLevel TakeVerbosityFlags(const std::string& command, int& argc, char** argv)
{
    int more = 0;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const bool flag = std::strcmp(argv[i], "--verbose") == 0 ||
                          (command != "transcode" && std::strcmp(argv[i], "-v") == 0);
        if (flag) {
            ++more;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return more == 0 ? llWarning : more == 1 ? llVerbose : llDebug;
}

void InstallCliLog(TLogLevel level)
{
    TFFLogger& logger = FFLogger();
    logger.TriggerEventInMainThread = false;
    logger.SetLogLevel(level);
    logger.OnLog = [](TObject* sender, std::uint32_t thread, TLogLevel lineLevel, const std::string& text) {
        std::string line = text;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        std::lock_guard lock(g_lock);
        if (sender == &FFLogger()) {
            if (lineLevel <= llError && !line.empty()) {
                if (g_errorGoesOn && thread == g_errorThread && line[0] != '[') {
                    g_lastLibraryError += "\n" + line;
                } else {
                    g_lastLibraryError = line;
                }
                g_errorThread = thread;
                g_errorGoesOn = true;
            } else {
                g_errorGoesOn = false;
            }
        }
        // A task's failure is logged at quiet level: the command prints it itself. Verbose
        // lines pass the logger at every level; here they wait for the level asked for.
        if (lineLevel == llQuiet || lineLevel > FFLogger().LogLevel()) {
            return;
        }
        EndStatusLine();
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        g_lastShown = line;
    };
}

std::string TakeLastLibraryError()
{
    std::lock_guard lock(g_lock);
    std::string line;
    line.swap(g_lastLibraryError);
    return line;
}

void NoteOpenStatusLine(bool open)
{
    std::lock_guard lock(g_lock);
    g_statusOpen = open;
}

void PrintFailure(std::FILE* file, const std::string& message)
{
    const std::string reason = TakeLastLibraryError();
    std::lock_guard lock(g_lock);
    if (file == stderr) {
        EndStatusLine();
    }
    // The engine may have logged the message just now: it is not repeated.
    if (!(file == stderr && message == g_lastShown)) {
        std::fprintf(file, "%s\n", message.c_str());
    }
    if (!reason.empty() && message.find(reason) == std::string::npos) {
        std::fprintf(file, "%s\n", reason.c_str());
    }
    std::fflush(file);
    g_lastShown.clear();
}

} // namespace vek
