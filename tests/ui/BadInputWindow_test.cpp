// Bad input through the main window: a file that is not media, a disc whose title set's
// tables are damaged (both copies, or the IFO with a whole backup copy), a disc whose
// picture file was cut short, an output folder that goes away during a batch and a full
// disk. Each says so on its row (or in its box), the rest of the batch goes on, and nothing
// that held data is deleted.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TLogCollector.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/MessageBoxShowing.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// An MPEG program stream with a 440 Hz tone.
fs::path MakeClip(const fs::path& path, double seconds, int width = 160, int height = 120)
{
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

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every message box shown while alive: its text recorded, then closed. Other modal windows
// (the progress window) are left alone.
class TBoxRecorder {
public:
    TBoxRecorder()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                Texts.push_back(box->text());
                box->close();
            }
        });
        timer_.start();
    }
    std::vector<QString> Texts;

private:
    QTimer timer_;
};

class BadInputWindowTest : public ::testing::Test {
protected:
    void Drop(TWindowRig& rig, const std::vector<fs::path>& files)
    {
        DropFiles(rig.Window().lvFiles(), files);
        ASSERT_TRUE(rig.WaitSources());
    }
    // The clip converted in full: pictures and sound to its end.
    static void ExpectWhole(const fs::path& output, double seconds)
    {
        SCOPED_TRACE(output.string());
        const TFullDecode decoded = DecodeWholeFile(output);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.VideoEnd, seconds, 0.15);
        EXPECT_NEAR(decoded.AudioEnd, seconds, 0.15);
    }
};

// A file that is not media is named as it is added and never becomes a row; one that stops
// being media after it was added fails on its own row. Neither is touched.
TEST_F(BadInputWindowTest, AFileThatIsNotMedia)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path good = MakeClip(rig.Dir() / "good.mpg", 1.0);
    const fs::path notes = rig.Dir() / "notes.mpg";
    const std::string text = "shopping list: eggs, milk, bread\n";
    WriteBytes(notes, text);
    const fs::path later = MakeClip(rig.Dir() / "later.mpg", 1.0);
    std::vector<QString> boxes;
    {
        TBoxRecorder recorder;
        Drop(rig, {notes, good, later});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.Texts.empty(); }, 10000));
        boxes = recorder.Texts;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("This file cannot be read, so it was not added:\n") +
                                    QString::fromStdString(notes.string())))
        << boxes[0].toStdString();
    ASSERT_EQ(w.lvFiles().RowCount(), 2);

    // "later.mpg" is overwritten with text between the adding and the start.
    const std::string laterText(4096, 't');
    WriteBytes(later, laterText);
    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    EXPECT_EQ(w.lvFiles().Row(0)->text(4), QStringLiteral("100%"));
    EXPECT_TRUE(w.lvFiles().Row(0)->FailMessage().isEmpty());
    EXPECT_NE(w.lvFiles().Row(1)->text(4), QStringLiteral("100%"));
    EXPECT_FALSE(w.lvFiles().Row(1)->FailMessage().isEmpty());
    std::printf("[ note ] the file that is no longer media says: %s\n", w.lvFiles().Row(1)->FailMessage().toStdString().c_str());
    ExpectWhole(rig.Out() / "good_(new).mp4", 1.0);
    EXPECT_EQ(Contents(notes), text);
    EXPECT_EQ(Contents(later), laterText);
    EXPECT_FALSE(fs::exists(rig.Out() / "later_(new).mp4"));
}

