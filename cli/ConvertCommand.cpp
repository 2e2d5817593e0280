#include "cli/ConvertCommand.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/FileRowStart.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "cli/ConverterSetup.h"
#include "components/ConverterComponent.h"

namespace vek {

namespace {

constexpr const char* Usage =
    "usage: vekrip convert FILE... --profile CODE [--out DIR] [--fit|--keep-size] [--settings FILE]\n";

} // namespace

int ConvertCommand(int argc, char** argv)
{
    const TCommandArgs args =
        ParseCommandArgs(argc, argv, {"--profile", "--out", "--settings"}, {"--fit", "--keep-size"});
    if (!args.Error.empty() || args.Positional.empty() || !args.Has("--profile") ||
        (args.Has("--fit") && args.Has("--keep-size"))) {
        std::fprintf(stderr, "%s%s%s", args.Error.c_str(), args.Error.empty() ? "" : "\n", Usage);
        return ExitUsage;
    }
    std::string error;
    const int code = ParseProfileCode(args.Value("--profile"), error);
    if (code < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitUsage;
    }
    const TGlobalObject global = CliGlobal(args.Value("--settings"));
    TConverterComponent converter;
    if (!PrepareConversion(global, code, args.Value("--out"), converter)) {
        return ExitSomeFailed;
    }

    // The rows as adding the files makes them: folders and repeated names left out.
    const std::string zoom = TAppSettings(global.SettingsIniPath()).Ini().ReadString(ProfileSection(code), "parazoom", "lbox");
    std::vector<TBatchRow> rows;
    std::vector<std::string> failures;
    std::set<std::string> seen;
    for (const std::string& file : args.Positional) {
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec)) {
            failures.push_back(file + ": is a folder");
            continue;
        }
        if (!seen.insert(file).second) {
            continue;
        }
        TBatchRow row;
        row.Caption = file;
        row.Record.TitleIndex = static_cast<int>(rows.size());
        row.Record.SourceFile = file;
        row.Record.ZoomMode = zoom;
        rows.push_back(std::move(row));
    }

    TFlagFrameSizeAnswer question(!args.Has("--keep-size"));
    TPrintedWarning warning;
    TOutputNameReservations reservations;
    TStartResult start;
    try {
        start = StartFileRows({converter, global, question, warning, &reservations}, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ExitSomeFailed;
    }
    failures.insert(failures.end(), start.Errors.begin(), start.Errors.end());
    std::vector<TBatchTask> tasks;
    for (size_t i = 0; i < start.TaskMap.size(); ++i) {
        tasks.push_back({rows[static_cast<size_t>(start.TaskMap[i])].Caption, start.OutputNames[i]});
    }
    return RunBatch(converter, tasks, failures);
}

} // namespace vek
