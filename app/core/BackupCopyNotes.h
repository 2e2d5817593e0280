#pragma once
// What the title list and the log say about titles read from a backup copy: every DVD
// information file is on the disc twice, and the plug-in reads the backup (.BUP) when the
// IFO is damaged.
#include <string>
#include <utility>
#include <vector>

#include "plugins/dvddec/dvddec.h"

namespace vek {

// The title list's note for such a title.
inline constexpr const char* BackupCopyNote = "read from the backup copy";

bool ReadFromBackupCopy(const TDVDTitleInfo& info);

// The log's lines for the titles of a disc (1-based number, record): one per damaged IFO,
// naming it, its backup copy and the titles read from it.
std::vector<std::string> BackupCopyLogLines(const std::vector<std::pair<int, TDVDTitleInfo>>& titles);

// Writes those lines to the log (warning level).
void LogBackupCopies(const std::vector<std::pair<int, TDVDTitleInfo>>& titles);

} // namespace vek