class BadDiscWindowTest : public BadInputWindowTest {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
    static fs::path CopyOfDisc(const TWindowRig& rig)
    {
        const fs::path copy = rig.Dir() / "DVD";
        fs::copy(SharedTestDvd().Folder, copy, fs::copy_options::recursive);
        return copy;
    }
    // Opens the disc, rips every row it lists and returns the boxes shown on the way.
    static std::vector<QString> OpenAndRip(TWindowRig& rig, const fs::path& disc)
    {
        TBoxRecorder recorder;
        rig.Window().Sources().OpenDvdPath(QString::fromStdString(disc.string()));
        EXPECT_TRUE(rig.WaitSources());
        if (rig.Window().lvFiles().RowCount() > 0) {
            QTest::mouseClick(rig.Window().ToolBar().btnDVDStart, Qt::LeftButton);
            EXPECT_TRUE(rig.WaitBatch());
        }
        // A box the end of the batch opened is open by now: until the recorder has read it.
        EXPECT_TRUE(TWindowRig::RunLoopUntil([] { return !MessageBoxShowing(); }, 10000));
        return recorder.Texts;
    }
};

// The first title set's tables (VTS_01_0.IFO and its backup) are garbage: its titles are
// listed as rows that cannot be read, unchecked, saying why; checked and started they fail
// with the reason. The second set's title rips, and the damaged files stay as they are.
TEST_F(BadDiscWindowTest, ATitleSetWhoseTwoCopiesAreDamaged)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    std::vector<std::string> garbage;
    for (const char* f : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        const fs::path file = disc / "VIDEO_TS" / f;
        garbage.emplace_back(static_cast<size_t>(fs::file_size(file)), f[9] == 'I' ? '\x5a' : '\xa5');
        WriteBytes(file, garbage.back());
    }
    const QString why = QStringLiteral(
        "the information of title set 1 cannot be read: VTS_01_0.IFO and its backup copy VTS_01_0.BUP are both damaged");
    std::vector<QString> boxes = OpenAndRip(rig, disc);
    // A box for each title that cannot be read, with the reason.
    std::string shown;
    for (const QString& b : boxes)
        shown += "[" + b.toStdString() + "]";
    ASSERT_EQ(boxes.size(), 2u) << shown;
    for (int t = 1; t <= 2; ++t) {
        SCOPED_TRACE(t);
        const QString& box = boxes[static_cast<size_t>(t - 1)];
        EXPECT_TRUE(box.startsWith(QStringLiteral("Title #%1 is invalid\n").arg(t) + why)) << shown;
    }
    // Every title has its row, in title order; those that cannot be read are unchecked and
    // say why, on the row and in its tooltip.
    const std::vector<QString> captions = {QStringLiteral("DVD Title 1"), QStringLiteral("DVD Title 2"),
                                           QStringLiteral("DVD Title 3")};
    ASSERT_EQ(rig.Column(0), captions);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        vek::TFileRowItem* row = w.lvFiles().Row(r);
        EXPECT_FALSE(row->Checked());
        EXPECT_EQ(row->text(1), QString());
        EXPECT_EQ(row->text(5), QStringLiteral("Unreadable"));
        const QString failure = QStringLiteral("Title #%1 is invalid: ").arg(r + 1) + why;
        EXPECT_TRUE(row->FailMessage().startsWith(failure)) << row->FailMessage().toStdString();
        EXPECT_EQ(row->data(3, Qt::ToolTipRole).toString(), row->FailMessage());
    }
    // Nothing to trim, crop or mark: the edit commands say why instead of opening a dialog
    // that shows nothing.
    w.lvFiles().SelectRow(1);
    for (QAction* command : {w.Menus().Trim1, w.Menus().Crop1, w.Menus().WaterMark1}) {
        SCOPED_TRACE(command->text().toStdString());
        std::vector<QString> shown; // boxes by their text, other windows by their class
        TOnNextModal closer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown.push_back(box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        });
        closer.Repeat();
        command->trigger();
        EXPECT_TRUE(TWindowRig::RunLoopUntil([&] { return !shown.empty() && !MessageBoxShowing(); }, 10000));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("DVD Title 2\n\nTitle #2 is invalid: ") + why))
            << shown[0].toStdString();
    }
    // The second set's title is listed and ripped in full.
    EXPECT_TRUE(w.lvFiles().Row(2)->Checked());
    EXPECT_EQ(w.lvFiles().Row(2)->text(5), QStringLiteral("100%"));
    EXPECT_TRUE(w.lvFiles().Row(2)->FailMessage().isEmpty());
    ExpectWhole(rig.Out() / "DVD Title 3_(new).mp4", 2.0);

    // Asked for all the same: the start says it is invalid, and the row keeps the reason.
    w.lvFiles().Row(0)->SetChecked(true);
    w.lvFiles().Row(2)->SetChecked(false);
    {
        TBoxRecorder recorder;
        QTest::mouseClick(w.ToolBar().btnDVDStart, Qt::LeftButton);
        EXPECT_TRUE(rig.WaitBatch());
        EXPECT_TRUE(TWindowRig::RunLoopUntil([] { return !MessageBoxShowing(); }, 10000));
        boxes = recorder.Texts;
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], QStringLiteral("Title #1 is invalid"));
    EXPECT_TRUE(w.lvFiles().Row(0)->FailMessage().startsWith(QStringLiteral("Title #1 is invalid: ") + why))
        << w.lvFiles().Row(0)->FailMessage().toStdString();
    EXPECT_EQ(w.lvFiles().Row(0)->text(5), QStringLiteral("Unreadable"));
    // The row left out of this start still says why it cannot be read.
    EXPECT_TRUE(w.lvFiles().Row(1)->FailMessage().startsWith(QStringLiteral("Title #2 is invalid: ") + why))
        << w.lvFiles().Row(1)->FailMessage().toStdString();
    EXPECT_FALSE(fs::exists(rig.Out() / "DVD Title 1_(new).mp4"));
    EXPECT_EQ(Contents(disc / "VIDEO_TS" / "VTS_01_0.IFO"), garbage[0]);
    EXPECT_EQ(Contents(disc / "VIDEO_TS" / "VTS_01_0.BUP"), garbage[1]);
}

