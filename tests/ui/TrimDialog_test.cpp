// The trim dialog on a real clip: the times it shows, taking start and end by seeking, what
// OK stores, and a conversion of the row that runs from the chosen picture for the chosen
// length.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "app/core/EditDialogTexts.h"
#include "app/core/EditPreviewSource.h"
#include "app/core/LvFilesRecord.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TTrimDialog.h"
#include "app/ui/widgets/TSelectionTrackBar.h"
#include "app/ui/widgets/TVideoSurface.h"
#include "tests/ui/EditDialogSupport.h"

namespace vektest {
namespace {

using vek::TTrimDialog;

// Derives from EditDialogTest, which supplies Clip, Convert, RunUntil and dir_; the two helpers
// below move the dialog's seek bar the way a user would, so each test takes its times from real
// playback.
class TrimDialogTest : public EditDialogTest {
protected:
    // Left click on the seek bar where position p lies; the dialog seeks on the release.
    void ClickSeekBar(TTrimDialog& dialog, std::int64_t time)
    {
        vek::TSelectionTrackBar* bar = dialog.trcPreview();
        // Maps a time onto the bar's integer scale by proportion: with a maximum of 1000 and a
        // 4000000 µs source, 1000000 µs gives position 250; integer division truncates any
        // remainder.
        const int position = static_cast<int>(time * bar->maximum() / dialog.SourceDuration);
        bar->setValue(position);
        // Both steps are needed: setValue moves the thumb, and the emitted release hands that same
        // position to the dialog.
        emit bar->leftReleased(position);
    }
    // Seeks near time and waits until the picture there is playing.
    void PlayFrom(TTrimDialog& dialog, std::int64_t time)
    {
        ClickSeekBar(dialog, time);
        // The accepted window runs 400000 µs past time, ten pictures at 25 a second, so only a
        // position at or after the asked time counts as reached.
        const bool reached = RunUntil([&] {
            const std::int64_t p = dialog.Player().CurrentPosition();
            return p >= time && p < time + 400000;
        });
        // The reached position goes into the message, so a seek that stalled or overshot shows
        // where it stopped.
        ASSERT_TRUE(reached) << "position " << dialog.Player().CurrentPosition();
    }
};

TEST_F(TrimDialogTest, ShowingAFreshRowShowsTheWholeDuration)
{
    // A 2 s clip; the duration check below leaves 0.1 s of slack for how the container reports its
    // length.
    const std::string clip = Clip("whole.mp4", 2.0);
    vek::TlvFilesRecord record;
    record.SourceFile = clip;
    TTrimDialog dialog;
    // For a file row the second argument stays empty; the last test passes a disc folder there for
    // a title row.
    dialog.SetRecord(record, vek::EditSourceOf(record, ""));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Trim"));
    EXPECT_EQ(dialog.size(), TTrimDialog::ShownSize());
    ASSERT_GT(dialog.SourceDuration, 1900000);
    EXPECT_EQ(dialog.lblLength()->text(), QStringLiteral("Duration:    ") + QString::fromStdString(vek::LongTimeText(dialog.SourceDuration)));
    EXPECT_EQ(dialog.lblSourceName()->text(), QString::fromStdString(clip));
    EXPECT_EQ(dialog.edtStart()->text(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(dialog.edtEnd()->text(), QString::fromStdString(vek::LongTimeText(dialog.SourceDuration)));
    EXPECT_EQ(dialog.edtTrimLength()->text(), dialog.edtEnd()->text());
    // Playback starts on show, so only pause is usable at first.
    EXPECT_FALSE(dialog.imgbtnPlay()->isEnabled());
    EXPECT_TRUE(dialog.imgbtnpause()->isEnabled());
    EXPECT_FALSE(dialog.edtStart()->isEnabled()); // times come from the playback only
    // With no trim stored, the selection spans the whole bar.
    EXPECT_EQ(dialog.trcPreview()->SelStart(), 0);
    EXPECT_EQ(dialog.trcPreview()->SelEnd(), dialog.trcPreview()->maximum());
    // The time label follows the playback.
    ASSERT_TRUE(RunUntil([&] { return dialog.lblPTS()->text().startsWith(QStringLiteral("Time:    ")); }));
    QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel leaves the record untouched, and a fresh row then has no trimmed length.
    EXPECT_EQ(dialog.Record().TrimStart, 0);
    EXPECT_EQ(dialog.Record().TrimLength, 0);
    EXPECT_FALSE(dialog.TrimmedLength().has_value());
}

TEST_F(TrimDialogTest, StartAndEndBySeekingThenTheConversionRunsFromThatPictureForThatLength)
{
    const std::string clip = Clip("trim.mp4", 4.0);
    vek::TlvFilesRecord record;
    record.SourceFile = clip;
    TTrimDialog dialog;
    dialog.SetRecord(record, vek::EditSourceOf(record, ""));
    dialog.show();
    ASSERT_GT(dialog.SourceDuration, 3900000);

    PlayFrom(dialog, 1000000);
    // Pausing before taking the start makes the taken time equal the position the player reports,
    // which the next checks compare.
    QTest::mouseClick(dialog.imgbtnpause(), Qt::LeftButton);
    EXPECT_TRUE(dialog.imgbtnPlay()->isEnabled());
    QTest::mouseClick(dialog.btnOk1(), Qt::LeftButton);
    // The start is the player's actual position, not the 1000000 µs asked for, so later
    // expectations are computed from it.
    const std::int64_t start = dialog.TrimStartTime;
    EXPECT_EQ(start, dialog.Player().CurrentPosition());
    EXPECT_GE(start, 1000000);
    EXPECT_EQ(dialog.edtStart()->text(), QString::fromStdString(vek::LongTimeText(start)));

    // Playback must resume first: PlayFrom waits for a playing position past the new time.
    QTest::mouseClick(dialog.imgbtnPlay(), Qt::LeftButton);
    PlayFrom(dialog, 2600000);
    QTest::mouseClick(dialog.imgbtnpause(), Qt::LeftButton);
    QTest::mouseClick(dialog.btnOk2(), Qt::LeftButton);
    const std::int64_t end = dialog.TrimEndTime;
    EXPECT_EQ(end, dialog.Player().CurrentPosition());
    EXPECT_GE(end, 2600000);
    // Both boxes read back after the end is taken: each shows its own position.
    EXPECT_EQ(dialog.edtStart()->text(), QString::fromStdString(vek::LongTimeText(start)));
    EXPECT_EQ(dialog.edtEnd()->text(), QString::fromStdString(vek::LongTimeText(end)));
    EXPECT_EQ(dialog.edtTrimLength()->text(), QString::fromStdString(vek::LongTimeText(end - start)));
    EXPECT_LT(dialog.trcPreview()->SelStart(), dialog.trcPreview()->SelEnd());

    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The record keeps start and length, not the end: length is end minus start.
    EXPECT_EQ(dialog.Record().TrimStart, start);
    EXPECT_EQ(dialog.Record().TrimLength, end - start);
    EXPECT_EQ(dialog.TrimmedLength(), std::optional<std::int64_t>(end - start));

    // Renders the trimmed row at 320x240 and returns the output path, empty on failure.
    const std::string output = Convert(dialog.Record(), clip, "320x240");
    ASSERT_FALSE(output.empty());
    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    ASSERT_FALSE(frames.empty());
    // The first picture is the one on screen when the start was taken (25 a second).
    const int chosen = static_cast<int>(std::llround(start * 25.0 / 1e6));
    EXPECT_EQ(frames.front().Number, chosen) << "start " << start << " end " << end;
    const double lengthFrames = (end - start) * 25.0 / 1e6;
    // One picture of slack either way on the expected count.
    EXPECT_NEAR(static_cast<double>(frames.size()), lengthFrames, 1.0);
    // Consecutive numbering from first to last proves no picture was dropped inside the range.
    EXPECT_EQ(frames.back().Number - frames.front().Number + 1, static_cast<int>(frames.size())); // none lost
    const TFixtureProbe probe = ProbeMediaFixture(output);
    const double frame = 0.04;
    // One block of 1024 samples at 44100 Hz is about 0.0232 s, so the duration may differ by about
    // 0.063 s in all.
    const double audioFrame = 1024.0 / 44100.0;
    EXPECT_NEAR(probe.Duration, (end - start) / 1e6, frame + audioFrame);
}

TEST_F(TrimDialogTest, ResetTakesTheWholeSourceAndOkStoresNoTrim)
{
    const std::string clip = Clip("reset.mp4", 2.0);
    vek::TlvFilesRecord record;
    record.SourceFile = clip;
    // Start 500000 plus length 1000000 puts the shown end at 1.5 s.
    record.TrimStart = 500000;
    record.TrimLength = 1000000;
    TTrimDialog dialog;
    dialog.SetRecord(record, vek::EditSourceOf(record, ""));
    dialog.show();
    // The stored trim shows again.
    EXPECT_EQ(dialog.edtStart()->text(), QStringLiteral("00:00:00.500"));
    EXPECT_EQ(dialog.edtEnd()->text(), QStringLiteral("00:00:01.500"));
    EXPECT_EQ(dialog.edtTrimLength()->text(), QStringLiteral("00:00:01.000"));
    QTest::mouseClick(dialog.btnReset(), Qt::LeftButton);
    // After reset the start box reads without milliseconds, unlike the fresh-row text.
    EXPECT_EQ(dialog.edtStart()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(dialog.TrimEndTime, dialog.SourceDuration);
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    // A whole-source trim is stored as zeros, yet TrimmedLength still reports the full duration
    // after OK.
    EXPECT_EQ(dialog.Record().TrimStart, 0);
    EXPECT_EQ(dialog.Record().TrimLength, 0);
    EXPECT_EQ(dialog.TrimmedLength(), std::optional<std::int64_t>(dialog.SourceDuration));
}

TEST_F(TrimDialogTest, ASourceThatCannotBeOpenedLeavesTheRowAlone)
{
    vek::TlvFilesRecord record;
    // The path lies in the fixture's temporary folder but is never created.
    record.SourceFile = (dir_ / "missing.mp4").string();
    record.TrimStart = 2000000;
    record.TrimLength = 3000000;
    TTrimDialog dialog;
    dialog.SetRecord(record, vek::EditSourceOf(record, ""));
    dialog.show();
    EXPECT_TRUE(dialog.lblSourceName()->text().isEmpty());
    // With no position to take, pressing this changes nothing.
    QTest::mouseClick(dialog.btnOk1(), Qt::LeftButton); // no position: nothing taken
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    // OK keeps the row's stored trim and gives no trimmed length.
    EXPECT_EQ(dialog.Record().TrimStart, 2000000);
    EXPECT_EQ(dialog.Record().TrimLength, 3000000);
    EXPECT_FALSE(dialog.TrimmedLength().has_value());
}

// The dialog is made once: a showing on a row whose source does not open shows nothing of
// the row shown before it (no picture, no times, no name) and OK leaves that row alone.
TEST_F(TrimDialogTest, AShowingKeepsNothingOfTheRowShownBefore)
{
    const std::string clip = Clip("before.mp4", 2.0);
    vek::TlvFilesRecord first;
    first.SourceFile = clip;
    first.TrimStart = 500000;
    first.TrimLength = 1000000;
    TTrimDialog dialog;
    dialog.SetRecord(first, vek::EditSourceOf(first, ""));
    dialog.show();
    // The same surface object serves every showing, so the later check sees whether the earlier
    // picture was cleared.
    auto* surface = qobject_cast<vek::TVideoSurface*>(dialog.imgPreview());
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(RunUntil([&] { return surface->HasPicture(); }));
    ASSERT_EQ(dialog.edtStart()->text(), QStringLiteral("00:00:00.500"));
    // Rejecting hides the dialog so the same instance can be shown again with another record.
    dialog.reject();

    // A title row of a disc that is not there.
    vek::TlvFilesRecord title;
    // A title row has no source file: its source comes from the disc folder handed to
    // EditSourceOf, which does not exist here.
    title.TitleIndex = 1;
    title.AudioID = 0xC0;
    title.TrimStart = 3000000;
    dialog.SetRecord(title, vek::EditSourceOf(title, (dir_ / "no-disc").string()));
    dialog.show();
    EXPECT_FALSE(surface->HasPicture());
    EXPECT_EQ(dialog.SourceDuration, 0);
    for (QLineEdit* box : {dialog.edtStart(), dialog.edtEnd(), dialog.edtTrimLength()})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QLabel* label : {dialog.lblSourceName(), dialog.lblLength(), dialog.lblPTS()})
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    EXPECT_FALSE(dialog.imgbtnPlay()->isEnabled());
    EXPECT_FALSE(dialog.imgbtnpause()->isEnabled());
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    // Both stored values stay as the row had them: the start as set, the length never set.
    EXPECT_EQ(dialog.Record().TrimStart, 3000000);
    EXPECT_EQ(dialog.Record().TrimLength, 0);
    EXPECT_FALSE(dialog.TrimmedLength().has_value());
}

} // namespace
} // namespace vektest
