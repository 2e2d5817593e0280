// What the log and the title list say about titles read from a backup copy, and how the
// reason for a title that cannot be read is worded.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/BackupCopyNotes.h"
#include "app/core/TitleStart.h"

namespace vek {
namespace {

TDVDTitleInfo Title(int titleSet, std::uint32_t backup)
{
    TDVDTitleInfo info{};
    info.TitleSet = titleSet;
    info.BackupCopies = backup;
    return info;
}

TEST(BackupCopyNotesTest, OneLogLinePerDamagedFileNamingItsTitles)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, TDVDTitleInfo>> Titles;
        std::vector<std::string> Lines;
    } cases[] = {
        {"nothing damaged", {{1, Title(1, 0)}, {2, Title(2, 0)}}, {}},
        {"one title set",
         {{1, Title(1, DVD_BACKUP_TITLE_SET)}, {2, Title(1, DVD_BACKUP_TITLE_SET)}, {3, Title(2, 0)}},
         {"VTS_01_0.IFO is damaged: title set 1 was read from the backup copy VTS_01_0.BUP (titles 1, 2)"}},
        {"the title table and a later set",
         {{1, Title(1, DVD_BACKUP_TITLE_TABLE)}, {4, Title(12, DVD_BACKUP_TITLE_TABLE | DVD_BACKUP_TITLE_SET)}},
         {"VIDEO_TS.IFO is damaged: the title table was read from the backup copy VIDEO_TS.BUP (titles 1, 4)",
          "VTS_12_0.IFO is damaged: title set 12 was read from the backup copy VTS_12_0.BUP (title 4)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BackupCopyLogLines(c.Titles), c.Lines);
        for (const auto& [number, info] : c.Titles) {
            EXPECT_EQ(ReadFromBackupCopy(info), info.BackupCopies != 0) << number;
        }
    }
}

TEST(InvalidTitleReasonTest, TheTitleNumberIsSaidOnce)
{
    const std::string set = "the information of title set 1 cannot be read: VTS_01_0.IFO and its backup copy "
                            "VTS_01_0.BUP are both damaged";
    EXPECT_EQ(InvalidTitleReason(2, "Title 2: " + set), set);
    // Another title's number, or a text without one, stays as it is.
    EXPECT_EQ(InvalidTitleReason(1, "Title 12: " + set), "Title 12: " + set);
    EXPECT_EQ(InvalidTitleReason(3, "Title index 2 is out of range (2 titles)"), "Title index 2 is out of range (2 titles)");
    EXPECT_EQ(InvalidTitleFailure(2, set), "Title #2 is invalid: " + set);
    EXPECT_EQ(InvalidTitleFailure(2, ""), "Title #2 is invalid");
}

} // namespace
} // namespace vek