// 2000 bytes of garbage over the header of an IFO whose backup copy is whole: the window
// lists the titles, chapters and languages of the undamaged disc and rips them in full; the
// titles read from the backup copy say so, and so does the log. The damaged file stays.
class BadDiscGoodBackupWindowTest : public BadDiscWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadDiscGoodBackupWindowTest, ListsAndRipsAsTheUndamagedDisc)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    const fs::path ifo = disc / "VIDEO_TS" / (std::string(GetParam()) + ".IFO");
    std::string damaged = Contents(ifo);
    for (size_t i = 0; i < 2000; ++i)
        damaged[i] = static_cast<char>((i * 131 + 7) % 251);
    WriteBytes(ifo, damaged);
    const std::vector<QString> boxes = OpenAndRip(rig, disc);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    const std::vector<QStringList> rows = {
        {"DVD Title 1", "   0:00:03", "   0:00:03", "   720 x 576", "   MPEG-2", "100%"},
        {"DVD Title 2", "   0:00:02", "   0:00:02", "   720 x 576", "   MPEG-2", "100%"},
        {"DVD Title 3", "   0:00:02", "   0:00:02", "   352 x 288", "   MPEG-2", "100%"},
    };
    const bool titleTable = std::string(GetParam()) == "VIDEO_TS";
    ASSERT_EQ(w.lvFiles().RowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        vek::TFileRowItem* row = w.lvFiles().Row(r);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(row->text(c), rows[static_cast<size_t>(r)][c]) << c;
        EXPECT_TRUE(row->FailMessage().isEmpty()) << row->FailMessage().toStdString();
        const bool fromBackup = titleTable || r < 2;
        EXPECT_EQ(row->data(0, Qt::ToolTipRole).toString(),
                  fromBackup ? rows[static_cast<size_t>(r)][0] + QStringLiteral("\nread from the backup copy")
                             : rows[static_cast<size_t>(r)][0]);
    }
    // Chapters and languages as on the undamaged disc.
    w.lvFiles().SelectRow(0);
    vek::TDvdTitlePanel& panel = w.TitlePanel();
    ASSERT_EQ(panel.cmbAudioLanguage()->count(), 2);
    EXPECT_EQ(panel.cmbAudioLanguage()->itemText(0), QStringLiteral("192  English"));
    EXPECT_EQ(panel.cmbAudioLanguage()->itemText(1), QStringLiteral("193  German"));
    ASSERT_EQ(panel.cmbSubtitle()->count(), 2);
    EXPECT_EQ(panel.cmbSubtitle()->itemText(0), QStringLiteral("32  French"));
    EXPECT_EQ(panel.edtFrom()->text(), QStringLiteral("1"));
    EXPECT_EQ(panel.edtTo()->text(), QStringLiteral("3"));
    // The log names the damaged file and the copy read.
    const QString line = titleTable
                             ? QStringLiteral("VIDEO_TS.IFO is damaged: the title table was read from the backup copy "
                                              "VIDEO_TS.BUP (titles 1, 2, 3)")
                             : QStringLiteral("VTS_01_0.IFO is damaged: title set 1 was read from the backup copy "
                                              "VTS_01_0.BUP (titles 1, 2)");
    int said = 0;
    for (const vek::TLogLine& l : w.LogCollector().LinesAfter(0))
        said += l.Text.contains(line) && l.Level == vek::llWarning ? 1 : 0;
    EXPECT_EQ(said, 1);
    // Ripped in full, pictures and sound.
    ExpectWhole(rig.Out() / "DVD Title 1_(new).mp4", 3.0);
    ExpectWhole(rig.Out() / "DVD Title 2_(new).mp4", 2.0);
    ExpectWhole(rig.Out() / "DVD Title 3_(new).mp4", 2.0);
    EXPECT_EQ(Contents(ifo), damaged);
}

