#pragma once
// The start of the DVD titles: every checked title row becomes a converter task reading
// the "opendvd:" name of its title, chapters and streams.
#include <string>
#include <vector>

#include "app/core/BatchRow.h"

namespace vek {

inline constexpr const char* InvalidTitleCaption = "Warning";
// "Title #" + the 1-based title number + " is invalid".
std::string InvalidTitleText(int titleNumber);
// Why the plug-in cannot read title titleNumber, from its text (DVDPlugInLastError) without
// the leading "Title N: " that repeats the number.
std::string InvalidTitleReason(int titleNumber, const std::string& plugInText);
// InvalidTitleText, then ": " and the reason when there is one.
std::string InvalidTitleFailure(int titleNumber, const std::string& reason);

// The input name of row i (title i + 1) for the drive or image dvdRoot. With a trim start
// the whole title is read (chapters 0 to 99) and the trim is done by the start time.
std::string TitleInputName(const std::string& dvdRoot, int rowIndex, const TlvFilesRecord& record);

// The input name a row's conversion reads, and the editing dialogs play: a file row's own
// file; a title row (standing for title index titleIndex of dvdRoot) its TitleInputName, with
// the row's chapters and audio and subtitle streams. Empty for a title row without a disc.
std::string RowInputName(const std::string& dvdRoot, int titleIndex, const TlvFilesRecord& record);

// Loads the converter's libraries and the DVD plug-in from the plug-in folder (LibAVFolder())
// when they are not loaded (Complete false when either fails). Then, as the window's title
// start: priority and speed, the tasks cleared, and for every checked row i (standing for title i)
// the title fetched again (an invalid one: the warning, no task, and an error
// "caption: " + InvalidTitleFailure), the output named after
// the row caption, the row's zoom mode set from "parazoom", the task added with its trim
// start, the options built (trim length as recording time, the frame hook when the row
// has a watermark or picture adjustment) and the output set. An output that cannot be set
// removes its task and ends the start (Complete false). Does not start the tasks.
TStartResult StartTitles(const TStartContext& context, const std::string& dvdRoot, std::vector<TBatchRow>& rows);

// True when the row's picture needs the frame hook: an adjustment away from neutral,
// exposure, or a watermark text or image.
bool RowNeedsFrameHook(const TlvFilesRecord& record);

} // namespace vek
