/*
 * Parses the "rip" command line into choices, checks them against each title the DVD plug-in
 * reads, and hands one row per disc title to the batch runner. ParseChoices checks only the text
 * of the options. ApplyChoices then checks them against a title's chapters, audio and subtitle
 * streams and duration, and writes them into the row's record. RipCommand runs the usage checks
 * before any disc access, and it loads the plug-in before it enumerates titles.
 */
#include "cli/RipCommand.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/core/BackupCopyNotes.h"
#include "app/core/TitleStart.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "cli/TrimArg.h"
#include "components/LanguageCodes.h"
#include "cli/ConverterSetup.h"
#include "components/DVDPlugIn.h"
#include "platform/ConvertError.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

namespace vek {

namespace {

// Printed after any argument error, below that error's text.
constexpr const char* Usage =
    "usage: vekrip rip DVD --profile CODE [--titles 1,3] [--chapters A-B] [--audio ID] [--subtitle ID]\n"
    "                      [--trim START,LENGTH|START-END] [--out DIR | -o FILE] [--fit|--keep-size]\n"
    "                      [--settings FILE] [--threads N] [--jobs N] [--detelecine auto|off]\n";

// The user's choices for the chosen titles; empty error when they parsed.
struct TRipChoices {
    std::set<int> Titles; // 1-based; empty: every title
    int FromChapter = 0;  // 0: the title's whole range
    int ToChapter = 0;
    int AudioID = -1;     // -1: the title's first (or the one of AudioLanguage)
    std::string AudioLanguage; // two-letter code, or the text as given when it is no code
    int SubtitleID = -1;
    TTrimArg Trim;
    std::string Error;
};

// Turns a StrToInt conversion failure into an error that names the option. The 0 returned then
// means nothing, so callers look at error rather than at the value.
int ParseNumber(const std::string& text, const char* what, std::string& error)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        error = std::string(what) + ": '" + text + "' is not a whole number";
        return 0;
    }
}