INSTANTIATE_TEST_SUITE_P(Ifo, BadDiscGoodBackupWindowTest, ::testing::Values("VTS_01_0", "VIDEO_TS"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3) == "VTS" ? "TitleSet" : "TitleTable"; });

// The first title set's picture file lost its second half: the rows are listed, title 1's
// rip says that the disc could not be read to its end and keeps what was ripped, and the
// second set's title rips in full.
TEST_F(BadDiscWindowTest, APictureFileCutShort)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    const fs::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    const std::string whole = Contents(vob);
    const std::string half = whole.substr(0, whole.size() / 2 / 2048 * 2048);
    WriteBytes(vob, half);
    const std::vector<QString> boxes = OpenAndRip(rig, disc);
    for (const QString& b : boxes)
        std::printf("[ note ] box: %s\n", b.toStdString().c_str());
    ASSERT_EQ(w.lvFiles().RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        std::printf("[ note ] row %d: %s %s\n", r, w.lvFiles().Row(r)->text(5).toStdString().c_str(),
                    w.lvFiles().Row(r)->FailMessage().toStdString().c_str());
    // Title 1 lies in the part cut off or across it: it says so and does not claim 100 %.
    const QString why = w.lvFiles().Row(0)->FailMessage();
    EXPECT_FALSE(why.isEmpty());
    EXPECT_NE(w.lvFiles().Row(0)->text(5), QStringLiteral("100%"));
    // What was ripped up to the cut stays.
    const TFullDecode partial = DecodeWholeFile(rig.Out() / "DVD Title 1_(new).mp4");
    EXPECT_EQ(partial.Error, "");
    EXPECT_GT(partial.VideoFrames, 0);
    EXPECT_LT(partial.VideoEnd, 3.0);
    EXPECT_EQ(w.lvFiles().Row(2)->text(5), QStringLiteral("100%"));
    EXPECT_TRUE(w.lvFiles().Row(2)->FailMessage().isEmpty());
    ExpectWhole(rig.Out() / "DVD Title 3_(new).mp4", 2.0);
    EXPECT_EQ(Contents(vob), half);
}

