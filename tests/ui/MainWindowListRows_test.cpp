// The list's rows as the user meets them: a DVD that cannot be opened and files added to a
// list of titles lose no row, a title converts without a subtitle until one is picked, the
// Destination column names the file the start writes, a stopped row says so, the columns
// show their whole texts, and Start on an empty list says why nothing happens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "components/ConverterComponent.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/ProfileUiSupport.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr int MkvProfile = 2500;

fs::path MakeClip(const fs::path& path, double seconds, int width = 160, int height = 120)
{
    fs::create_directories(path.parent_path());
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Video.Width = width;
    media.Video.Height = height;
    media.Audio.Codec = "mp2";
    media.Duration = seconds;
    WriteMediaFixture(path, media);
    return path;
}

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Answers the next question box with button and keeps what it asked.
class TAnswer {
public:
    explicit TAnswer(QMessageBox::StandardButton button)
        : on_([this, button](QWidget* modal) {
              auto* box = qobject_cast<QMessageBox*>(modal);
              ASSERT_NE(box, nullptr);
              Seen = Read(modal);
              QTest::mouseClick(box->button(button), Qt::LeftButton);
          })
    {
    }
    int Count() const { return on_.Seen(); }
    TBoxSeen Seen;

private:
    TOnNextModal on_;
};

// What a title row holds that the user chose or the dialogs set.
struct TRowState {
    QString Caption;
    bool Checked;
    std::int64_t TrimStart, TrimLength;
    int CropTop, AudioID, SubtitleID, FromChapter, ToChapter;
    std::string WatermarkText;
    bool operator==(const TRowState&) const = default;
};

void PrintTo(const TRowState& s, std::ostream* out)
{
    *out << s.Caption.toStdString() << (s.Checked ? " checked" : " unchecked") << " trim " << s.TrimStart << "+"
         << s.TrimLength << " crop " << s.CropTop << " audio " << s.AudioID << " subtitle " << s.SubtitleID
         << " chapters " << s.FromChapter << "-" << s.ToChapter << " text '" << s.WatermarkText << "'";
}

std::vector<TRowState> RowStates(const vek::TFileList& list)
{
    std::vector<TRowState> states;
    for (int r = 0; r < list.RowCount(); ++r) {
        const vek::TFileRowItem* row = list.Row(r);
        const vek::TlvFilesRecord& d = row->Record;
        states.push_back({row->text(0), row->Checked(), d.TrimStart, d.TrimLength, d.CropTop, d.AudioID, d.SubtitleID,
                          d.FromChapter, d.ToChapter, d.WatermarkText});
    }
    return states;
}

class MainWindowDiscRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
    static void Open(TWindowRig& rig, const fs::path& disc)
    {
        rig.Window().Sources().OpenDvdPath(Q(disc));
        ASSERT_TRUE(rig.WaitSources());
    }
};

// A folder without a DVD and a file that is no DVD image: the message, and the list as it
// was, with the choices and trims of its rows; the kept titles still convert.
TEST_F(MainWindowDiscRowsTest, AFailedDvdOpenKeepsTheList)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Open(rig, SharedTestDvd().Folder);
    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    // The German track, and what the trim and crop dialogs hand back.
    list.SelectRow(0);
    ChooseItem(w.TitlePanel().cmbAudioLanguage(), QStringLiteral("193  German"));
    list.Row(0)->Record.TrimStart = 1000000;
    list.Row(0)->Record.TrimLength = 1000000;
    list.Row(0)->Record.CropTop = 16;
    list.Row(1)->Record.WatermarkText = "mine";
    list.Row(1)->SetChecked(false);
    list.Row(2)->SetChecked(false);
    const std::vector<TRowState> before = RowStates(list);

    const fs::path empty = rig.Dir() / "empty";
    fs::create_directories(empty);
    const fs::path fakeIso = rig.Dir() / "fake.iso";
    WriteBytes(fakeIso, std::string(40000, 'x'));
    for (const fs::path& source : {empty, fakeIso}) {
        SCOPED_TRACE(source.string());
        TBoxSeen seen;
        TOnNextModal read([&](QWidget* modal) {
            seen = Read(modal);
            modal->close();
        });
        Open(rig, source);
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
        EXPECT_TRUE(seen.Text.startsWith(QStringLiteral("No DVD title(s) found. Maybe not a valid DVD."))) << seen.Text.toStdString();
        ASSERT_EQ(list.RowCount(), 3);
        EXPECT_EQ(RowStates(list), before);
        EXPECT_EQ(w.DvdRoot, SharedTestDvd().Folder.string());
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(list.Row(r)->IsTitle);
    }

    // The kept row converts from its own disc: the trimmed second in German, with no warning
    // on the way (a title the plug-in no longer knows is "invalid").
    TMessageBoxes boxes;
    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    EXPECT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().second;
    EXPECT_EQ(list.Row(0)->FailMessage(), QString());
    EXPECT_EQ(list.Row(0)->ProgressText(), QStringLiteral("100%"));
    const TFullDecode decoded = DecodeWholeFile(rig.Out() / "DVD Title 1_(new).mp4");
    EXPECT_EQ(decoded.Error, "");
    EXPECT_NEAR(decoded.VideoEnd, 1.0, 0.15);
    EXPECT_NEAR(decoded.ToneHz, 660.0, 40);
}

