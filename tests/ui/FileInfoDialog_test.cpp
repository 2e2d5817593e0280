// The file information window on real files made here: the figures of the selected source,
// the probe's full description, and the cases that show nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/FileInformation.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/dialogs/TFileInfoDialog.h"
#include "components/AVProbe.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Fixture for the dialog tests. Each test gets its own temporary folder, a converter controller
// with the media library loaded, and a dialog bound to that controller. The dialog takes the
// controller by reference, so it is built after the controller and destroyed before it.
class FileInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object must exist before any widget or dispatcher is made.
        UiApp();
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::FFLogger().TriggerEventInMainThread = false;
        controller_ = std::make_unique<vek::TConverterController>();
        // If the library cannot be loaded, its error text is printed and the dialog is never
        // built; gtest then skips the test body because SetUp failed fatally.
        ASSERT_TRUE(controller_->LoadAVLib()) << controller_->LastErrMsg();
        dialog_ = std::make_unique<vek::TFileInfoDialog>(*controller_, nullptr);
    }
    void TearDown() override
    {
        // Runs in the reverse of SetUp's order: the dialog goes before the controller it refers
        // to. The logger switch and the global dispatcher are put back only after both are gone.
        dialog_.reset();
        controller_.reset();
        vek::FFLogger().TriggerEventInMainThread = true;
        vek::SetMainThreadDispatcher(nullptr);
    }

    // Shows the window for file and waits for the probe's answer.
    void ShowFor(const std::string& file)
    {
        // The spy is attached before the file is set and the window opened, so a signal sent from
        // inside open() is caught as well.
        QSignalSpy shown(dialog_.get(), &vek::TFileInfoDialog::informationShown);
        dialog_->SetSourceFile(file);
        dialog_->open();
        // The isEmpty check comes first because the answer may already have arrived during open();
        // only otherwise does it wait, up to 20 seconds, for the probe.
        ASSERT_TRUE(!shown.isEmpty() || shown.wait(20000));
    }

    // Reads the same file with a separate probe, so tests compare the dialog's memo with what the
    // probe reports directly rather than with the dialog's own work.
    std::string Description(const std::string& file)
    {
        vek::TAVProbe probe;
        EXPECT_TRUE(probe.LoadFile(file)) << probe.LastErrMsg();
        std::string text;
        probe.GetFormatInfo(text);
        return text;
    }

    QStringList Values() const
    {
        // The two labels come first, then the nine boxes in a fixed order: eleven texts in all,
        // the count the empty-case test compares against.
        QStringList values{dialog_->lblSourceName()->text(), dialog_->lblFileLength()->text()};
        for (QLineEdit* box : {dialog_->edtFormat(), dialog_->edtResloution(), dialog_->edtBitRate(),
                               dialog_->edtFrameRate(), dialog_->edtTotalFrame(), dialog_->edtAudioForamt(),
                               dialog_->edtAudioBitRate(), dialog_->edtSampleRate(), dialog_->edtChannel()})
            values << box->text();
        return values;
    }

    // Every fixture file a test writes goes below this folder, which lives as long as the fixture.
    TTempDir dir_{"vekfileinfo"};
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TConverterController> controller_;
    std::unique_ptr<vek::TFileInfoDialog> dialog_;
};