// The output folder is removed while the first of three files converts: every row whose file
// was lost says so (none claims 100 % for a file that is not there), and the batch ends.
TEST_F(BadInputWindowTest, AnOutputFolderThatDisappears)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    std::vector<fs::path> clips;
    for (const char* name : {"one.mpg", "two.mpg", "three.mpg"})
        clips.push_back(MakeClip(rig.Dir() / name, 1.0));
    Drop(rig, clips);
    ASSERT_EQ(w.lvFiles().RowCount(), 3);
    TBoxRecorder recorder;
    ASSERT_TRUE(rig.StartAndActAtFirstPicture([&] { fs::remove_all(rig.Out()); }));
    ASSERT_TRUE(rig.WaitBatch());
    for (const QString& b : recorder.Texts)
        std::printf("[ note ] box: %s\n", b.toStdString().c_str());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const fs::path output = w.Batch().OutputNames().at(static_cast<size_t>(r));
        std::printf("[ note ] row %d: %s %s\n", r, w.lvFiles().Row(r)->text(4).toStdString().c_str(),
                    w.lvFiles().Row(r)->FailMessage().toStdString().c_str());
        if (fs::exists(output)) {
            EXPECT_EQ(w.lvFiles().Row(r)->text(4), QStringLiteral("100%"));
            ExpectWhole(output, 1.0);
        } else {
            EXPECT_NE(w.lvFiles().Row(r)->text(4), QStringLiteral("100%"));
            EXPECT_FALSE(w.lvFiles().Row(r)->FailMessage().isEmpty());
        }
    }
    for (const fs::path& clip : clips)
        EXPECT_GT(fs::file_size(clip), 0u) << clip;
    EXPECT_TRUE(w.ToolBar().btnStart->isEnabled());
}

// A real full disk: a 640 kB memory file system as the output folder. The big file's task fails
// with the reason on its row and leaves no broken file; the small ones after it convert.
TEST_F(BadInputWindowTest, AFullDisk)
{
    TWindowRig rig;
    const fs::path small = rig.Dir() / "small";
    fs::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=640k") != 0)
        GTEST_SKIP() << "cannot mount a memory file system here: " << std::strerror(errno);
    struct TUnmount {
        fs::path Path;
        ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{small};
    rig.Settings().Set("OutPutDir", small.string());
    vek::TMainWindow& w = rig.Show();
    const fs::path big = MakeClip(rig.Dir() / "big.mpg", 10.0, 640, 480);
    const fs::path small1 = MakeClip(rig.Dir() / "small1.mpg", 1.0);
    const fs::path small2 = MakeClip(rig.Dir() / "small2.mpg", 1.0);
    // Something of the user's already in the folder.
    const std::string kept(50 * 1024, 'k');
    WriteBytes(small / "kept.bin", kept);
    Drop(rig, {big, small1, small2});
    ASSERT_EQ(w.lvFiles().RowCount(), 3);

    TBoxRecorder recorder;
    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    const QString why = w.lvFiles().Row(0)->FailMessage();
    std::printf("[ note ] the full disk's task says: %s\n", why.toStdString().c_str());
    EXPECT_TRUE(why.contains(QStringLiteral("No space left on device"))) << why.toStdString();
    EXPECT_NE(w.lvFiles().Row(0)->text(4), QStringLiteral("100%"));
    EXPECT_FALSE(fs::exists(small / "big_(new).mp4"));
    for (int r : {1, 2})
        EXPECT_EQ(w.lvFiles().Row(r)->text(4), QStringLiteral("100%")) << r;
    ExpectWhole(small / "small1_(new).mp4", 1.0);
    ExpectWhole(small / "small2_(new).mp4", 1.0);
    EXPECT_EQ(Contents(small / "kept.bin"), kept);
    EXPECT_GT(fs::file_size(big), 0u);
}

} // namespace
} // namespace vektest
