#pragma once
// One row of the main list as the conversion starts see it, and what a start hands back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/LvFilesRecord.h"
#include "components/ConverterOptions.h"

namespace vek {

class TAppSettings;
class TConverterComponent;
class TFrameSizeQuestion;
class TGlobalObject;
class TOutputNameReservations;
class TOutputNameWarning;

struct TBatchRow {
    std::string Caption; // file rows: the file's path; title rows: "DVD Title N"
    bool Checked = true;
    TlvFilesRecord Record;
};

// What a start needs besides the rows: the converter whose tasks it fills, the edition's
// files, and the window's (or the command line's) answers to its questions.
struct TStartContext {
    TConverterComponent& Converter;
    const TGlobalObject& Global;
    TFrameSizeQuestion& Question;
    TOutputNameWarning& Warning;
    TOutputNameReservations* Reservations = nullptr;
    // The folder the outputs are named in: the saved "OutPutDir", or the command line's
    // folder for one run. The front end reads the settings once per start
    // (ReadStartSettings); nothing below it reads or writes them during the start.
    std::string OutputFolder;
    // The output file of the one checked row, in place of a name made in the folder (empty:
    // made). The caller makes sure it names nothing that exists.
    std::string OutputFile;
    // Set when OutputFolder is the saved one: a folder that cannot be made then gives way to
    // the default folder after the warning, and this stores that folder as "OutPutDir" (the
    // front end writes its settings on its own thread). Unset: no stand-in, no warning.
    std::function<void(const std::string& folder)> SaveOutputFolder;
    // How the tasks run: codec threads of each task (0: every core), tasks at once, and the
    // workers' priority (0 idle, 1 normal, 2 lower, 3 lowest; any other value leaves it).
    int CodecThreads = 0;
    int TasksAtOnce = 1;
    int Priority = -1;
    // Film woven into the video's fields is looked for and turned back into its frames
    // ("filmDetection", or the command line's --detelecine).
    bool FilmDetection = true;
    // The front end's own refusal of a file row once its source is probed (duration in µs,
    // -1 when not known): the reason, or empty to let the row go on. None: every row goes on.
    std::function<std::string(const TBatchRow& row, std::int64_t duration)> RefuseProbedRow;
};

struct TStartResult {
    // Converter task i converts row TaskMap[i]. Rows that got no task are left out, so the
    // two stay aligned.
    std::vector<int> TaskMap;
    // The output file of each task, in task order.
    std::vector<std::string> OutputNames;
    // Rows that got no task: "caption: why".
    std::vector<std::string> Errors;
    // False when the start ended early (libraries or plug-in missing, an output that could
    // not be set for a title); the tasks added until then stay.
    bool Complete = true;
};

// The chosen profile as both starts read it: its code, the output files' suffix and the zoom.
struct TBatchProfile {
    int Code = 0;
    std::string Suffix;
    std::string Zoom;
    // The profile has video options: its outputs are meant to hold the source's video.
    bool OffersVideo = false;
    // Inputs are looked at for telecined film, which is turned back into its frames.
    bool FilmDetection = true;
};

// The input option that asks the engine for film detection (for TInputOptions::ExtOptions).
inline constexpr const char* FilmDetectionOption = "detelecine=auto";

inline constexpr const char* MissingVideoText =
    "the profile's video encoder is not set, so the output would hold no video; choose one under "
    "Video Options or press Default";

// Why a row must not be converted with these options: empty when fine. A profile with video
// options whose options leave a source's video out would end "100%" with no picture.
std::string MissingVideoReason(const TBatchProfile& profile, const TOutputOptions& output, bool sourceHasVideo);

// The start's part of the settings, read once: "OutPutDir" as the output folder (the saved
// one: SaveOutputFolder is the caller's), "codecThreads", "simultaneousJobs" and "priority".
void ReadStartSettings(const TAppSettings& settings, TStartContext& context);

// What both starts do first: the context's priority, codec threads and tasks at once applied
// to the converter. With no row checked that is all (nullopt: the start changes nothing
// more); otherwise the converter's tasks are cleared and the chosen profile is read; a
// profile with no stored choices gets the format file's defaults written first.
std::optional<TBatchProfile> BeginBatch(const TStartContext& context, TAppSettings& settings,
                                        const std::vector<TBatchRow>& rows);

} // namespace vek