// Another disc over a list of titles asks first: No keeps the list, Yes replaces it.
TEST_F(MainWindowDiscRowsTest, AnotherDvdAsksBeforeReplacingTheList)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Open(rig, SharedTestDvd().Folder);
    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    list.Row(0)->Record.TrimLength = 500000;
    list.Row(2)->SetChecked(false);
    const std::vector<TRowState> before = RowStates(list);
    {
        TAnswer no(QMessageBox::No);
        Open(rig, SharedTestDvd().Iso);
        ASSERT_EQ(no.Count(), 1);
        EXPECT_EQ(no.Seen.Caption, QStringLiteral("Replace the list?"));
        EXPECT_EQ(no.Seen.Icon, QMessageBox::Question);
        EXPECT_EQ(no.Seen.Text, QStringLiteral("The list holds 3 DVD title(s), with their choices, trims, crops and "
                                               "watermarks.\nReplace them with the 3 title(s) of this DVD?"));
        EXPECT_EQ(RowStates(list), before);
        EXPECT_EQ(w.DvdRoot, SharedTestDvd().Folder.string());
    }
    TAnswer yes(QMessageBox::Yes);
    Open(rig, SharedTestDvd().Iso);
    ASSERT_EQ(yes.Count(), 1);
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(0)->Record.TrimLength, 0);
    EXPECT_TRUE(list.Row(2)->Checked());
    EXPECT_EQ(w.DvdRoot, SharedTestDvd().Iso.string());
}

// Files dropped onto a list of titles ask first: No keeps the titles, Yes lists the files.
TEST_F(MainWindowDiscRowsTest, AddingFilesToTitlesAsksFirst)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Open(rig, SharedTestDvd().Folder);
    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    list.Row(1)->Record.TrimStart = 250000;
    const std::vector<TRowState> before = RowStates(list);
    const fs::path clip = MakeClip(rig.Dir() / "clip.mpg", 0.5);
    {
        TAnswer no(QMessageBox::No);
        DropFiles(list, {clip});
        ASSERT_TRUE(rig.WaitSources());
        ASSERT_EQ(no.Count(), 1);
        EXPECT_EQ(no.Seen.Text, QStringLiteral("The list holds 3 DVD title(s), with their choices, trims, crops and "
                                               "watermarks.\nReplace them with the 1 file(s)?"));
        EXPECT_EQ(RowStates(list), before);
        EXPECT_EQ(w.DvdRoot, SharedTestDvd().Folder.string());
    }
    TAnswer yes(QMessageBox::Yes);
    DropFiles(list, {clip});
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(yes.Count(), 1);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_FALSE(list.Row(0)->IsTitle);
    EXPECT_EQ(list.Row(0)->text(0), Q(clip));
    EXPECT_EQ(w.DvdRoot, "");
}

// ---- Subtitles ----

struct TArea {
    int X0, Y0, X1, Y1;
};

