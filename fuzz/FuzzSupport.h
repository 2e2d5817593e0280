#pragma once
// Shared by the fuzz targets: the media libraries loaded once, quiet logs, and the fuzzer's
// bytes served as a file through the library file opener.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vekfuzz {

// Loads the converter's library set through the program's loader; aborts when it cannot,
// since every input would then fail for the same reason.
void LoadMediaLibraries();

// The project's logger and the libraries' own logging at the quietest level.
void QuietLogs();

// The name prefix served from memory; register it once with RegisterMemoryInput.
extern const char* const MemoryInputPrefix; // "fuzzmem:"
void RegisterMemoryInput();
// The bytes that the next "fuzzmem:" open reads. Not copied: they must stay alive until the
// input is closed.
void SetMemoryInput(const std::uint8_t* data, std::size_t size);

// A folder of its own under the system's temporary folder, removed at process exit.
std::string ScratchFolder(const std::string& prefix);

} // namespace vekfuzz