// Each later check runs only while c.Error is still empty, so the first fault found is the one
// reported.
TRipChoices ParseChoices(const TCommandArgs& args)
{
    TRipChoices c;
    if (args.Has("--titles")) {
        const std::string list = args.Value("--titles");
        // Splits the list at commas: "1,3" yields the pieces "1" and "3". The last piece's comma
        // is npos, which substr takes as the end of the string.
        size_t start = 0;
        while (c.Error.empty()) {
            const size_t comma = list.find(',', start);
            const int title = ParseNumber(list.substr(start, comma - start), "--titles", c.Error);
            if (c.Error.empty() && title < 1) {
                c.Error = "--titles: title numbers start at 1";
            }
            c.Titles.insert(title);
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    if (c.Error.empty() && args.Has("--chapters")) {
        const std::string range = args.Value("--chapters");
        // Without a dash the range is a single chapter: "4" gives 4-4, and "2-5" gives FromChapter
        // 2 and ToChapter 5.
        const size_t dash = range.find('-');
        c.FromChapter = ParseNumber(range.substr(0, dash), "--chapters", c.Error);
        c.ToChapter = dash == std::string::npos ? c.FromChapter : ParseNumber(range.substr(dash + 1), "--chapters", c.Error);
        if (c.Error.empty() && (c.FromChapter < 1 || c.ToChapter < c.FromChapter)) {
            c.Error = "--chapters: give A-B with 1 <= A <= B";
        }
    }
    if (c.Error.empty() && args.Has("--audio")) {
        // A stream id as 'titles' lists it (192 or 0xC0), or a language (fr, fra, French).
        const std::string audio = args.Value("--audio");
        // A separate error string, because text that is not a number is no fault here but a
        // language.
        std::string notNumber;
        c.AudioID = ParseNumber(audio, "--audio", notNumber);
        if (!notNumber.empty()) {
            // ParseNumber returned 0 on failure, so AudioID is reset to -1 and only the language
            // selects the track.
            c.AudioID = -1;
            const std::string code = TwoLetterLanguage(audio);
            c.AudioLanguage = code.empty() ? audio : code;
        }
    }
    if (c.Error.empty() && args.Has("--subtitle")) {
        c.SubtitleID = ParseNumber(args.Value("--subtitle"), "--subtitle", c.Error);
    }
    // The trim counts from the title's start: a chapter range would be dropped.
    if (c.Error.empty() && args.Has("--trim") && ParseTrimArg(args.Value("--trim"), c.Trim, c.Error) &&
        c.FromChapter > 0) {
        // Reached only when the trim parsed and a chapter range was also given.
        c.Error = "--trim cannot be combined with --chapters: a trim counts from the start of the title";
    }
    return c;
}

// Applies the choices to a title's row; false with the reason.
bool ApplyChoices(const TRipChoices& c, TBatchRow& row, std::string& error)
{
    // The record is changed in place, so on false it may already hold some of the choices; the
    // caller then ends the whole command.
    TlvFilesRecord& r = row.Record;
    const TDVDTitleInfo& info = r.TitleInfo;
    if (c.FromChapter > 0) {
        // Only the upper bound needs the title, because ParseChoices already made 1 <= FromChapter
        // <= ToChapter.
        if (c.ToChapter > info.ChapterCount) {
            error = row.Caption + " has " + std::to_string(info.ChapterCount) + " chapter(s)";
            return false;
        }
        r.FromChapter = c.FromChapter;
        r.ToChapter = c.ToChapter;
    }
    if (c.AudioID >= 0 || !c.AudioLanguage.empty()) {
        bool found = false;
        // Stops at the first matching track, and never reads past the fixed array even when
        // AudioCount is larger.
        for (int a = 0; a < info.AudioCount && a < DVD_MAX_AUDIO && !found; ++a) {
            const TDVDAudioInfo& track = info.Audio[a];
            // A stream id matches by exact id. Otherwise a track matches when its lowercased
            // language code equals AudioLanguage, or when its language name equals it with case
            // ignored, so text that was not turned into a code can still match a name.
            if (c.AudioID >= 0 ? track.StreamID == c.AudioID
                               : LowerCase(track.LangCode) == c.AudioLanguage ||
                                     LowerCase(track.Language) == LowerCase(c.AudioLanguage)) {
                r.AudioID = track.StreamID;
                r.AudioIndex = a;
                found = true;
            }
        }
        if (!found) {
            error = row.Caption + " has no audio stream " +
                    (c.AudioID >= 0 ? std::to_string(c.AudioID) : "in '" + c.AudioLanguage + "'") +
                    "; its audio streams are:";
            for (int a = 0; a < info.AudioCount && a < DVD_MAX_AUDIO; ++a) {
                const TDVDAudioInfo& track = info.Audio[a];
                char line[128];
                // Lists each stream in decimal and in hex, with its code and language name, so the
                // user can pick a valid one.
                std::snprintf(line, sizeof line, "\n  %3d (0x%02X)  %-2s  %s", track.StreamID, track.StreamID,
                              track.LangCode, track.Language);
                error += line;
            }
            if (info.AudioCount == 0) {
                error += " none";
            }
            return false;
        }
    }
    if (c.SubtitleID >= 0) {
        // Id 0 is found without a search. It leaves SubtitleID 0 and SubtitleIndex one past the
        // last stream, for example 3 for a title with three subtitle streams.
        bool found = c.SubtitleID == 0; // 0: the "Default" entry
        r.SubtitleID = 0;
        r.SubtitleIndex = info.SubtitleCount;
        for (int s = 0; s < info.SubtitleCount && s < DVD_MAX_SUBTITLES && !found; ++s) {
            if (info.Subtitle[s].StreamID == c.SubtitleID) {
                r.SubtitleID = c.SubtitleID;
                r.SubtitleIndex = s;
                found = true;
            }
        }
        if (!found) {
            error = row.Caption + " has no subtitle stream " + std::to_string(c.SubtitleID);
            return false;
        }
    }
    // An empty text means no fault; any other text is returned as the reason.
    if (const std::string pastEnd = TrimPastEndError(c.Trim, row.Caption, info.Duration); !pastEnd.empty()) {
        error = pastEnd;
        return false;
    }
    // A trim is written only when its start is non-negative; otherwise the record keeps what
    // TitleRecord gave it.
    if (c.Trim.Start >= 0) {
        r.TrimStart = TrimMicroseconds(c.Trim.Start);
        r.TrimLength = TrimMicroseconds(c.Trim.Length);
    }
    return true;
}

} // namespace

int RipCommand(int argc, char** argv)
{
    const TCommandArgs args =
        ParseCommandArgs(argc, argv,
                         {"--profile", "--titles", "--chapters", "--audio", "--subtitle", "--trim", "--out", "-o", "--settings", "--threads", "--jobs",
                          "--detelecine"},
                         {"--fit", "--keep-size"});
    // Exactly one positional argument (the DVD) and --profile are required, and --fit and
    // --keep-size exclude each other.
    if (!args.Error.empty() || args.Positional.size() != 1 || !args.Has("--profile") ||
        (args.Has("--fit") && args.Has("--keep-size"))) {
        std::fprintf(stderr, "%s%s%s", args.Error.c_str(), args.Error.empty() ? "" : "\n", Usage);
        return ExitUsage;
    }
    const TRipChoices choices = ParseChoices(args);
    std::string error;
    // The profile is parsed only when the choices parsed. The -1 otherwise sends the choices'
    // error to the message below.
    const int code = choices.Error.empty() ? ParseProfileCode(args.Value("--profile"), error) : -1;
    if (code < 0) {
        std::fprintf(stderr, "%s\n", choices.Error.empty() ? error.c_str() : choices.Error.c_str());
        return ExitUsage;
    }
    const std::string dvd = args.Positional[0];
    // A failure to load the plug-in or to read the disc exits with ExitSomeFailed rather than the
    // usage code.
    if (!LoadDVDPlugIn(LibAVFolder(), "")) {
        std::fprintf(stderr, "%s\n", DVDPlugInLastError().c_str());
        return ExitSomeFailed;
    }
    const int count = EnumDVDTitles(dvd);
    if (count < 1) {
        std::fprintf(stderr, "No DVD title(s) found. Maybe not a valid DVD.\n%s\n", DVDPlugInLastError().c_str());
        return ExitSomeFailed;
    }
    // Titles are 1-based, so a number equal to count is the last title.
    for (int title : choices.Titles) {
        if (title > count) {
            std::fprintf(stderr, "--titles: the disc has %d title(s)\n", count);
            return ExitUsage;
        }
    }

    // One row per title, so that row i stands for title i. A title asked for that cannot be
    // read stays asked for: the start fails it with the reason.
    std::vector<TBatchRow> rows(static_cast<size_t>(count));
    std::vector<std::pair<int, TDVDTitleInfo>> asked;
    for (int t = 0; t < count; ++t) {
        TBatchRow& row = rows[static_cast<size_t>(t)];
        row.Caption = "DVD Title " + std::to_string(t + 1);
        // Without --titles every row is checked; otherwise only the listed numbers are, so
        // --titles 1,3 checks rows 0 and 2.
        row.Checked = choices.Titles.empty() || choices.Titles.count(t + 1) != 0;
        TDVDTitleInfo info;
        // An unreadable title keeps its default record and its Checked state, and is left out of
        // asked.
        if (!GetDVDTitle(t, info)) {
            continue;
        }
        if (row.Checked) {
            asked.emplace_back(t + 1, info);
        }
        // TitleRecord fills the defaults before the choices overwrite them. The first checked
        // title that rejects the choices ends the command with ExitUsage.
        row.Record = TitleRecord(info);
        if (row.Checked && !ApplyChoices(choices, row, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitUsage;
        }
    }

    // Gets only the asked-for titles that could be read.
    LogBackupCopies(asked);
    int checked = 0;
    for (const TBatchRow& row : rows) {
        checked += row.Checked ? 1 : 0;
    }
    TOutputPlace place;
    // The output place depends on how many titles are checked. When it fails with -o given without
    // --out, a hint to pick one title is added.
    if (!OutputPlaceOf(args, checked, place, error)) {
        const bool tooMany = args.Has("-o") && !args.Has("--out");
        std::fprintf(stderr, "%s%s\n", error.c_str(), tooMany ? " (choose one title with --titles)" : "");
        return ExitUsage;
    }
    TRunLoad load;
    if (!RunLoadOf(args, load, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    // Runs the rows with the parsed profile code; the callback starts the checked titles from this
    // DVD path.
    return StartAndRunBatch(args.Value("--settings"), place, args.Has("--keep-size"), code, load, rows, {},
                            [&dvd](const TStartContext& context, std::vector<TBatchRow>& titleRows) {
                                return StartTitles(context, dvd, titleRows);
                            });
}

} // namespace vek
