#include "app/core/FileRowStart.h"

#include <algorithm>

#include "app/core/GlobalObject.h"
#include "app/core/OptionBuilder.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/TitleStart.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "components/ConverterComponent.h"

namespace vek {

namespace {

constexpr std::int64_t StartGrace = 10000; // µs: under a frame at any usual rate

void ApplyPrioritySetting(TConverterComponent& converter, int priority)
{
    switch (priority) {
    case 0: converter.ThreadPriority = tpIdle; break;
    case 1: converter.ThreadPriority = tpNormal; break;
    case 2: converter.ThreadPriority = tpLower; break;
    case 3: converter.ThreadPriority = tpLowest; break;
    default: break;
    }
}


bool AnyRowChecked(const std::vector<TBatchRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const TBatchRow& row) { return row.Checked; });
}

TBatchProfile ReadBatchProfile(TAppSettings& settings, const TGlobalObject& global)
{
    const TIniFile format(global.FormatIniPath());
    TBatchProfile profile;
    profile.Code = settings.FormatCode();
    // A profile never shown on the panel converts with the defaults the panel would show.
    TProfileParamWriter writer(settings.Ini(), format, profile.Code);
    writer.WriteDefaultsIfUnset();
    profile.OffersVideo = !writer.Items(ppVideoEncoder).empty();
    const std::string section = ProfileSection(profile.Code);
    profile.Suffix = "." + format.ReadString(section, "FileExt", "mp4");
    profile.Zoom = settings.Ini().ReadString(section, "parazoom", "lbox");
    return profile;
}

} // namespace

std::string MissingVideoReason(const TBatchProfile& profile, const TOutputOptions& output, bool sourceHasVideo)
{
    if (!profile.OffersVideo || !sourceHasVideo || !output.DisableVideo) {
        return {};
    }
    return MissingVideoText;
}

void ReadStartSettings(const TAppSettings& settings, TStartContext& context)
{
    context.OutputFolder = settings.OutPutDir();
    // Both read their defaults when malformed, so they always apply.
    context.CodecThreads = settings.CodecThreads();
    context.TasksAtOnce = settings.SimultaneousJobs();
    context.Priority = settings.Priority();
    context.FilmDetection = settings.FilmDetection() != 0;
}

std::optional<TBatchProfile> BeginBatch(const TStartContext& context, TAppSettings& settings,
                                        const std::vector<TBatchRow>& rows)
{
    ApplyPrioritySetting(context.Converter, context.Priority);
    context.Converter.SetCodecThreads(context.CodecThreads);
    context.Converter.SetTasksAtOnce(context.TasksAtOnce);
    if (!AnyRowChecked(rows)) {
        return std::nullopt;
    }
    context.Converter.ClearTasks();
    TBatchProfile profile = ReadBatchProfile(settings, context.Global);
    profile.FilmDetection = context.FilmDetection;
    return profile;
}

TStartResult StartFileRows(const TStartContext& context, std::vector<TBatchRow>& rows)
{
    TStartResult result;
    TConverterComponent& converter = context.Converter;
    TAppSettings settings(context.Global.SettingsIniPath());
    const std::optional<TBatchProfile> profile = BeginBatch(context, settings, rows);
    if (!profile) {
        return result;
    }
    const int code = profile->Code;
    const std::string& suffix = profile->Suffix;
    const std::string& zoom = profile->Zoom;
    TAVProbe& probe = *converter.AVProbe();
    std::string folder = context.OutputFolder;

    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        TBatchRow& row = rows[static_cast<size_t>(r)];
        if (!row.Checked) {
            continue;
        }
        TInputOptions input;
        InitInputOptions(input);
        input.FileName = row.Caption;
        if (profile->FilmDetection) {
            input.ExtOptions = FilmDetectionOption;
        }
        if (!probe.LoadFile(row.Caption)) {
            result.Errors.push_back(row.Caption + ": " + probe.LastErrMsg());
            continue;
        }
        if (context.RefuseProbedRow) {
            TFileStreamInfo info;
            probe.GetFileStreamInfo(info);
            const std::string why = context.RefuseProbedRow(row, info.Duration > 0 ? info.Duration : -1);
            if (!why.empty()) {
                probe.Close();
                result.Errors.push_back(row.Caption + ": " + why);
                continue;
            }
        }
        input.FileFormat = probe.FormatName();
        // The input starts at its own beginning: its timestamps then count from zero, as the
        // player's positions (and so the trim) do, and untrimmed rows keep their pictures.
        input.StartTime = 0;
        const std::string outputName =
            !context.OutputFile.empty()
                ? context.OutputFile
                : MakeOutputName(folder, probe.GetFileName(), suffix, context.Warning, context.Reservations,
                                 context.SaveOutputFolder);
        row.Record.ZoomMode = zoom;
        TOutputOptions output;
        InitOutputOptions(output);
        output.FileName = outputName;
        try {
            BuildOptionsForFile(row.Record, code, output, probe, input, context.Question, context.Global);
        } catch (...) {
            probe.Close();
            throw;
        }
        const bool sourceHasVideo = SourceVideoOf(probe).VideoStreamCount > 0;
        probe.Close();
        if (const std::string missing = MissingVideoReason(*profile, output, sourceHasVideo); !missing.empty()) {
            result.Errors.push_back(row.Caption + ": " + missing);
            continue;
        }
        // A trimmed row starts at its picture and stops after its length, and a row with a
        // watermark or a picture adjustment is hooked, as title rows are: otherwise the
        // dialogs' choices were lost. The start is the output's: the input's would only seek
        // to a key picture near it. The trim dialog takes the time of the picture on screen,
        // which the player reports a little late (milliseconds on a busy machine); a grace
        // shorter than any usual frame keeps that picture and no earlier one.
        if (row.Record.TrimStart > 0) {
            output.StartTime = std::max<std::int64_t>(1, row.Record.TrimStart - StartGrace);
        }
        if (row.Record.TrimLength > 0) {
            output.RecordingTime = row.Record.TrimLength;
        }
        output.CustomHook = RowNeedsFrameHook(row.Record);
        const int task = converter.AddTask(row.Caption, &input);
        if (task < 0) {
            result.Errors.push_back(row.Caption + ": " + converter.LastErrMsg());
            continue;
        }
        if (!converter.SetOutputFile(task, outputName, &output)) {
            result.Errors.push_back(row.Caption + ": " + converter.LastErrMsg());
            converter.RemoveTask(task);
            continue;
        }
        result.TaskMap.push_back(r);
        result.OutputNames.push_back(outputName);
    }
    return result;
}

} // namespace vek
