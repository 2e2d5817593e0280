/*
 * Converts library log levels in steps of 8: 16 gives 16/8+1 = llError, -8 gives llQuiet, 56
 * clamps to llDebug; the reverse is (ordinal-1)*8.
 */
#include "media/LogLevel.h"

namespace vek {

TLogLevel LogLevelFromLibrary(int libraryLevel)
{
    int v = libraryLevel / 8 + 1; // C++ division truncates toward zero
    if (v < llQuiet) {
        v = llQuiet;
    }
    if (v > llDebug) {
        v = llDebug;
    }
    return static_cast<TLogLevel>(v);
}

int LibraryLevelFromLogLevel(TLogLevel level) { return (static_cast<int>(level) - 1) * 8; }

} // namespace vek
