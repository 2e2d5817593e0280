/*
 * Checks and describes files the user adds. ProbeSourceFile decides whether a path is a readable
 * media file and finds its length in whole seconds. UnreadableFilesText lists the files that are
 * not readable, and FileRowTexts builds a new row's texts in the duration format the title rows
 * use. IsDvdSource tells a DVD folder, drive device or ISO image from an ordinary file, and
 * AddFileFilters builds the open dialog's filter strings with each pattern in both cases.
 */
#include "app/core/FileSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/core/DvdSource.h"
#include "components/AVProbe.h"
#include "media/FFmpegLoader.h"

namespace vek {

namespace fs = std::filesystem;

TProbedFile ProbeSourceFile(const std::string& path)
{
    TProbedFile file;
    file.Path = path;
    std::error_code ec;
    // A folder is refused before any library is loaded; a missing path falls through to the probe,
    // which reports it.
    if (fs::is_directory(path, ec)) {
        file.Error = "it is a folder";
        return file;
    }
    TFFmpegLoader& loader = FFmpegLoader();
    // The media libraries load on demand, and a failure to load becomes this file's error.
    if (!loader.Load(ConverterLibSet)) {
        file.Error = loader.LastError();
        return file;
    }
    // Any exception from probing is turned into this file's Error instead of leaving the function.
    try {
        TAVProbe probe;
        if (!probe.LoadFile(path)) {
            file.Error = probe.LastErrMsg();
            return file;
        }
        TFileStreamInfo info;
        probe.GetFileStreamInfo(info);
        probe.Close();
        file.Readable = true;
        // Microseconds are truncated to whole seconds, so 90.9 s gives 90; an unknown or zero
        // duration gives 0.
        file.DurationSec = info.Duration > 0 ? static_cast<std::int32_t>(info.Duration / 1000000) : 0;
    } catch (const std::exception& e) {
        file.Error = e.what();
    }
    return file;
}

std::string UnreadableFilesText(const std::vector<TProbedFile>& files)
{
    // The heading is singular for exactly one file and plural otherwise.
    std::string text = files.size() == 1 ? "This file cannot be read, so it was not added:"
                                         : "These files cannot be read, so they were not added:";
    for (const TProbedFile& f : files) {
        // A file whose error is empty is shown as "unknown format".
        text += "\n" + f.Path + ": " + (f.Error.empty() ? std::string("unknown format") : f.Error);
    }
    return text;
}

std::vector<std::string> FileRowTexts(const std::string& path, std::int32_t durationSec, const std::string& destFile)
{
    // As the title rows and the trim dialog write theirs.
    const std::string length = "   " + TitleDurationText(durationSec);
    // The length fills both the duration and trim-length columns; the destination column shows
    // only destFile's file name; the final progress text is empty.
    return {path, length, length, fs::path(destFile).filename().string(), ""};
}

bool IsDvdSource(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A path whose status cannot be read is not a DVD.
    if (ec) {
        return false;
    }
    if (fs::is_directory(status)) {
        const fs::path p(path);
        // A folder given with a closing slash has an empty filename, so its parent's name is used
        // instead.
        std::string name = p.filename().empty() ? p.parent_path().filename().string() : p.filename().string();
        for (char& c : name) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // This matches the VIDEO_TS folder itself in any case, a folder holding VIDEO_TS in upper
        // or lower case, or a folder with a loose VIDEO_TS.IFO.
        return name == "VIDEO_TS" || fs::exists(p / "VIDEO_TS", ec) || fs::exists(p / "video_ts", ec) ||
               fs::exists(p / "VIDEO_TS.IFO", ec);
    }
    // A block device, such as a drive, counts as a DVD without being read.
    if (fs::is_block_file(status)) {
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    char id[5] = {};
    // An ISO 9660 image has its volume descriptor at sector 16 of 2048-byte sectors, with the
    // identifier "CD001" one byte in.
    in.seekg(16 * 2048 + 1);
    // A file too short to hold the descriptor fails the read and returns false.
    return in.read(id, 5) && std::memcmp(id, "CD001", 5) == 0;
}

std::vector<std::string> AddFileFilters()
{
    static const std::pair<const char*, const char*> types[] = {
        {"All Supported Video Formats",
         "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.3G2;*.M4V;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;"
         "*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;"},
        {"All Supported Audio Formats",
         "*.MP3;*.AAC;*.WAV;*.WMA;*.OGG;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;"
         "*.TTA;*.AC3;*.DTS;"},
        {"AVI files (*.avi)", "*.avi"},
        {"MPEG4 files (*.mp4)", "*.mp4"},
        {"MPEG files (*.mpg,*.mpeg)", "*.mpg;*.mpeg"},
        {"3GP files (*.3gp,*.3g2)", "*.3gp;*.3g2"},
        {"Itunes Video files (*.m4v)", "*.m4v"},
        {"Windows Media files (*.wmv,*.asf)", "*.wmv;*.asf"},
        {"Real Media files (*.rm,*.rmvb)", "*.rm;*.rmvb"},
        {"Video CD files (*.dat)", "*.dat"},
        {"Quick Time files (*.mov)", "*.mov"},
        {"Flash Video files (*.flv)", "*.flv"},
        {"Matroska Video files (*.mkv)", "*.mkv"},
        {"MJPEG Video files (*.mjpg,*.mjpeg)", "*.mjpg;*.mjpeg"},
        {"Animated GIF files (*.gif)", "*.gif"},
        {"H.264/MPEG4 AVC Video files (*.mts,*.m2ts)", "*.mts;*.m2ts"},
        {"DVD video object files (*.vob)", "*.vob"},
        {"MPEG-1 Video files (*.mpv)", "*.mpv"},
        {"Video Transport Stream files (*.ts)", "*.ts"},
        {"TP Video files (*.tp)", "*.tp"},
        {"Maceomeida Flash files (*.swf)", "*.swf"},
        {"MP3 Audio files (*.mp3)", "*.mp3"},
        {"Advanced Audio Coding files (*.aac)", "*.aac"},
        {"Monkey's Audio files (*.ape)", "*.ape"},
        {"Ogg Vorbis Audio files (*.ogg)", "*.ogg"},
        {"Windows Media Audio files (*.wma)", "*.wma"},
        {"MusePack Audio files (*.mpc)", "*.mpc"},
        {"MPEG Audio files (*.mpa)", "*.mpa"},
        {"MPEG-4 Audio files (*.m4a)", "*.m4a"},
        {"Matroska Audio files (*.mka)", "*.mka"},
        {"DTS Audio files (*.dts)", "*.dts"},
        {"Audio Codec 3 files (*.ac3)", "*.ac3"},
        {"Speex Audio files (*.spx)", "*.spx"},
        {"Real Audio files (*.ra,*.ram)", "*.ra;*.ram"},
        {"MPEG Layer II Compressed Audio files (*.mp2)", "*.mp2"},
        {"All files (*.*)", "*.*"},
    };
    std::vector<std::string> filters;
    // Each entry becomes "description (patterns)", with the patterns separated by blanks.
    for (const auto& [description, patterns] : types) {
        // Linux file names are case-sensitive: each pattern is offered in both cases.
        std::string list;
        std::vector<std::string> seen;
        std::string pattern;
        // "*.AVI" adds "*.avi *.AVI". "*.*" is the same in both cases and is added once. seen also
        // drops repeats, such as the audio list's second "*.OGG".
        auto flush = [&] {
            if (pattern.empty()) {
                return;
            }
            std::string lower = pattern;
            std::string upper = pattern;
            for (size_t i = 0; i < pattern.size(); ++i) {
                lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
                upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[i])));
            }
            for (const std::string& p : {lower, upper}) {
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                    seen.push_back(p);
                    list += (list.empty() ? "" : " ") + p;
                }
            }
            pattern.clear();
        };
        // Patterns are split at ';'; a trailing ';' leaves an empty pattern, which flush skips.
        for (const char* c = patterns; *c; ++c) {
            if (*c == ';') {
                flush();
            } else {
                pattern += *c;
            }
        }
        // This picks up a last pattern that has no closing ';'.
        flush();
        filters.push_back(std::string(description) + " (" + list + ")");
    }
    return filters;
}

} // namespace vek
