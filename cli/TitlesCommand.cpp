/*
 * Lists each title of a DVD as the plug-in reads it: a summary line with duration, size, aspect,
 * video kind and chapter count, then one line per audio and subtitle stream. A title that cannot
 * be read prints a failure line, and the listing goes on. The argv overload checks the arguments
 * and settles film detection from --detelecine or the settings file. It then calls the path
 * overload, which loads the plug-in before enumerating titles.
 */
#include "cli/TitlesCommand.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/BackupCopyNotes.h"
#include "app/core/OptionBuilder.h"
#include "app/core/TitleStart.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "components/DVDPlugIn.h"
#include "components/DVDTitleCadence.h"
#include "platform/ProgramFolder.h"

namespace vek {

namespace {

// H:MM:SS with hours without leading zeros; negative counts as 0.
std::string DurationText(double seconds)
{
    // Truncated, not rounded, and the hours are always shown: 59.9 gives "0:00:59".
    const long total = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

void PrintTitle(int number, const TDVDTitleInfo& t)
{
    const TDisplayAspect aspect = TitleDisplayAspect(t);
    // The backup-copy note and its two-space gap are added only for a title that
    // ReadFromBackupCopy marks.
    std::printf("Title %d  %s  %d x %d  %lld:%lld  %s  %s  %d chapter%s%s%s\n", number,
                DurationText(t.Duration).c_str(), t.Width, t.Height, static_cast<long long>(aspect.Num),
                static_cast<long long>(aspect.Den), DVDVideoKindText(t).c_str(),
                DVDFormatName(t.VideoFormat).c_str(), t.ChapterCount, t.ChapterCount == 1 ? "" : "s",
                ReadFromBackupCopy(t) ? "  " : "", ReadFromBackupCopy(t) ? BackupCopyNote : "");
    // Bounded by both the title's stream count and the size of the array.
    for (int a = 0; a < t.AudioCount && a < DVD_MAX_AUDIO; ++a) {
        const TDVDAudioInfo& e = t.Audio[a];
        std::printf("  audio     %3d (0x%02X)  %-4s  %d ch  %s\n", e.StreamID, e.StreamID,
                    DVDFormatName(e.FormatCode).c_str(), e.Channels, e.Language);
    }
    for (int s = 0; s < t.SubtitleCount && s < DVD_MAX_SUBTITLES; ++s) {
        const TDVDSubtitleInfo& e = t.Subtitle[s];
        std::printf("  subtitle  %3d (0x%02X)  %-4s  %s\n", e.StreamID, e.StreamID,
                    DVDFormatName(e.FormatCode).c_str(), e.Name);
    }
}

} // namespace

int TitlesCommand(const std::string& dvdPath, bool filmDetection)
{
    if (!LoadDVDPlugIn(LibAVFolder(), "")) {
        std::fprintf(stderr, "%s\n", DVDPlugInLastError().c_str());
        return 1;
    }
    const int n = EnumDVDTitles(dvdPath);
    if (n < 1) {
        std::fprintf(stderr, "No DVD title(s) found. Maybe not a valid DVD.\n%s\n", DVDPlugInLastError().c_str());
        return 1;
    }
    int valid = 0;
    std::vector<std::pair<int, TDVDTitleInfo>> read;
    for (int i = 0; i < n; ++i) {
        TDVDTitleInfo info;
        if (!GetDVDTitle(i, info)) {
            // Title numbers shown are 1-based, while the plug-in's index is 0-based.
            std::printf("%s\n", InvalidTitleFailure(i + 1, InvalidTitleReason(i + 1, DVDPlugInLastError())).c_str());
            continue;
        }
        if (filmDetection) {
            // Runs on info before the title is printed and kept.
            NoteTelecinedTitle(dvdPath, i, info);
        }
        PrintTitle(i + 1, info);
        read.emplace_back(i + 1, info);
        ++valid;
    }
    LogBackupCopies(read);
    // Exit 0 when at least one title could be read, 1 otherwise.
    return valid > 0 ? 0 : 1;
}

int TitlesCommand(int argc, char** argv)
{
    const TCommandArgs args = ParseCommandArgs(argc, argv, {"--detelecine"}, {});
    // An absent --detelecine reads as "auto", so only a given value can fail the check.
    const std::string value = args.Value("--detelecine", "auto");
    if (!args.Error.empty() || args.Positional.size() != 1 || (value != "auto" && value != "off")) {
        std::fprintf(stderr, "%s%susage: vekrip titles DVD [--detelecine auto|off]\n", args.Error.c_str(),
                     args.Error.empty() ? "" : "\n");
        return 2;
    }
    // The settings file decides only when --detelecine is not given.
    const bool filmDetection = args.Has("--detelecine")
                                   ? value == "auto"
                                   : TAppSettings(CliGlobal("").SettingsIniPath()).FilmDetection() != 0;
    return TitlesCommand(args.Positional[0], filmDetection);
}

} // namespace vek
