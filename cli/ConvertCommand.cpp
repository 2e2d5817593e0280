/*
 * Runs the convert command. It parses the options, checks the trim and the profile code, and turns
 * each named file into one batch row. The rows go, with the names it refused, to StartAndRunBatch.
 * Argument errors return ExitUsage before anything starts. The check that a trim fits a file waits
 * until the file has been probed, through a hook added to the start context.
 */
#include "cli/ConvertCommand.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/FileRowStart.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "cli/ConverterSetup.h"
#include "cli/TrimArg.h"

namespace vek {

namespace {

constexpr const char* Usage =
    "usage: vekrip convert FILE... --profile CODE [--trim START,LENGTH|START-END] [--out DIR | -o FILE]\n"
    "                      [--fit|--keep-size] [--settings FILE] [--threads N] [--jobs N]\n"
    "                      [--detelecine auto|off]\n";

} // namespace

int ConvertCommand(int argc, char** argv)
{
    const TCommandArgs args =
        ParseCommandArgs(argc, argv, {"--profile", "--trim", "--out", "-o", "--settings", "--threads", "--jobs", "--detelecine"},
                         {"--fit", "--keep-size"});
    // A usage error when parsing failed, no file or no --profile is given, or both frame-size
    // answers are set.
    if (!args.Error.empty() || args.Positional.empty() || !args.Has("--profile") ||
        (args.Has("--fit") && args.Has("--keep-size"))) {
        // The parser's error, when there is one, is printed on its own line before the usage.
        std::fprintf(stderr, "%s%s%s", args.Error.c_str(), args.Error.empty() ? "" : "\n", Usage);
        return ExitUsage;
    }
    std::string error;
    TTrimArg trim;
    if (args.Has("--trim") && !ParseTrimArg(args.Value("--trim"), trim, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    const int code = ParseProfileCode(args.Value("--profile"), error);
    if (code < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    // The rows as adding the files makes them: folders and repeated names left out. The
    // start gives each its zoom.
    std::vector<TBatchRow> rows;
    std::vector<std::string> failures;
    std::set<std::string> seen;
    for (const std::string& file : args.Positional) {
        std::error_code ec;
        // A folder is refused and counted as a failure; when the check itself fails, is_directory
        // returns false and the name is handled as a file.
        if (std::filesystem::is_directory(file, ec)) {
            failures.push_back(file + ": is a folder");
            continue;
        }
        // A name given twice gets one row; the check is on the text, so one file named two
        // different ways gets two rows.
        if (!seen.insert(file).second) {
            continue;
        }
        TBatchRow row;
        row.Caption = file;
        // Rows are numbered in the order kept: files a b a c give a, b and c the indexes 0, 1 and
        // 2.
        row.Record.TitleIndex = static_cast<int>(rows.size());
        row.Record.SourceFile = file;
        // The same trim start and length go to every file.
        if (trim.Start >= 0) {
            row.Record.TrimStart = TrimMicroseconds(trim.Start);
            row.Record.TrimLength = TrimMicroseconds(trim.Length);
        }
        rows.push_back(std::move(row));
    }
    TOutputPlace place;
    // Refused names count too: two files and one folder pass 3.
    if (!OutputPlaceOf(args, static_cast<int>(rows.size() + failures.size()), place, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    TRunLoad load;
    if (!RunLoadOf(args, load, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    // A trim past a file's end is refused once the start has probed it: the length of a file
    // is known only then.
    return StartAndRunBatch(args.Value("--settings"), place, args.Has("--keep-size"), code, load, rows, failures,
                            [&trim](const TStartContext& context, std::vector<TBatchRow>& fileRows) {
                                // The hook goes into a copy, so the caller's context is left
                                // unchanged; trim is captured by reference and outlives the batch
                                // run.
                                TStartContext trimmed = context;
                                trimmed.RefuseProbedRow = [&trim](const TBatchRow& row, std::int64_t duration) {
                                    // Microseconds become seconds for the check: a duration of
                                    // 90500000 becomes 90.5.
                                    return TrimPastEndError(trim, row.Caption, static_cast<double>(duration) / 1e6);
                                };
                                return StartFileRows(trimmed, fileRows);
                            });
}

} // namespace vek
