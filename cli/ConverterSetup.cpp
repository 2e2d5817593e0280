/*
 * Runs the steps the converting commands share. OutputPlaceOf and RunLoadOf turn options into an
 * output place and a load. StartAndRunBatch builds the settings object and calls PrepareConversion
 * to select the profile and load the libraries. It then reads the saved start settings once, lays
 * the command line's load and place over them, and checks the place with ReadyOutputPlace. The
 * command's start callback turns rows into tasks, which RunBatch runs; each failure before the run
 * prints its reason and gives ExitSomeFailed.
 */
#include "cli/ConverterSetup.h"

#include <cstdio>
#include <filesystem>

#include "app/core/GlobalObject.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "platform/ConvertError.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

namespace vek {

bool PrepareConversion(const TGlobalObject& global, int code, TConverterComponent& converter)
{
    try {
        // SelectProfile gives true only when the profile had no saved section and its defaults
        // were just written; a throw means the code could not be selected and ends the
        // preparation.
        if (SelectProfile(global, code)) {
            std::fprintf(stderr, "Profile %d had no saved parameters: its defaults were written to %s\n", code,
                         global.SettingsIniPath().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // No window thread here: events run where they are raised.
    FFLogger().TriggerEventInMainThread = false;
    converter.TriggerEventInMainThread = false;
    converter.Verbose = 0;
    if (!converter.LoadAVLib(LibAVFolder())) {
        std::fprintf(stderr, "%s\n", converter.LastErrMsg().c_str());
        return false;
    }
    // The code splits into a category and a slot of the catalogue; the profile name found there is
    // printed so the run shows what it converts with.
    const auto& category = Catalogue()[static_cast<size_t>(ProfileCategory(code))];
    const std::string_view name = category.Profiles[static_cast<size_t>(ProfileSlot(code))];
    std::fprintf(stderr, "Profile %d: %.*s\n", code, static_cast<int>(name.size()), name.data());
    return true;
}

namespace {

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // A path that cannot be made absolute is kept as typed; otherwise "a/../b.mp4" in /home/u
    // becomes "/home/u/b.mp4".
    return ec ? path : absolute.lexically_normal().string();
}

// The place made usable and said; false with the reason printed. savedFolder: the saved
// "OutPutDir", used without --out.
bool ReadyOutputPlace(const std::string& savedFolder, TOutputPlace& place)
{
    std::error_code ec;
    if (!place.File.empty()) {
        place.File = AbsolutePath(place.File);
        // symlink_status rather than status, so a link, even one that points nowhere, counts as an
        // existing file and is refused.
        if (std::filesystem::symlink_status(place.File, ec).type() != std::filesystem::file_type::not_found) {
            std::fprintf(stderr, "%s: the file exists already; rip and convert never write over a file\n",
                         place.File.c_str());
            return false;
        }
        // Its folder is made as --out makes one.
        const std::filesystem::path parent = std::filesystem::path(place.File).parent_path();
        // create_directories returns false both on failure and when the folder is already there;
        // only a set ec is an error.
        if (!std::filesystem::create_directories(parent, ec) && ec) {
            std::fprintf(stderr, "%s: the output folder cannot be made: %s\n", parent.c_str(), ec.message().c_str());
            return false;
        }
        std::fprintf(stderr, "Output file: %s\n", place.File.c_str());
        return true;
    }
    if (place.Folder.empty()) {
        std::fprintf(stderr, "Output folder: %s (the saved one; --out DIR writes elsewhere for one run)\n",
                     savedFolder.c_str());
        return true;
    }
    place.Folder = AbsolutePath(place.Folder);
    if (!std::filesystem::create_directories(place.Folder, ec) && ec) {
        std::fprintf(stderr, "%s: the output folder cannot be made: %s\n", place.Folder.c_str(),
                     ec.message().c_str());
        return false;
    }
    // Catches a path that exists but is not a folder, whatever create_directories reported.
    if (!std::filesystem::is_directory(place.Folder, ec)) {
        std::fprintf(stderr, "%s: the output folder is not a folder\n", place.Folder.c_str());
        return false;
    }
    std::fprintf(stderr, "Output folder: %s\n", place.Folder.c_str());
    return true;
}

} // namespace

bool OutputPlaceOf(const TCommandArgs& args, int sources, TOutputPlace& place, std::string& error)
{
    if (args.Has("--out") && args.Has("-o")) {
        error = "give either --out DIR or -o FILE, not both";
        return false;
    }
    if (args.Has("-o") && sources != 1) {
        error = "-o FILE names the output of a single source; this run has " + std::to_string(sources);
        return false;
    }
    place.Folder = args.Value("--out");
    place.File = args.Value("-o");
    return true;
}

namespace {

// A whole number within [low, high] from the option's text; false with the reason.
bool CountOption(const TCommandArgs& args, const char* name, int low, int high, int& value, std::string& error)
{
    if (!args.Has(name)) {
        return true;
    }
    const std::string text = args.Value(name);
    try {
        // StrToInt throws EConvertError on text that is not a whole number; the range check
        // follows, so "--jobs 0" fails with "give a number from 1 to 16".
        value = StrToInt(text);
    } catch (const EConvertError&) {
        error = std::string(name) + ": '" + text + "' is not a whole number";
        return false;
    }
    if (value < low || value > high) {
        error = std::string(name) + ": give a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    return true;
}

} // namespace

bool RunLoadOf(const TCommandArgs& args, TRunLoad& load, std::string& error)
{
    if (args.Has("--detelecine")) {
        const std::string value = args.Value("--detelecine");
        if (value != "auto" && value != "off") {
            error = "--detelecine: give auto or off, not '" + value + "'";
            return false;
        }
        load.FilmDetection = value == "auto";
    }
    // The && stops at the first bad option, so error holds one reason; --threads is checked before
    // --jobs.
    return CountOption(args, "--threads", 0, 64, load.CodecThreads, error) &&
           CountOption(args, "--jobs", 1, 16, load.Jobs, error);
}

int StartAndRunBatch(const std::string& settingsPath, const TOutputPlace& outputPlace, bool keepSize, int code,
                     const TRunLoad& load, std::vector<TBatchRow>& rows, std::vector<std::string> failures,
                     const TBatchStart& start)
{
    const TGlobalObject global = CliGlobal(settingsPath);
    TConverterComponent converter;
    if (!FormatFileReadable(global)) {
        return ExitSomeFailed;
    }
    if (!PrepareConversion(global, code, converter)) {
        return ExitSomeFailed;
    }
    TFlagFrameSizeAnswer question(!keepSize);
    TPrintedWarning warning;
    TOutputNameReservations reservations;
    TStartContext context{converter, global, question, warning, &reservations};
    // The settings are read here, once; the command line's own load and place replace theirs.
    const std::string settingsFile = global.SettingsIniPath();
    ReadStartSettings(TAppSettings(settingsFile), context);
    // Threads and jobs always come from the load, so its defaults (0 threads, 1 job) replace the
    // saved values when no option was given; film detection changes only when --detelecine was
    // given.
    context.CodecThreads = load.CodecThreads;
    context.TasksAtOnce = load.Jobs;
    context.FilmDetection = load.FilmDetection.value_or(context.FilmDetection);
    TOutputPlace place = outputPlace;
    if (!ReadyOutputPlace(context.OutputFolder, place)) {
        return ExitSomeFailed;
    }
    context.OutputFile = place.File;
    if (!place.Folder.empty()) {
        context.OutputFolder = place.Folder; // for this run only
    } else {
        // Without --out, start gets a hook that writes a fallback folder passed to it back into
        // the settings file; with --out the saved folder stays as it was.
        context.SaveOutputFolder = [settingsFile](const std::string& fallback) {
            TAppSettings(settingsFile).SetOutPutDir(fallback);
        };
    }
    TStartResult started;
    try {
        started = start(context, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ExitSomeFailed;
    }
    // An incomplete start prints its errors and runs nothing. A complete one may still carry
    // errors for rows that got no task; those join failures before the run.
    if (!started.Complete) {
        for (const std::string& e : started.Errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
        }
        return ExitSomeFailed;
    }
    failures.insert(failures.end(), started.Errors.begin(), started.Errors.end());
    std::vector<TBatchTask> tasks;
    // TaskMap[i] is the row index of task i and OutputNames[i] its output name; for example
    // TaskMap {0, 2} makes two tasks from rows 0 and 2 when row 1 got none.
    for (size_t i = 0; i < started.TaskMap.size(); ++i) {
        tasks.push_back({rows[static_cast<size_t>(started.TaskMap[i])].Caption, started.OutputNames[i]});
    }
    return RunBatch(converter, tasks, failures, load.Jobs);
}

} // namespace vek
