/*
 * Turns the checked title rows of a DVD batch into converter tasks. Small helpers build the
 * invalid-title messages, the "opendvd:" input name of a row and the frame-hook flag. StartTitles
 * first makes sure the converter's libraries and the DVD plug-in are loaded, then lets BeginBatch
 * pick the profile. For each checked row it then fetches the title, adds a task, builds its output
 * options, checks them and sets the output file. A task is always added before its output is set,
 * and RemoveTask undoes AddTask whenever a later step fails. Each fully set task appends the row
 * index to TaskMap and its output name to OutputNames.
 */
#include "app/core/TitleStart.h"

#include <cstdio>

#include "app/core/GlobalObject.h"
#include "app/core/MixedTitleRate.h"
#include "app/core/OptionBuilder.h"
#include "app/core/OutputName.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "components/ConverterComponent.h"
#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"

namespace vek {

std::string InvalidTitleText(int titleNumber) { return "Title #" + std::to_string(titleNumber) + " is invalid"; }

std::string InvalidTitleReason(int titleNumber, const std::string& plugInText)
{
    // rfind with position 0 is a prefix test. For title 4, "Title 4: no VTS" becomes "no VTS",
    // while "Title 5: no VTS" or any other text is kept whole.
    const std::string repeated = "Title " + std::to_string(titleNumber) + ": ";
    return plugInText.rfind(repeated, 0) == 0 ? plugInText.substr(repeated.size()) : plugInText;
}

std::string InvalidTitleFailure(int titleNumber, const std::string& reason)
{
    // An empty reason gives only the bare text, e.g. "Title #3 is invalid", so no dangling ": " is
    // left.
    return reason.empty() ? InvalidTitleText(titleNumber) : InvalidTitleText(titleNumber) + ": " + reason;
}

std::string TitleInputName(const std::string& dvdRoot, int rowIndex, const TlvFilesRecord& record)
{
    // Only a start strictly above 0 counts as a trim; a start of 0 keeps the row's chapter range.
    // With a trim, chapters 0 to 99 are read and StartTitles seeks through the input start time
    // instead.
    const bool trimmed = record.TrimStart > 0;
    const int from = trimmed ? 0 : record.FromChapter;
    const int to = trimmed ? 99 : record.ToChapter;
    // The first snprintf, with a null buffer and size 0, only measures the text. Both calls must
    // pass the same arguments, or the second one would be cut short by the buffer sized from the
    // first. rowIndex + 1 turns the 0-based row into the 1-based title number.
    const int n = std::snprintf(nullptr, 0, DVDInputNameFormat, dvdRoot.c_str(), rowIndex + 1, from, to,
                                record.AudioID, record.SubtitleID, 2, 0);
    // One extra byte is needed because snprintf writes a terminator; the resize below drops it
    // again.
    std::string name(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(name.data(), name.size(), DVDInputNameFormat, dvdRoot.c_str(), rowIndex + 1, from, to,
                  record.AudioID, record.SubtitleID, 2, 0);
    name.resize(static_cast<size_t>(n));
    return name;
}

std::string RowInputName(const std::string& dvdRoot, int titleIndex, const TlvFilesRecord& record)
{
    // A row with its own source file reads that file even when a disc is open.
    if (!record.SourceFile.empty()) {
        return record.SourceFile;
    }
    // A title row with no disc root, or with a negative index, gets an empty name. Callers then
    // have nothing to play or convert.
    if (dvdRoot.empty() || titleIndex < 0) {
        return {};
    }
    return TitleInputName(dvdRoot, titleIndex, record);
}

bool RowNeedsFrameHook(const TlvFilesRecord& record)
{
    // The neutral values are brightness 255, contrast 0, saturation 255 and exposure 0. Any other
    // value, or any watermark text or image, makes the converter call the frame hook.
    return record.Brightness != 255 || record.Contrast != 0 || record.Saturation != 255 || record.Exposure != 0 ||
           !record.WatermarkText.empty() || !record.WatermarkImage.empty();
}

TStartResult StartTitles(const TStartContext& context, const std::string& dvdRoot, std::vector<TBatchRow>& rows)
{
    TStartResult result;
    TConverterComponent& converter = context.Converter;
    // Short-circuiting loads the libraries only when they are not loaded yet. On failure, the
    // converter's own message becomes the single error.
    const std::string libAV = LibAVFolder();
    if (!converter.AVLibLoaded() && !converter.LoadAVLib(libAV)) {
        result.Errors.push_back(converter.LastErrMsg());
        result.Complete = false;
        return result;
    }
    // The DVD plug-in is loaded from the same folder. Its failure also ends the start before any
    // task exists.
    if (!DVDPlugInLoaded() && !LoadDVDPlugIn(libAV, "")) {
        result.Errors.push_back(DVDPlugInLastError());
        result.Complete = false;
        return result;
    }
    TAppSettings settings(context.Global.SettingsIniPath());
    // Without a profile the result comes back as constructed, with no tasks and no error added
    // here.
    const std::optional<TBatchProfile> profile = BeginBatch(context, settings, rows);
    if (!profile) {
        return result;
    }
    const int code = profile->Code;
    const std::string& suffix = profile->Suffix;
    const std::string& zoom = profile->Zoom;
    std::string folder = context.OutputFolder;

    // i is both the row index and the title index given to GetDVDTitle. Unchecked rows are skipped
    // but still use up their index, so TaskMap can map task order back to rows.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        TBatchRow& row = rows[static_cast<size_t>(i)];
        if (!row.Checked) {
            continue;
        }
        TDVDTitleInfo info;
        // An invalid title shows the warning and records the error, then moves on to the next row;
        // no task is created for it.
        if (!GetDVDTitle(i, info)) {
            const std::string reason = InvalidTitleReason(i + 1, DVDPlugInLastError());
            context.Warning.ShowWarning(InvalidTitleCaption, InvalidTitleText(i + 1));
            result.Errors.push_back(row.Caption + ": " + InvalidTitleFailure(i + 1, reason));
            continue;
        }
        // A set OutputFile is used for every checked row. Otherwise a name is made from the
        // folder, caption and profile suffix, with Reservations passed along each time.
        const std::string outputName =
            !context.OutputFile.empty() ? context.OutputFile
                                        : MakeOutputName(folder, row.Caption, suffix, context.Warning,
                                                         context.Reservations, context.SaveOutputFolder);
        // The zoom is written into the row's record before BuildOptionsForTitle, which reads that
        // record.
        row.Record.ZoomMode = zoom;

        TInputOptions input;
        InitInputOptions(input);
        // Film detection replaces ExtOptions as a whole rather than adding to it.
        if (profile->FilmDetection) {
            input.ExtOptions = FilmDetectionOption;
        }
        // A negative trim start means no trim. A start of 0 still sets StartTime to 0.
        if (row.Record.TrimStart >= 0) {
            input.StartTime = row.Record.TrimStart;
        }
        // A negative task number is a failure. Only this row is dropped and the loop goes on.
        const int task = converter.AddTask(RowInputName(dvdRoot, i, row.Record), &input);
        if (task < 0) {
            result.Errors.push_back(row.Caption + ": " + converter.LastErrMsg());
            continue;
        }
        TOutputOptions output;
        InitOutputOptions(output);
        BuildOptionsForTitle(row.Record, code, output, info, input, context.Question, context.Global);
        if (output.FrameRate.empty()) {
            // "As source" for a title of film and video sections: the rate of most of it.
            output.FrameRate = MixedTitleFrameRate(info);
        }
        // A profile that needs video the options do not supply removes the task just added, so the
        // converter is not left with a task that has no output.
        if (const std::string missing = MissingVideoReason(*profile, output, true); !missing.empty()) {
            result.Errors.push_back(row.Caption + ": " + missing);
            converter.RemoveTask(task);
            continue;
        }
        // A length of 0 or less leaves the recording time unset, so the output runs to the end of
        // the source.
        if (row.Record.TrimLength > 0) {
            output.RecordingTime = row.Record.TrimLength;
        }
        output.CustomHook = RowNeedsFrameHook(row.Record);
        // A failure here stops the whole start with Complete false. Tasks set for earlier rows
        // stay added and stay listed in TaskMap.
        if (!converter.SetOutputFile(task, outputName, &output)) {
            result.Errors.push_back(row.Caption + ": " + converter.LastErrMsg());
            converter.RemoveTask(task);
            result.Complete = false;
            return result;
        }
        // TaskMap and OutputNames run in parallel. For example, if rows 0 and 2 both succeed,
        // TaskMap is {0, 2} and OutputNames holds their two names in the same order.
        result.TaskMap.push_back(i);
        result.OutputNames.push_back(outputName);
    }
    return result;
}

} // namespace vek
