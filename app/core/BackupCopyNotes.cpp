/*
 * Builds the log's warnings for DVD titles read from a .BUP copy and writes them at warning level.
 * Titles are grouped per damaged IFO. The title-table flag files a title under key 0 (VIDEO_TS),
 * and the title-set flag files it under its own set, so one title can appear in two lines. The map
 * orders the lines with the title table first, then by title set; titles keep their input order.
 */
#include "app/core/BackupCopyNotes.h"

#include <cstdio>
#include <map>

#include "media/FFLogger.h"

namespace vek {

namespace {

std::string InfoFile(int titleSet, const char* extension)
{
    char name[32];
    if (titleSet == 0) {
        std::snprintf(name, sizeof name, "VIDEO_TS.%s", extension);
    } else {
        // Example: title set 3 gives "VTS_03_0.IFO" or "VTS_03_0.BUP".
        std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, extension);
    }
    return name;
}

std::string NumberList(const std::vector<int>& numbers)
{
    std::string text;
    for (int n : numbers) {
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    }
    return text;
}

} // namespace

bool ReadFromBackupCopy(const TDVDTitleInfo& info) { return info.BackupCopies != 0; }

std::vector<std::string> BackupCopyLogLines(const std::vector<std::pair<int, TDVDTitleInfo>>& titles)
{
    // Title set 0 stands for the title table.
    std::map<int, std::vector<int>> damaged;
    for (const auto& [number, info] : titles) {
        if (info.BackupCopies & DVD_BACKUP_TITLE_TABLE) {
            damaged[0].push_back(number);
        }
        if (info.BackupCopies & DVD_BACKUP_TITLE_SET) {
            damaged[info.TitleSet].push_back(number);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [titleSet, numbers] : damaged) {
        // Example: title set 1 with titles 2 and 4 gives "VTS_01_0.IFO is damaged: title set 1 was
        // read from the backup copy VTS_01_0.BUP (titles 2, 4)".
        const std::string what = titleSet == 0 ? "the title table" : "title set " + std::to_string(titleSet);
        lines.push_back(InfoFile(titleSet, "IFO") + " is damaged: " + what + " was " + BackupCopyNote + " " +
                        InfoFile(titleSet, "BUP") + " (title" + (numbers.size() == 1 ? " " : "s ") +
                        NumberList(numbers) + ")");
    }
    return lines;
}

void LogBackupCopies(const std::vector<std::pair<int, TDVDTitleInfo>>& titles)
{
    for (const std::string& line : BackupCopyLogLines(titles)) {
        FFLogger().Log(nullptr, llWarning, line);
    }
}

} // namespace vek