// The subpicture's box (its border left out) as the disc places it, scaled to the picture.
TArea BoxIn(const TFixturePicture& p, const TDvdSubpicture& box, int sourceW, int sourceH)
{
    const double sx = static_cast<double>(p.Width) / sourceW;
    const double sy = static_cast<double>(p.Height) / sourceH;
    return {static_cast<int>((box.X + 4) * sx), static_cast<int>((box.Y + 4) * sy),
            static_cast<int>((box.X + box.Width - 4) * sx), static_cast<int>((box.Y + box.Height - 4) * sy)};
}

// The share of the area's pixels that differ clearly between two pictures.
double ChangedShare(const TFixturePicture& a, const TFixturePicture& b, const TArea& area)
{
    int changed = 0;
    int all = 0;
    for (int y = area.Y0; y < area.Y1; ++y) {
        for (int x = area.X0; x < area.X1; ++x) {
            const auto pa = a.Pixel(x, y);
            const auto pb = b.Pixel(x, y);
            changed += std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 90 ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(changed) / all : 0;
}

const TFixturePicture& PictureAt(const std::vector<TFixturePicture>& pictures, double t)
{
    const TFixturePicture* best = &pictures.front();
    for (const TFixturePicture& p : pictures)
        if (std::abs(p.Time - t) < std::abs(best->Time - t))
            best = &p;
    return *best;
}

// Rips the first title only, as it is chosen, and returns its output.
fs::path RipFirstTitle(TWindowRig& rig)
{
    vek::TFileList& list = rig.Window().lvFiles();
    for (int r = 0; r < list.RowCount(); ++r)
        list.Row(r)->SetChecked(r == 0);
    rig.Window().btnStartClick();
    EXPECT_TRUE(rig.WaitBatch());
    EXPECT_EQ(list.Row(0)->ProgressText(), QStringLiteral("100%"));
    const std::vector<std::string>& outputs = rig.Window().Batch().OutputNames();
    return outputs.size() == 1 ? fs::path(outputs[0]) : fs::path();
}

// A fresh title row converts without its subtitle: no subtitle stream and nothing drawn where
// the subpicture shows (the same title with the subtitle picked draws it there).
TEST_F(MainWindowDiscRowsTest, AFreshTitleHasNoSubtitleUntilOneIsPicked)
{
    TWindowRig rig;
    rig.Settings().Ini().WriteString(vek::ProfileSection(0), "paraVideoSize", "640x480");
    vek::TMainWindow& w = rig.Show();
    Open(rig, SharedTestDvd().Folder);
    vek::TDvdTitlePanel& panel = w.TitlePanel();
    ASSERT_EQ(w.lvFiles().SelectedIndex(), 0);
    EXPECT_EQ(panel.cmbSubtitle()->currentText(), QStringLiteral("None"));

    const fs::path plain = RipFirstTitle(rig);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(ProbeMediaFixture(plain).CountOf("subtitle"), 0);

    ChooseItem(panel.cmbSubtitle(), QStringLiteral("32  French"));
    EXPECT_EQ(w.lvFiles().Row(0)->Record.SubtitleID, 32);
    const fs::path burned = RipFirstTitle(rig);
    ASSERT_FALSE(burned.empty());
    ASSERT_NE(burned, plain);

    const TDvdTitleSetFixture& set = TestDvdDescription().TitleSets[0];
    const TDvdSubpicture box = DvdSubpictureOf(set, set.Titles[0]);
    const std::vector<TFixturePicture> without = ReadFixturePictures(plain);
    const std::vector<TFixturePicture> with = ReadFixturePictures(burned);
    ASSERT_FALSE(without.empty());
    ASSERT_FALSE(with.empty());
    const TFixturePicture& middleWith = PictureAt(with, (box.Start + box.End) / 2);
    const TFixturePicture& middlePlain = PictureAt(without, middleWith.Time);
    ASSERT_EQ(middlePlain.Width, 640);
    ASSERT_NEAR(middleWith.Time, middlePlain.Time, 0.001);
    const TArea inside = BoxIn(middlePlain, box, set.Width, set.Height);
    // Before the subpicture shows both are alike; while it shows only the picked one has it
    // (a checkerboard of clear and white squares: about half of the box differs).
    const TFixturePicture& earlyWith = PictureAt(with, box.Start / 2);
    EXPECT_LT(ChangedShare(earlyWith, PictureAt(without, earlyWith.Time), inside), 0.05);
    EXPECT_GT(ChangedShare(middleWith, middlePlain, inside), 0.35);
}

// A subtitle picked for a container that holds subtitle streams stays one.
TEST_F(MainWindowDiscRowsTest, APickedSubtitleIntoMatroskaStaysAStream)
{
    TWindowRig rig(MkvProfile);
    vek::TMainWindow& w = rig.Show();
    Open(rig, SharedTestDvd().Folder);
    ChooseItem(w.TitlePanel().cmbSubtitle(), QStringLiteral("32  French"));
    const fs::path output = RipFirstTitle(rig);
    ASSERT_EQ(output.extension(), ".mkv");
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_EQ(probe.CountOf("subtitle"), 1);
    EXPECT_EQ(probe.First("subtitle")->CodecName, "dvd_subtitle");
    EXPECT_EQ(probe.First("subtitle")->Language, "fre");
    EXPECT_GE(probe.First("subtitle")->PacketCount, 1);
}

// ---- File rows ----

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The Destination column names the file the start writes, next to files already there and
// to rows whose sources share a name; it follows the check marks.
TEST(MainWindowFileRows, TheDestinationColumnNamesTheFileWritten)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    WriteBytes(rig.Out() / "clip_(new).mp4", std::string("earlier"));
    const fs::path first = MakeClip(rig.Dir() / "x" / "clip.mpg", 0.5);
    const fs::path second = MakeClip(rig.Dir() / "y" / "clip.mpg", 0.5);
    const fs::path other = MakeClip(rig.Dir() / "other.mpg", 0.5);
    DropFiles(w.lvFiles(), {first, second, other});
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(rig.Column(3), (std::vector<QString>{"clip_(new_1).mp4", "clip_(new_2).mp4", "other_(new).mp4"}));

    // Unchecked, the first row would still take clip_(new_1); the second takes it now.
    w.lvFiles().Row(0)->SetChecked(false);
    EXPECT_EQ(rig.Column(3), (std::vector<QString>{"clip_(new_1).mp4", "clip_(new_1).mp4", "other_(new).mp4"}));

    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    const std::vector<QString> shown = rig.Column(3);
    EXPECT_EQ(FilesIn(rig.Out()),
              (std::set<std::string>{"clip_(new).mp4", shown[1].toStdString(), shown[2].toStdString()}));
    for (int r : {1, 2}) {
        EXPECT_EQ(w.lvFiles().Row(r)->ProgressText(), QStringLiteral("100%")) << r;
        const TFullDecode decoded = DecodeWholeFile(rig.Out() / shown[static_cast<size_t>(r)].toStdString());
        EXPECT_EQ(decoded.Error, "") << r;
    }
    EXPECT_EQ(shown[1], QStringLiteral("clip_(new_1).mp4"));
}

// A stopped conversion's row says so; what was written until then is kept and named.
TEST(MainWindowFileRows, AStoppedRowSaysSo)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path longClip = MakeClip(rig.Dir() / "long.mpg", 4.0, 320, 240);
    const fs::path next = MakeClip(rig.Dir() / "next.mpg", 1.0);
    DropFiles(w.lvFiles(), {longClip, next});
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(w.lvFiles().RowCount(), 2);
    // A picture adjustment makes the row's frames pass the window's hook, where the test holds
    // the conversion at its 40th picture until the stop has reached the task.
    w.lvFiles().Row(0)->Record.Brightness = 254;
    constexpr int HeldAt = 40;
    std::atomic<bool> held{false};
    vek::TConverterComponent& converter = w.CCAVC().Component();
    QObject::connect(&w.Batch(), &vek::TBatchControl::batchStarted, &w, [&] {
        w.CCAVC().SetCustomHook([&](vek::THookInfo& info) {
            if (info.FrameNumber != HeldAt)
                return;
            held = true;
            while (!converter.Task(info.TaskIndex).StopRequested)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    w.btnStartClick();
    ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return held.load() || !w.Batch().Running(); }, 120000));
    ASSERT_TRUE(held);
    QTest::mouseClick(w.ProgressDialog().btnCancel(), Qt::LeftButton);
    ASSERT_TRUE(rig.WaitBatch());

    const vek::TFileRowItem* stopped = w.lvFiles().Row(0);
    const fs::path kept = rig.Out() / "long_(new).mp4";
    EXPECT_EQ(stopped->ProgressText(), QStringLiteral("Stopped"));
    const QString detail = stopped->toolTip(4);
    EXPECT_TRUE(detail.startsWith(QStringLiteral("The conversion was stopped"))) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QStringLiteral("the part converted until then was kept in\n") + Q(kept))) << detail.toStdString();
    const TFullDecode decoded = DecodeWholeFile(kept);
    EXPECT_EQ(decoded.Error, "");
    EXPECT_GT(decoded.VideoFrames, 0);
    EXPECT_LE(decoded.VideoFrames, HeldAt);

    const vek::TFileRowItem* never = w.lvFiles().Row(1);
    EXPECT_EQ(never->ProgressText(), QStringLiteral("Stopped"));
    EXPECT_EQ(never->toolTip(4), QStringLiteral("The conversion was stopped before anything was written."));
    EXPECT_FALSE(fs::exists(rig.Out() / "next_(new).mp4"));
    EXPECT_TRUE(w.ToolBar().btnDVDStart->isEnabled());
}

