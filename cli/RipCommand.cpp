#include "cli/RipCommand.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/core/TitleStart.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "cli/ConverterSetup.h"
#include "components/DVDPlugIn.h"
#include "platform/ConvertError.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

namespace vek {

namespace {

constexpr const char* Usage =
    "usage: vekrip rip DVD --profile CODE [--titles 1,3] [--chapters A-B] [--audio ID] [--subtitle ID]\n"
    "                      [--trim START,LENGTH] [--out DIR] [--fit|--keep-size] [--settings FILE]\n";

// The user's choices for the chosen titles; empty error when they parsed.
struct TRipChoices {
    std::set<int> Titles; // 1-based; empty: every title
    int FromChapter = 0;  // 0: the title's whole range
    int ToChapter = 0;
    int AudioID = -1;     // -1: the title's first
    int SubtitleID = -1;
    double TrimStart = -1; // seconds; < 0: no trim
    double TrimLength = 0;
    std::string Error;
};

int ParseNumber(const std::string& text, const char* what, std::string& error)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        error = std::string(what) + ": '" + text + "' is not a whole number";
        return 0;
    }
}

TRipChoices ParseChoices(const TCommandArgs& args)
{
    TRipChoices c;
    if (args.Has("--titles")) {
        const std::string list = args.Value("--titles");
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
        const size_t dash = range.find('-');
        c.FromChapter = ParseNumber(range.substr(0, dash), "--chapters", c.Error);
        c.ToChapter = dash == std::string::npos ? c.FromChapter : ParseNumber(range.substr(dash + 1), "--chapters", c.Error);
        if (c.Error.empty() && (c.FromChapter < 1 || c.ToChapter < c.FromChapter)) {
            c.Error = "--chapters: give A-B with 1 <= A <= B";
        }
    }
    if (c.Error.empty() && args.Has("--audio")) {
        c.AudioID = ParseNumber(args.Value("--audio"), "--audio", c.Error);
    }
    if (c.Error.empty() && args.Has("--subtitle")) {
        c.SubtitleID = ParseNumber(args.Value("--subtitle"), "--subtitle", c.Error);
    }
    if (c.Error.empty() && args.Has("--trim")) {
        const std::string trim = args.Value("--trim");
        const size_t comma = trim.find(',');
        try {
            if (comma == std::string::npos) {
                throw EConvertError("");
            }
            c.TrimStart = StrToFloat(trim.substr(0, comma));
            c.TrimLength = StrToFloat(trim.substr(comma + 1));
        } catch (const EConvertError&) {
            c.Error = "--trim: give START,LENGTH in seconds";
        }
        if (c.Error.empty() && (c.TrimStart < 0 || c.TrimLength <= 0)) {
            c.Error = "--trim: START must be >= 0 and LENGTH > 0";
        }
    }
    return c;
}

// Applies the choices to a title's row; false with the reason.
bool ApplyChoices(const TRipChoices& c, TBatchRow& row, std::string& error)
{
    TlvFilesRecord& r = row.Record;
    const TDVDTitleInfo& info = r.TitleInfo;
    if (c.FromChapter > 0) {
        if (c.ToChapter > info.ChapterCount) {
            error = row.Caption + " has " + std::to_string(info.ChapterCount) + " chapter(s)";
            return false;
        }
        r.FromChapter = c.FromChapter;
        r.ToChapter = c.ToChapter;
    }
    if (c.AudioID >= 0) {
        bool found = false;
        for (int a = 0; a < info.AudioCount && a < DVD_MAX_AUDIO && !found; ++a) {
            if (info.Audio[a].StreamID == c.AudioID) {
                r.AudioID = c.AudioID;
                r.AudioIndex = a;
                found = true;
            }
        }
        if (!found) {
            error = row.Caption + " has no audio stream " + std::to_string(c.AudioID);
            return false;
        }
    }
    if (c.SubtitleID >= 0) {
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
    if (c.TrimStart >= 0) {
        r.TrimStart = std::llround(c.TrimStart * 1e6);
        r.TrimLength = std::llround(c.TrimLength * 1e6);
    }
    return true;
}

} // namespace

int RipCommand(int argc, char** argv)
{
    const TCommandArgs args =
        ParseCommandArgs(argc, argv,
                         {"--profile", "--titles", "--chapters", "--audio", "--subtitle", "--trim", "--out", "--settings"},
                         {"--fit", "--keep-size"});
    if (!args.Error.empty() || args.Positional.size() != 1 || !args.Has("--profile") ||
        (args.Has("--fit") && args.Has("--keep-size"))) {
        std::fprintf(stderr, "%s%s%s", args.Error.c_str(), args.Error.empty() ? "" : "\n", Usage);
        return ExitUsage;
    }
    const TRipChoices choices = ParseChoices(args);
    std::string error;
    const int code = choices.Error.empty() ? ParseProfileCode(args.Value("--profile"), error) : -1;
    if (code < 0) {
        std::fprintf(stderr, "%s\n", choices.Error.empty() ? error.c_str() : choices.Error.c_str());
        return ExitUsage;
    }
    const std::string dvd = args.Positional[0];
    if (!LoadDVDPlugIn(LibAVFolder(), "")) {
        std::fprintf(stderr, "%s\n", DVDPlugInLastError().c_str());
        return ExitSomeFailed;
    }
    const int count = EnumDVDTitles(dvd);
    if (count < 1) {
        std::fprintf(stderr, "No DVD title(s) found. Maybe not a valid DVD.\n%s\n", DVDPlugInLastError().c_str());
        return ExitSomeFailed;
    }
    for (int title : choices.Titles) {
        if (title > count) {
            std::fprintf(stderr, "--titles: the disc has %d title(s)\n", count);
            return ExitUsage;
        }
    }

    // One row per title, so that row i stands for title i; an unreadable title's row stays
    // unchecked.
    std::vector<TBatchRow> rows(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        TBatchRow& row = rows[static_cast<size_t>(t)];
        row.Caption = "DVD Title " + std::to_string(t + 1);
        row.Checked = choices.Titles.empty() || choices.Titles.count(t + 1) != 0;
        TDVDTitleInfo info;
        if (!GetDVDTitle(t, info)) {
            if (row.Checked) {
                std::fprintf(stderr, "%s: %s\n", InvalidTitleCaption, InvalidTitleText(t + 1).c_str());
            }
            row.Checked = false;
            continue;
        }
        row.Record = TitleRecord(info);
        if (row.Checked && !ApplyChoices(choices, row, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitUsage;
        }
    }

    return StartAndRunBatch(args.Value("--settings"), args.Value("--out"), args.Has("--keep-size"), code, rows, {},
                            [&dvd](const TStartContext& context, std::vector<TBatchRow>& titleRows) {
                                return StartTitles(context, dvd, titleRows);
                            });
}

} // namespace vek
