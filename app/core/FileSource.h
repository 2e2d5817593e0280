#pragma once
// Adding media files to the list: each file is probed as it is added (slow: the window runs
// it off its own thread) and becomes a row showing its length and its output's name.
#include <cstdint>
#include <string>
#include <vector>

namespace vek {

inline constexpr const char* UnreadableFileCaption = "Warning";

struct TProbedFile {
    std::string Path;
    bool Readable = false;
    std::string Error;            // why it cannot be read
    std::int32_t DurationSec = 0; // whole seconds (0 when unknown)
};

// Loads the converter's media libraries when needed and probes the file. Safe on any
// thread; each call uses a probe of its own.
TProbedFile ProbeSourceFile(const std::string& path);

// "The file cannot be read, so it was not added:" with a line per file: "path: why".
std::string UnreadableFilesText(const std::vector<TProbedFile>& files);

// The texts of a file row: the path, "Length" and "Trimmed Length" (three blanks and H:MM:SS,
// as the title rows and the trim dialog write theirs), the file-name part of the output, and
// an empty "Progress".
std::vector<std::string> FileRowTexts(const std::string& path, std::int32_t durationSec, const std::string& destFile);

// A folder holding VIDEO_TS (or VIDEO_TS.IFO), a VIDEO_TS folder, a block device or an ISO
// image (an ISO 9660 volume descriptor at sector 16): opened as a DVD, not as a file.
bool IsDvdSource(const std::string& path);

// The filter of the add dialog, one entry per line of the file types table:
// "All Supported Video Formats (*.AVI *.avi ...)". Patterns are given in both cases.
std::vector<std::string> AddFileFilters();

} // namespace vek
