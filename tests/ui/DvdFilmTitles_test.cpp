// An NTSC disc in the main window: the title list says what each title's pictures are (film
// woven into a video title's fields found with the film detection the preference starts with), and
// the film title ripped with the program's own profile ("as source") keeps its coded frames
// at their own rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QFileDialog>
#include <QHeaderView>
#include <QToolButton>

#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FieldFrames.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

TEST(DvdFilmTitles, TheListSaysWhatEachTitleIsAndFilmIsRippedAsFilm)
{
    const std::string missing = MissingNtscDvdTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const fs::path disc = SharedNtscTestDvd().Folder;
    TWindowRig rig(TWindowRig::TFresh{});
    vek::TMainWindow& w = rig.Show();
    TOnNextModal choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(disc.parent_path().string()));
        dialog->selectFile(QString::fromStdString(disc.string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    w.Sources().OpenDvdFolder1->trigger();
    ASSERT_EQ(choose.Seen(), 1);
    ASSERT_TRUE(rig.WaitSources());

    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 4);
    const QStringList kinds = {"   MPEG-2, 23.976 fps film (pulldown)", "   MPEG-2, 29.97 fps video",
                               "   MPEG-2, mixed", "   MPEG-2, 29.97 fps telecined film"};
    const int column = 4; // "Video Format"
    ASSERT_EQ(list.headerItem()->text(column), QStringLiteral("Video Format"));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(list.Row(r)->text(column), kinds[r]) << "row " << r;
    // Drawn: the kind is written out, the film title's text reaching further than the video
    // title's (neither row selected: the third is).
    w.resize(1600, w.height());
    list.SelectRow(2);
    list.scrollToItem(list.Row(0));
    QApplication::processEvents();
    const int x = list.header()->sectionViewportPosition(column);
    const int width = std::min(list.header()->sectionSize(column), list.viewport()->width() - x);
    ASSERT_GT(width, 0);
    const QImage shot = list.viewport()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* folder = std::getenv("VEK_SCREENSHOT_DIR"))
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/dvd-film-titles.png"));
    // The rightmost column of dark (text) pixels in a row's cell, relative to the cell.
    auto textEnd = [&](int row) {
        const QRect cell = list.visualItemRect(list.Row(row));
        int end = -1;
        for (int cx = 0; cx < width; ++cx)
            for (int cy = cell.top(); cy <= cell.bottom(); ++cy)
                if (qGray(shot.pixel(x + cx, cy)) < 100)
                    end = cx;
        return end;
    };
    const int filmEnd = textEnd(0);
    const int videoEnd = textEnd(1);
    EXPECT_GT(videoEnd, 0);
    EXPECT_GT(filmEnd, videoEnd + 20) << "film " << filmEnd << ", video " << videoEnd;
    EXPECT_LT(filmEnd, width - 1) << "the film title's kind is cut off";
    const int telecinedEnd = textEnd(3);
    EXPECT_GT(telecinedEnd, videoEnd + 20) << "telecined " << telecinedEnd << ", video " << videoEnd;
    EXPECT_LT(telecinedEnd, width - 1) << "the telecined title's kind is cut off";

    // Only the film title, with the program's own profile (its rate "as source").
    list.Row(1)->SetChecked(false);
    list.Row(2)->SetChecked(false);
    list.Row(3)->SetChecked(false);
    QTest::mouseClick(w.ToolBar().btnDVDStart, Qt::LeftButton);
    ASSERT_TRUE(rig.WaitBatch());
    EXPECT_EQ(list.Row(0)->text(5), QStringLiteral("100%"));
    ASSERT_EQ(w.Batch().OutputNames().size(), 1u);
    const TFieldFrames read = ReadFieldFrames(w.Batch().OutputNames()[0]);
    ASSERT_EQ(read.Frames.size(), 48u);
    for (int k = 0; k < 48; ++k)
        EXPECT_EQ(read.Frames[static_cast<size_t>(k)].Whole, k) << "picture " << k;
    EXPECT_EQ(read.AverageRate.Num * 1001LL, read.AverageRate.Den * 24000LL)
        << read.AverageRate.Num << "/" << read.AverageRate.Den;
}

} // namespace
} // namespace vektest
