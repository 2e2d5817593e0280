#pragma once
// Shared by the format-file and settings-file targets: everything the program does with one
// profile's parameters, run on a settings file and a format file as they stand on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vekfuzz {

// Overwrites path with the bytes; aborts when it cannot, since every run would then test nothing.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// The profile codes a file's own "formatInfo" sections name (at most limit of them, any
// whole number, negative ones too), for the targets to work on.
std::vector<int> SectionCodes(const std::string& iniPath, std::size_t limit);

// For one profile code, in the order a user meets them: the option builders on what is
// stored (files and DVD titles of several shapes, every zoom mode, with and without a
// crop); with panel also the parameter panel's reads (the lists, the stored and default
// indexes), the writes its choices make (the defaults of a fresh profile, the stored
// indexes and texts chosen again), and the builders once more on what the writes left
// (every read and write parses the files again, so the panel part is the slow one).
// Aborts when a result breaks what the program relies on.
void ExerciseProfile(const std::string& settingsPath, const std::string& formatPath, int code, bool panel);

} // namespace vekfuzz
