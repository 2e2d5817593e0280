#pragma once
// The steps before a conversion that the converting commands share.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BatchRow.h"
#include "cli/CommandArgs.h"

namespace vek {

class TConverterComponent;
class TGlobalObject;

// Selects the profile (writing its defaults when it was never set), quietens the
// component's console output and loads the media libraries. False with the reason printed.
bool PrepareConversion(const TGlobalObject& global, int code, TConverterComponent& converter);

// Where a run writes: --out DIR for this run only (the saved "OutPutDir" of the window
// otherwise), or -o FILE for the one source.
struct TOutputPlace {
    std::string Folder;
    std::string File;
};

// The place from "--out DIR" or "-o FILE" of args; sources: how many outputs the run makes.
// False with the reason in error (both given, or -o for more than one source).
bool OutputPlaceOf(const TCommandArgs& args, int sources, TOutputPlace& place, std::string& error);

// How a run uses the machine: codec threads of each task (--threads, 0 = every core) and
// tasks at once (--jobs).
struct TRunLoad {
    int CodecThreads = 0;
    int Jobs = 1;
    // --detelecine auto|off (none: the settings file's film detection).
    std::optional<bool> FilmDetection;
};

// The load from "--threads N", "--jobs N" and "--detelecine auto|off" of args; false with
// the reason in error.
bool RunLoadOf(const TCommandArgs& args, TRunLoad& load, std::string& error);

using TBatchStart = std::function<TStartResult(const TStartContext& context, std::vector<TBatchRow>& rows)>;
// What a converting command does once its rows are made: the converter prepared for the
// profile (PrepareConversion, the settings file from --settings), the settings read once,
// the output place checked and printed, start filling its tasks with the command line's
// answers (the frame size kept with --keep-size, warnings printed, output names reserved)
// and load, and the tasks run (RunBatch) with failures listed ahead of the rows that got no
// task. A start that throws, or that ends early, and an output place that cannot be used
// print why and give ExitSomeFailed.
int StartAndRunBatch(const std::string& settingsPath, const TOutputPlace& place, bool keepSize, int code,
                     const TRunLoad& load, std::vector<TBatchRow>& rows, std::vector<std::string> failures,
                     const TBatchStart& start);

} // namespace vek