// ---- Columns ----

// Every header text and every text outside Source fits its column whole, and an empty list
// has no horizontal scroll bar.
TEST(MainWindowFileRows, ColumnsShowTheirWholeTexts)
{
    const std::string missing = MissingDvdTools();
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    vek::TFileList& list = w.lvFiles();
    auto checkColumns = [&](const char* what) {
        SCOPED_TRACE(what);
        QApplication::processEvents();
        const QHeaderView* header = list.header();
        const QFontMetrics headerFont = header->fontMetrics();
        const QFontMetrics rowFont = list.fontMetrics();
        int total = 0;
        for (int c = 0; c < list.columnCount(); ++c) {
            const QString caption = list.headerItem()->text(c);
            EXPECT_GE(header->sectionSize(c), headerFont.horizontalAdvance(caption)) << caption.toStdString();
            total += header->sectionSize(c);
            // The leading blanks of the texts are not drawn.
            for (int r = 0; r < list.RowCount() && c > 0; ++r)
                EXPECT_GT(header->sectionSize(c), rowFont.horizontalAdvance(list.Row(r)->text(c).trimmed()))
                    << caption.toStdString() << " " << list.Row(r)->text(c).toStdString();
        }
        EXPECT_LE(total, list.viewport()->width());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    };
    checkColumns("empty");
    const fs::path clip = MakeClip(rig.Dir() / "clip.mpg", 0.5);
    DropFiles(list, {clip});
    ASSERT_TRUE(rig.WaitSources());
    checkColumns("a file");
    w.btnClearClick();
    checkColumns("cleared");
    if (!missing.empty())
        GTEST_SKIP() << missing;
    w.Sources().OpenDvdPath(Q(SharedTestDvd().Folder));
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(list.RowCount(), 3);
    checkColumns("titles");
}

// Start with nothing in the list says so and starts nothing.
TEST(MainWindowFileRows, StartOnAnEmptyListSaysSo)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    for (QAbstractButton* start :
         std::initializer_list<QAbstractButton*>{w.ToolBar().btnDVDStart, w.OutputArea().btnStartBelow()}) {
        SCOPED_TRACE(start->objectName().toStdString());
        TBoxSeen seen;
        TOnNextModal read([&](QWidget* modal) {
            seen = Read(modal);
            modal->close();
        });
        QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
        EXPECT_EQ(seen.Caption, QStringLiteral("Message"));
        EXPECT_EQ(seen.Icon, QMessageBox::Information);
        EXPECT_EQ(seen.Text, QStringLiteral("The list is empty: add files (File > Add) or open a DVD (Add DVD), then "
                                            "press Start."));
        EXPECT_FALSE(w.Batch().Running());
        EXPECT_EQ(w.CCAVC().TaskCount(), 0);
        EXPECT_TRUE(FilesIn(rig.Out()).empty());
    }
}

} // namespace
} // namespace vektest
