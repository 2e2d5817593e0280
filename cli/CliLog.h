#pragma once
// The command line's view of the log: the libraries' lines and the components' messages on
// standard error, as the logger formats them, up to the level asked for.
#include <cstdio>
#include <string>

#include "media/LogLevel.h"

namespace vek {

// Takes a command's verbosity flags out of its arguments: "-v" and "--verbose", each one more
// level (warnings and errors without them, then verbose, then debug). The transcode command
// keeps "-v", its engine option with a value, and takes "-loglevel" like the engine.
TLogLevel TakeVerbosityFlags(const std::string& command, int& argc, char** argv);

// Shows the log on standard error from now on, down to level.
void InstallCliLog(TLogLevel level);

// The last library line at error level or worse since the last call (empty when none).
std::string TakeLastLibraryError();

// A status line redrawn in place ("\r", no line feed) is open on standard error: the next
// log line or failure starts on a line of its own.
void NoteOpenStatusLine(bool open);

// Prints a failure message and, on the next line, the library's last error line that explains
// it (when there is one the message does not already hold).
void PrintFailure(std::FILE* file, const std::string& message);

} // namespace vek
