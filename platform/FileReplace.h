#pragma once
#include <cstddef>
#include <string>

namespace vek {

// Whole-file reading and crash-safe replacement of small files (settings and the like).

enum class TFileState { fsMissing, fsLoaded, fsUnreadable };

struct TLoadedFile {
    TFileState State = TFileState::fsMissing;
    std::string Text;
    std::string Error; // why the file could not be read (fsUnreadable)
};

// Reads a regular file of at most maxBytes. A missing file (or a missing folder on the way)
// is fsMissing; a folder, a device, a pipe, a larger file or a read error is fsUnreadable.
// Never blocks on a pipe.
TLoadedFile LoadFile(const std::string& path, std::size_t maxBytes);

// Replaces the file with text so that a crash leaves either the old or the new file, never
// a mix: a temporary file in the same folder is written and flushed to disk, then renamed
// over the old one. The old file's permissions are kept. Returns an empty string on
// success, else the reason; on failure the old file is untouched and no temporary file
// remains.
std::string ReplaceFile(const std::string& path, const std::string& text);

} // namespace vek
