#pragma once
// Opening a DVD source for the title list: a drive, a folder holding VIDEO_TS (or the
// VIDEO_TS folder itself) or an ISO image. Reads the titles through the DVD plug-in; slow
// (the disc is read), so the window runs it off its own thread.
#include <string>
#include <vector>

#include "app/core/LvFilesRecord.h"
#include "plugins/dvddec/dvddec.h"

namespace vek {

class TDriveListing;

inline constexpr const char* NoDiscCaption = "Warning";
inline constexpr const char* NoDiscText = "Can't find a DVD Disk!";
inline constexpr const char* NoTitlesCaption = "Message";
inline constexpr const char* NoTitlesText = "No DVD title(s) found. Maybe not a valid DVD.";

enum TDvdOpenOutcome {
    doOpened,        // Titles holds the readable titles
    doPlugInMissing, // the plug-in could not be loaded (Reason says why)
    doNoDisc,        // a drive without a disc, or a path that does not exist
    doNoTitles,      // no title table: not a DVD, or a damaged one (Reason says which)
};

struct TDvdTitle {
    int Index = 0; // the plug-in's 0-based title index
    TDVDTitleInfo Info{};
};

// A title the disc lists but whose information cannot be read.
struct TInvalidTitle {
    int Index = 0;      // the plug-in's 0-based title index
    std::string Reason; // the plug-in's words, naming the title set (InvalidTitleReason)
};

struct TDvdOpenResult {
    TDvdOpenOutcome Outcome = doNoTitles;
    std::string DvdRoot;           // what the "opendvd:" names of the titles read
    std::string Reason;            // the plug-in's own words
    std::vector<TDvdTitle> Titles; // in title order
    std::vector<TInvalidTitle> InvalidTitles; // in title order
};

// Opens a drive's device; drives tells whether a disc is in. filmDetection: 29.97 video
// titles are also looked at for telecined film (their first frames decoded), which their
// information then says (DVD_VIDEO_TELECINED).
TDvdOpenResult OpenDvdDrive(const std::string& device, TDriveListing& drives, bool filmDetection);
// Opens a folder or an image file.
TDvdOpenResult OpenDvdPath(const std::string& path, bool filmDetection);

// The message for an outcome other than doOpened (empty for doPlugInMissing, which ends the
// command silently): the fixed text, then the plug-in's reason on a line of its own.
std::string DvdOpenMessage(const TDvdOpenResult& result);

// H:MM:SS, hours without leading zeros; negative seconds count as 0 (3725 gives 1:02:05).
std::string TitleDurationText(double seconds);

// "Title #" + the 1-based title number + " is invalid", then the reason on a line of its own.
std::string InvalidTitleMessage(const TInvalidTitle& title);

// The texts of a title row: "DVD Title N", then "Duration", "Trim Length", "Frame Size",
// "Video Format" (each beginning with three blanks; the format, then what the pictures are
// when the plug-in could tell: "MPEG-2, 23.976 fps film (pulldown)") and an empty "Progress".
std::vector<std::string> TitleRowTexts(int titleIndex, const TDVDTitleInfo& info);

// The Progress column of a title that cannot be read.
inline constexpr const char* UnreadableTitleText = "Unreadable";
// The texts of such a title's row: "DVD Title N", empty columns, then UnreadableTitleText.
std::vector<std::string> InvalidTitleRowTexts(int titleIndex);

// A stream's entry in the audio and subtitle boxes: the id in decimal, two blanks, the text.
std::string StreamEntryText(int streamId, const char* text);
// The subtitle box's last entry: no subtitle at all.
inline constexpr const char* NoSubtitleEntry = "None";

// The record of a new title row: the title's information, its first audio stream, all its
// chapters, and no subtitle (the box's "None") until the user picks one.
TlvFilesRecord TitleRowRecord(const TDvdTitle& title);

// Makes root the disc whose titles the plug-in answers for again (another disc may have been
// read since, or failed to read). Loads the plug-in when needed; false when root has no titles.
bool SelectDvd(const std::string& root);

// What a failed title task says: the plug-in's reason when the disc is encrypted and cannot
// be decrypted here, else the converter's text.
std::string DvdTaskErrorText(const std::string& converterText);

// Whether libdvdcss, which decrypts CSS-encrypted discs, is installed.
bool CssLibraryInstalled();

} // namespace vek
