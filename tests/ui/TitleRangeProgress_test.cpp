// A title row's percent while a chapter range is ripped: it measures the range, not the whole
// title, so the row reaches 100 % as the range's last picture is converted.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include <cstdint>
#include <vector>

#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

TEST(TitleRangeProgress, TheRowsPercentMeasuresTheChapterRange)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const TDvdTitleFixture& title = TestDvdDescription().TitleSets[0].Titles[0];
    ASSERT_EQ(title.ChapterStarts.size(), 3u);
    // Chapters 2 and 3: from the second chapter mark to the title's end.
    const auto rangeLength = static_cast<std::int64_t>((title.Duration - title.ChapterStarts[1]) * 1e6);
    const std::int64_t frame = 40000; // PAL

    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    w.Sources().OpenDvdPath(QString::fromStdString(SharedTestDvd().Folder.string()));
    ASSERT_TRUE(rig.WaitSources());
    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    list.SelectRow(0);
    QTest::mouseClick(w.TitlePanel().btnUp(), Qt::LeftButton);
    ASSERT_EQ(list.Row(0)->Record.FromChapter, 2);
    ASSERT_EQ(list.Row(0)->Record.ToChapter, 3);
    list.Row(1)->SetChecked(false);
    list.Row(2)->SetChecked(false);

    struct TSeen {
        std::int64_t Current;
        QString Row;
    };
    std::vector<TSeen> seen;
    // Connected after the window's own handler: the row has its new text when this runs.
    QObject::connect(&w.CCAVC(), &vek::TConverterController::progress, &w, [&](const vek::TProgressInfo& info) {
        EXPECT_NEAR(static_cast<double>(info.TotalDuration), static_cast<double>(rangeLength), frame);
        seen.push_back({info.CurrentDuration, list.Row(0)->text(5)});
    });
    QTest::mouseClick(w.ToolBar().btnDVDStart, Qt::LeftButton);
    ASSERT_TRUE(rig.WaitBatch());
    ASSERT_EQ(list.Row(0)->FailMessage(), QString());
    ASSERT_FALSE(seen.empty());

    for (const TSeen& s : seen) {
        const std::int64_t due = s.Current * 100 / rangeLength;
        ASSERT_TRUE(s.Row.endsWith(QLatin1Char('%'))) << s.Row.toStdString();
        const int shown = s.Row.chopped(1).toInt();
        EXPECT_NEAR(shown, due, 2) << "at " << s.Current << " us";
    }
    // The last report comes once the range's last picture is written.
    EXPECT_NEAR(static_cast<double>(seen.back().Current), static_cast<double>(rangeLength), 2 * frame);
    EXPECT_GE(seen.back().Row.chopped(1).toInt(), 96) << seen.back().Row.toStdString();
    EXPECT_EQ(list.Row(0)->text(5), QStringLiteral("100%"));
}

} // namespace
} // namespace vektest
