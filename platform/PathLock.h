#pragma once
#include <mutex>
#include <string>

namespace vek {

// The absolute form of a file path with symbolic links of its existing part resolved, so
// that two spellings of one file give one text. Works for files that do not exist yet.
std::string ResolvedFilePath(const std::string& path);

// One process-wide lock per file path (compare resolved paths): writers that read, change
// and replace a file hold it so that two threads never lose each other's changes.
std::mutex& FileLock(const std::string& resolvedPath);

} // namespace vek
