/*
 * Describes one input. A name that looks like a DVD is handed to the titles command. Any other
 * file is opened with the media probe once the converter's libraries load, and its format
 * description is printed, followed by a warning when the file is shorter than its container
 * announces.
 */
#include "cli/ProbeCommand.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <exception>
#include <string>

#include "cli/CliLog.h"
#include "cli/TitlesCommand.h"
#include "components/AVProbe.h"
#include "components/CutShortCheck.h"
#include "media/FFmpegLoader.h"

namespace vek {

namespace {

// A DVD as the titles command takes one: a folder holding VIDEO_TS (or VIDEO_TS itself), a
// drive, or an ISO 9660 image (its "CD001" descriptor at sector 16).
bool LooksLikeDvd(const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(name, ec);
    if (ec) {
        return false;
    }
    if (fs::is_directory(status)) {
        return fs::exists(fs::path(name) / "VIDEO_TS", ec) || fs::exists(fs::path(name) / "video_ts", ec) ||
               fs::exists(fs::path(name) / "VIDEO_TS.IFO", ec);
    }
    if (fs::is_block_file(status)) {
        return true;
    }
    std::ifstream in(name, std::ios::binary);
    char id[5] = {};
    // ISO 9660 keeps its first volume descriptor in sector 16 of 2048 bytes; byte 0 is its type
    // and bytes 1 to 5 the "CD001" identifier. A file too short to hold them is not a DVD.
    in.seekg(16 * 2048 + 1);
    return in.read(id, 5) && std::memcmp(id, "CD001", 5) == 0;
}

} // namespace

int ProbeCommand(int argc, char** args)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: vekrip probe FILE\n");
        return 2;
    }
    if (LooksLikeDvd(args[0])) {
        std::printf("%s: a DVD\n", args[0]);
        // Flushing stdout keeps this line ahead of what the titles command prints.
        std::fflush(stdout);
        return TitlesCommand(args[0], false);
    }
    // Said after the description, or after the error when nothing could be read.
    const TCutShort cut = CheckCutShort(args[0]);
    auto warnCutShort = [&] {
        if (cut.CutShort) {
            std::fprintf(stderr,
                         "Warning: %s is cut short: its container announces %lld bytes, the file holds %lld; "
                         "the end is missing\n",
                         args[0], static_cast<long long>(cut.Announced), static_cast<long long>(cut.Present));
        }
    };
    TFFmpegLoader& loader = FFmpegLoader();
    if (!loader.Load(ConverterLibSet)) {
        std::fprintf(stderr, "%s\n", loader.LastError().c_str());
        return 1;
    }
    try {
        TAVProbe probe;
        if (!probe.LoadFile(args[0])) {
            PrintFailure(stderr, probe.LastErrMsg());
            warnCutShort();
            return 1;
        }
        std::string text;
        probe.GetFormatInfo(text);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        warnCutShort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace vek
