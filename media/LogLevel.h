#pragma once

namespace vek {

enum TLogLevel : int { llQuiet, llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug };

// Library level L -> L div 8 + 1, clamped to llQuiet..llDebug.
TLogLevel LogLevelFromLibrary(int libraryLevel);
// llX -> (ordinal - 1) * 8.
int LibraryLevelFromLogLevel(TLogLevel level);

} // namespace vek
