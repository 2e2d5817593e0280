// Bad input through the main window: a file that is not media, a disc whose title set's
// tables are damaged, a disc whose picture file was cut short, an output folder that goes
// away during a batch and a full disk. Each says so on its row (or in its box), the rest of
// the batch goes on, and nothing that held data is deleted.
#include <gtest/gtest.h>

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

// The first title set's tables (VTS_01_0.IFO and its backup) are garbage: its titles cannot
// be listed or ripped, the second set's title rips, and the damaged files stay as they are.
TEST_F(BadDiscWindowTest, ATitleSetWithDamagedTables)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    std::vector<std::string> garbage;
    for (const char* f : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        const fs::path file = disc / "VIDEO_TS" / f;
        garbage.emplace_back(static_cast<size_t>(fs::file_size(file)), '\x5a');
        WriteBytes(file, garbage.back());
    }
    const std::vector<QString> boxes = OpenAndRip(rig, disc);
    for (const QString& b : boxes)
        std::printf("[ note ] box: %s\n", b.toStdString().c_str());
    for (int r = 0; r < w.lvFiles().RowCount(); ++r)
        std::printf("[ note ] row %d %s: %s %s\n", r, w.lvFiles().Row(r)->text(0).toStdString().c_str(),
                    w.lvFiles().Row(r)->text(5).toStdString().c_str(), w.lvFiles().Row(r)->FailMessage().toStdString().c_str());
    std::vector<QString> rows;
    for (int r = 0; r < w.lvFiles().RowCount(); ++r)
        rows.push_back(w.lvFiles().Row(r)->text(0));
    // The second set's title is listed and ripped in full.
    int third = -1;
    for (int r = 0; r < w.lvFiles().RowCount(); ++r)
        if (w.lvFiles().Row(r)->text(0) == QStringLiteral("DVD Title 3"))
            third = r;
    ASSERT_GE(third, 0);
    EXPECT_EQ(w.lvFiles().Row(third)->text(5), QStringLiteral("100%"));
    ExpectWhole(rig.Out() / "DVD Title 3_(new).mp4", 2.0);
    // The first set's titles: left out with a box that says why, or on their rows.
    for (int r = 0; r < w.lvFiles().RowCount(); ++r) {
        if (r == third)
            continue;
        SCOPED_TRACE(w.lvFiles().Row(r)->text(0).toStdString());
        EXPECT_NE(w.lvFiles().Row(r)->text(5), QStringLiteral("100%"));
        EXPECT_FALSE(w.lvFiles().Row(r)->FailMessage().isEmpty());
    }
    // A box for each title that cannot be listed.
    std::set<QString> said(boxes.begin(), boxes.end());
    for (int t = 1; t <= 2; ++t) {
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r == QStringLiteral("DVD Title %1").arg(t); });
        EXPECT_EQ(said.count(QStringLiteral("Title #%1 is invalid").arg(t)), listed ? 0u : 1u) << t;
    }
    EXPECT_EQ(boxes.size(), said.size());
    EXPECT_EQ(Contents(disc / "VIDEO_TS" / "VTS_01_0.IFO"), garbage[0]);
    EXPECT_EQ(Contents(disc / "VIDEO_TS" / "VTS_01_0.BUP"), garbage[1]);
}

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
