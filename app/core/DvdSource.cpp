/*
 * Opens a DVD drive or path through the DVD plug-in and turns what it reads into the title list's
 * texts, messages and records. OpenDvdDrive and OpenDvdPath first make sure the plug-in is loaded
 * (PlugInReady), then check that a disc or path is there, and only then let ReadTitles enumerate
 * the titles. Each of those steps sets its own Outcome before anything further is read. SelectDvd
 * repeats the enumeration so that later plug-in calls answer for that root again.
 */
#include "app/core/DvdSource.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/core/BackupCopyNotes.h"
#include "app/core/DriveListing.h"
#include "app/core/TitleStart.h"
#include "components/DVDPlugIn.h"
#include "components/DVDTitleCadence.h"
#include "platform/ProgramFolder.h"

namespace vek {

namespace {

TDvdOpenResult ReadTitles(const std::string& root, bool filmDetection)
{
    TDvdOpenResult result;
    result.DvdRoot = root;
    // GetDVDTitle below takes only an index, so the enumeration must come first and fixes which
    // disc those indexes belong to.
    const int n = EnumDVDTitles(root);
    // A count of zero or below both mean no title table; the plug-in's last error becomes the
    // reason.
    if (n < 1) {
        result.Outcome = doNoTitles;
        result.Reason = DVDPlugInLastError();
        return result;
    }
    // Only readable titles go into this list, paired with their 1-based numbers, for
    // LogBackupCopies.
    std::vector<std::pair<int, TDVDTitleInfo>> read;
    for (int t = 0; t < n; ++t) {
        TDvdTitle title;
        title.Index = t;
        // A title that fails to read is kept as an invalid entry instead of ending the open, so
        // the other titles stay usable.
        if (GetDVDTitle(t, title.Info)) {
            if (filmDetection) {
                // This runs before the copies below, so whatever it writes into title.Info reaches
                // both Titles and the logged list.
                NoteTelecinedTitle(root, t, title.Info);
            }
            result.Titles.push_back(title);
            read.emplace_back(t + 1, title.Info);
        } else {
            result.InvalidTitles.push_back({t, InvalidTitleReason(t + 1, DVDPlugInLastError())});
        }
    }
    LogBackupCopies(read);
    // The outcome is doOpened even when every title was invalid, in which case Titles is empty.
    result.Outcome = doOpened;
    return result;
}

bool PlugInReady(TDvdOpenResult& result)
{
    // The library folder is loaded only when the plug-in is not yet loaded; the empty second
    // argument is passed as it stands.
    if (DVDPlugInLoaded() || LoadDVDPlugIn(LibAVFolder(), "")) {
        return true;
    }
    result.Outcome = doPlugInMissing;
    result.Reason = DVDPlugInLastError();
    return false;
}

} // namespace

TDvdOpenResult OpenDvdDrive(const std::string& device, TDriveListing& drives, bool filmDetection)
{
    TDvdOpenResult result;
    result.DvdRoot = device;
    if (!PlugInReady(result)) {
        return result;
    }
    // An empty drive gets no Reason, so DvdOpenMessage shows only the fixed text.
    if (!drives.DiscPresent(device)) {
        result.Outcome = doNoDisc;
        return result;
    }
    return ReadTitles(device, filmDetection);
}

TDvdOpenResult OpenDvdPath(const std::string& path, bool filmDetection)
{
    TDvdOpenResult result;
    result.DvdRoot = path;
    if (!PlugInReady(result)) {
        return result;
    }
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (!std::filesystem::exists(path, ec)) {
        result.Outcome = doNoDisc;
        result.Reason = "'" + path + "' does not exist";
        return result;
    }
    return ReadTitles(path, filmDetection);
}

std::string DvdOpenMessage(const TDvdOpenResult& result)
{
    std::string text;
    // Only doNoDisc and doNoTitles produce text; doPlugInMissing returns empty so the command ends
    // silently.
    switch (result.Outcome) {
    case doNoDisc: text = NoDiscText; break;
    case doNoTitles: text = NoTitlesText; break;
    case doOpened:
    case doPlugInMissing: return {};
    }
    if (!result.Reason.empty()) {
        text += "\n" + result.Reason;
    }
    return text;
}

std::string InvalidTitleMessage(const TInvalidTitle& title)
{
    // Index is 0-based: index 0 is shown as title 1.
    const std::string text = InvalidTitleText(title.Index + 1);
    return title.Reason.empty() ? text : text + "\n" + title.Reason;
}

std::string TitleDurationText(double seconds)
{
    // The fraction is dropped, so 3725.9 gives 1:02:05; zero or negative gives 0:00:00.
    const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::vector<std::string> TitleRowTexts(int titleIndex, const TDVDTitleInfo& info)
{
    const std::string blanks = "   ";
    // The same text fills both the Duration and the Trim Length columns.
    const std::string duration = blanks + TitleDurationText(info.Duration);
    return {"DVD Title " + std::to_string(titleIndex + 1),
            duration,
            duration,
            blanks + std::to_string(info.Width) + " x " + std::to_string(info.Height),
            blanks + DVDFormatName(info.VideoFormat) +
                (info.VideoKind != DVD_VIDEO_UNKNOWN ? ", " + DVDVideoKindText(info) : std::string()),
            ""};
}

std::vector<std::string> InvalidTitleRowTexts(int titleIndex)
{
    return {"DVD Title " + std::to_string(titleIndex + 1), "", "", "", "", UnreadableTitleText};
}

std::string StreamEntryText(int streamId, const char* text)
{
    // The record's texts are fixed-size fields that a damaged disc may leave unterminated.
    std::string name;
    // Copies up to 64 bytes, stopping earlier at the first NUL.
    for (int i = 0; i < 64 && text[i]; ++i) {
        name += text[i];
    }
    return std::to_string(streamId) + "  " + name;
}

TlvFilesRecord TitleRowRecord(const TDvdTitle& title)
{
    TlvFilesRecord record = TitleRecord(title.Info);
    record.TitleIndex = title.Index;
    record.SubtitleID = 0;
    // With 3 subtitles the index is 3, one past the last stream entry, which selects the box's
    // final "None" entry; the count is capped at DVD_MAX_SUBTITLES.
    record.SubtitleIndex = title.Info.SubtitleCount > 0 ? std::min(title.Info.SubtitleCount, DVD_MAX_SUBTITLES) : 0;
    return record;
}

bool SelectDvd(const std::string& root)
{
    TDvdOpenResult result;
    // The result exists only for PlugInReady to write into and is discarded.
    return PlugInReady(result) && EnumDVDTitles(root) > 0;
}

std::string DvdTaskErrorText(const std::string& converterText)
{
    const std::string reason = DVDPlugInCurrentError();
    // The plug-in's own encryption message is the most specific and wins when present.
    if (reason.find("is encrypted") != std::string::npos) {
        return reason;
    }
    // The plug-in refuses reading with "permission denied" only for scrambled sectors; its
    // own words may have been replaced by a later call.
    if (converterText.rfind(DVDInputPrefix, 0) == 0 && converterText.find("Permission denied") != std::string::npos) {
        return CssLibraryInstalled() ? "The DVD is encrypted and libdvdcss could not decrypt it"
                                     : "The DVD is encrypted and libdvdcss is not installed: its titles cannot be read";
    }
    return converterText;
}

bool CssLibraryInstalled()
{
    // The lambda runs once per process, so the library is opened and closed only to learn whether
    // it can be loaded.
    static const bool installed = [] {
        void* library = dlopen("libdvdcss.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library) {
            dlclose(library);
        }
        return library != nullptr;
    }();
    return installed;
}

} // namespace vek