TEST_F(FileInfoDialogTest, ShowsTheFiguresAndTheProbesDescriptionOfARealClip)
{
    // A PAL-sized MPEG program stream with MPEG-2 video and MP2 sound, two seconds long.
    const fs::path clip = dir_ / "clip.mpg";
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Video.Width = 720;
    media.Video.Height = 576;
    media.Video.BitRate = 2000000;
    media.Audio.Codec = "mp2";
    media.Audio.SampleRate = 48000;
    media.Audio.BitRate = 192000;
    media.Duration = 2.0;
    WriteMediaFixture(clip, media);

    ShowFor(clip.string());
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("File Information"));
    EXPECT_EQ(dialog_->size(), vek::TFileInfoDialog::DialogSize());
    // A separate probe supplies the figures that depend on how the file was muxed: the duration
    // and the video bit rate.
    vek::TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(clip.string()));
    vek::TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    vek::TVideoStreamInfo video;
    probe.GetVideoStreamInfo(-1, video);

    EXPECT_EQ(dialog_->lblSourceName()->text(), QString::fromStdString(clip.string()));
    // The length is the probed duration passed through DurationText. For this clip it reads as
    // "2." plus a fraction that depends on the mux, followed by " Seconds".
    EXPECT_EQ(dialog_->lblFileLength()->text(), QString::fromStdString(vek::DurationText(file.Duration)));
    EXPECT_TRUE(dialog_->lblFileLength()->text().startsWith(QStringLiteral("2.")));
    EXPECT_TRUE(dialog_->lblFileLength()->text().endsWith(QStringLiteral(" Seconds")));
    // The caption beside the frame size.
    QString resolutionCaption;
    // The caption is found through its buddy, not its object name, so the test reads whichever
    // label belongs to the resolution box.
    for (QLabel* label : dialog_->findChildren<QLabel*>())
        if (label->buddy() == dialog_->edtResloution())
            resolutionCaption = label->text();
    EXPECT_EQ(resolutionCaption, QStringLiteral("Resolution:"));
    EXPECT_EQ(dialog_->edtFormat()->text(), QStringLiteral("mpeg"));
    EXPECT_EQ(dialog_->edtResloution()->text(), QStringLiteral("720x576"));
    // The program stream does not state the video's rate: no figure rather than 0.
    EXPECT_EQ(dialog_->edtBitRate()->text(), video.BitRate > 0 ? QString::number(video.BitRate) : QString());
    EXPECT_EQ(dialog_->edtFrameRate()->text(), QStringLiteral("25"));
    // 25 frames/s for 2 seconds gives 50 frames.
    EXPECT_EQ(dialog_->edtTotalFrame()->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog_->edtAudioForamt()->text(), QStringLiteral("mp2"));
    EXPECT_EQ(dialog_->edtAudioBitRate()->text(), QStringLiteral("192000"));
    EXPECT_EQ(dialog_->edtSampleRate()->text(), QStringLiteral("48000"));
    // The fixture sets no channel count; two is what the written file carries.
    EXPECT_EQ(dialog_->edtChannel()->text(), QStringLiteral("2"));
    const QString description = QString::fromStdString(Description(clip.string()));
    EXPECT_FALSE(description.isEmpty());
    // The memo holds the probe's format text unchanged, character for character.
    EXPECT_EQ(dialog_->mmoDescription()->toPlainText(), description);
    EXPECT_TRUE(description.contains(QStringLiteral("720x576")));
    EXPECT_TRUE(dialog_->edtFormat()->isReadOnly());
    // Setting VEK_SCREENSHOT_DIR keeps a picture of the filled window; the folder is made first if
    // needed.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        dialog_->grab().save(shots + QStringLiteral("/file-information.png"));
    }

    // The OK button closes the window with an accepted result.
    QTest::mouseClick(dialog_->btn1(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

// The NTSC rate 30000/1001 is about 29.97 and is shown with two decimals. Two seconds at that rate
// is 59.94 frames, shown as 60. Width and height are left unset, so the fixture's default 160x120
// frame is expected.
TEST_F(FileInfoDialogTest, AnNtscRateShowsAsTheRateItIsNotAsItsNumerator)
{
    const fs::path clip = dir_ / "ntsc.mp4";
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.FrameRate = {30000, 1001};
    media.Audio.Present = false;
    media.Duration = 2.0;
    WriteMediaFixture(clip, media);
    ShowFor(clip.string());
    EXPECT_EQ(dialog_->edtFrameRate()->text(), QStringLiteral("29.97"));
    EXPECT_EQ(dialog_->edtTotalFrame()->text(), QStringLiteral("60"));
    EXPECT_EQ(dialog_->edtResloution()->text(), QStringLiteral("160x120"));
    // MP4 states the video's bit rate.
    vek::TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(clip.string()));
    vek::TVideoStreamInfo video;
    probe.GetVideoStreamInfo(-1, video);
    // Asserted first because the comparison below only means something when the container reports
    // a rate.
    ASSERT_GT(video.BitRate, 0);
    EXPECT_EQ(dialog_->edtBitRate()->text(), QString::number(video.BitRate));
    // No audio stream: its boxes stay empty.
    EXPECT_EQ(dialog_->edtAudioForamt()->text(), QString());
    EXPECT_EQ(dialog_->edtSampleRate()->text(), QString());
    dialog_->accept();
}

TEST_F(FileInfoDialogTest, ALongNameIsCutAndItsLabelKeepsItsWidth)
{
    // A folder name of thirty 'f' characters makes the full path long enough to be cut.
    const fs::path folder = dir_ / std::string(30, 'f');
    fs::create_directories(folder);
    const fs::path clip = folder / "a_rather_long_name.mkv";
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Audio.Present = false;
    WriteMediaFixture(clip, media);
    ShowFor(clip.string());
    const std::string name = clip.string();
    // The expected text is built from the first 40 characters of the path; this makes sure the
    // path is long enough for the cut to apply at all.
    ASSERT_GE(name.size(), 46u);
    // The label keeps the path's first 40 characters, then "...", the extension and two spaces. A
    // 60-character path ending in .mkv therefore shows as its first 40 characters followed by
    // "...mkv  ".
    EXPECT_EQ(dialog_->lblSourceName()->text(), QString::fromStdString(name.substr(0, 40) + "...mkv  "));
    // The label's width stays at 270 pixels whatever text it holds.
    EXPECT_EQ(dialog_->lblSourceName()->width(), 270);
    dialog_->accept();
}

TEST_F(FileInfoDialogTest, AudioOnlyAnEmptySourceAndAnUnreadableFileShowNoFigures)
{
    // Three sources that must each leave all eleven figures empty: a WAV holding only PCM sound,
    // no file at all, and a text file with a video extension.
    const fs::path wav = dir_ / "tone.wav";
    TMediaFixture audio;
    audio.Container = "wav";
    audio.Video.Present = false;
    audio.Audio.Codec = "pcm_s16le";
    WriteMediaFixture(wav, audio);
    const fs::path broken = dir_ / "broken.avi";
    // Plain text in a file named .avi, which the probe cannot read as media.
    std::ofstream(broken) << "not a video at all";

    const QStringList nothing(11, QString());
    // For a file without video even the audio boxes stay empty, and so do the name and length
    // labels.
    ShowFor(wav.string());
    EXPECT_EQ(Values(), nothing);
    // The description still says what the file is.
    EXPECT_EQ(dialog_->mmoDescription()->toPlainText(), QString::fromStdString(Description(wav.string())));
    dialog_->accept();

    // The same dialog is shown again, so the figures from the previous file must be cleared, not
    // left standing.
    ShowFor("");
    EXPECT_EQ(Values(), nothing);
    EXPECT_TRUE(dialog_->mmoDescription()->toPlainText().isEmpty());
    dialog_->accept();

    // For the unreadable file the memo is not empty, but every figure is.
    ShowFor(broken.string());
    EXPECT_EQ(Values(), nothing);
    EXPECT_FALSE(dialog_->mmoDescription()->toPlainText().isEmpty()); // why it cannot be read
    dialog_->accept();
}

} // namespace
} // namespace vektest
