// The progress window on real conversions through the real converter controller: the
// figures and the bar follow the events, Pause holds the output still until Resume, Cancel
// stops the batch, the live picture shows the frame being converted, the end of the batch
// opens the output folder and asks for the power-off (a recording stand-in: nothing is
// ever switched off here), and the snapshot button writes the pictures the settings ask for.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/GlobalObject.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "components/player/WaitPumping.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/VideoPattern.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Stands in for the login manager: counts the requests.
class TRecordingPowerOff : public vek::TPowerOff {
public:
    void PowerOff() override { ++Calls; }
    int Calls = 0;
};

// The frame number that the fixture's code band carries, read from an RGB picture.
int FrameNumberOf(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> luma(static_cast<size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const double r = line[3 * x], g = line[3 * x + 1], b = line[3 * x + 2];
            luma[static_cast<size_t>(y) * rgb.width() + x] =
                static_cast<std::uint8_t>(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0 + 0.5);
        }
    }
    return DecodeFixtureFrameNumber(luma.data(), rgb.width(), rgb.width(), rgb.height());
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::FFLogger().TriggerEventInMainThread = false;
        global_.SetSettingsIniPath((dir_ / "settings.ini").string());
        vek::TAppSettings settings(global_.SettingsIniPath());
        settings.SetOutPutDir((dir_ / "out").string());
        settings.SetSnapOutPutDir((dir_ / "snaps").string());
        fs::create_directories(dir_ / "out");
        controller_ = std::make_unique<vek::TConverterController>();
        ASSERT_TRUE(controller_->LoadAVLib()) << controller_->LastErrMsg();
        controller_->Component().Verbose = 0;
        controller_->Component().SetProgressInterval(100);
        powerOff_ = std::make_shared<TRecordingPowerOff>();
        dialog_ = std::make_unique<vek::TProgressDialog>(*controller_, global_, powerOff_, nullptr);
        dialog_->SetFolderOpener([this](const QUrl& url) { opened_.push_back(url); });
    }
    void TearDown() override
    {
        dialog_.reset();
        controller_.reset();
        vek::FFLogger().TriggerEventInMainThread = true;
        vek::SetMainThreadDispatcher(nullptr);
    }

    // A 160 x 120 MPEG-2 clip of the given length, made once per length.
    fs::path Clip(double seconds)
    {
        const fs::path path = dir_ / ("clip" + std::to_string(static_cast<int>(seconds * 10)) + ".mpg");
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = seconds;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    // A task that converts the clip to MPEG-4 at its own size; returns the output's path.
    // hooked: every frame passes the controller's frame hook.
    fs::path AddTask(double seconds, const std::string& output, bool hooked = false)
    {
        vek::TOutputOptions options;
        vek::TConverterComponent::InitOutputOptions(options);
        options.CustomHook = hooked;
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        options.FrameSize = "160x120";
        vek::TConverterComponent& c = controller_->Component();
        const int task = c.AddTask(Clip(seconds).string());
        EXPECT_GE(task, 0) << c.LastErrMsg();
        const fs::path path = dir_ / "out" / output;
        EXPECT_TRUE(c.SetOutputFile(task, path.string(), &options)) << c.LastErrMsg();
        return path;
    }

    // Runs the event loop until the dialog has closed; false when it never did.
    bool WaitForClose()
    {
        if (!dialog_->isVisible())
            return true;
        QEventLoop loop;
        QObject::connect(dialog_.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit); // safety net only
        loop.exec();
        return !dialog_->isVisible();
    }

    // Opens the dialog (which starts the batch) and returns once the first picture has
    // come and Pause has been clicked from the event loop, as a user would.
    bool OpenAndPauseAtFirstPicture()
    {
        QEventLoop loop;
        bool clicked = false;
        auto connection = QObject::connect(controller_.get(), &vek::TConverterController::previewBitmap, &loop,
                                           [&] {
                                               QTimer::singleShot(0, &loop, [&] {
                                                   if (!clicked) {
                                                       clicked = true;
                                                       QTest::mouseClick(dialog_->btnPause(), Qt::LeftButton);
                                                       loop.quit();
                                                   }
                                               });
                                           });
        QObject::connect(dialog_.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        dialog_->open();
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // safety net only
        loop.exec();
        QObject::disconnect(connection);
        return clicked && dialog_->isVisible();
    }

    static void Spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    TTempDir dir_{"vekprogress"};
    vek::TGlobalObject global_;
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TConverterController> controller_;
    std::shared_ptr<TRecordingPowerOff> powerOff_;
    std::unique_ptr<vek::TProgressDialog> dialog_;
    std::vector<QUrl> opened_;
};

TEST_F(ProgressDialogTest, ShowsTheStatedControlsAndStartsCleared)
{
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(dialog_->btnPause()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(dialog_->btnResume()->text(), QStringLiteral("Resume"));
    EXPECT_EQ(dialog_->btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog_->ckShutDown()->text(), QStringLiteral("Shut down computer after conversion"));
    EXPECT_EQ(dialog_->ckOpen()->text(), QStringLiteral("Open the output folder after conversion"));
    EXPECT_EQ(dialog_->imgbtnSnap()->toolTip(), QStringLiteral("Save snapshot picture"));
    EXPECT_EQ(dialog_->Timer1()->interval(), 100);
    const char* captions[][2] = {{"lbl1", "Current Time:"}, {"lbl2", "Length:"}, {"lbl3", "File Size:"},
                                 {"lbl4", "Progress:"},     {"lbl5", "File:"},   {"lbl6", "Speed:"},
                                 {"lbl7", "Time Left:"}};
    for (const auto& [name, text] : captions) {
        auto* label = dialog_->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QLatin1String(text));
    }
    EXPECT_EQ(dialog_->imgPreview()->size(), QSize(372, 210));

    // An empty batch: the dialog shows cleared, ends at once and, with nothing converted,
    // neither opens the folder nor switches off.
    dialog_->ckShutDown()->setChecked(true);
    dialog_->ckOpen()->setChecked(false);
    dialog_->open();
    EXPECT_EQ(dialog_->size(), vek::TProgressDialog::DialogSize());
    // Everything fits the fixed size.
    EXPECT_LE(dialog_->layout()->minimumSize().height(), dialog_->height());
    EXPECT_LE(dialog_->layout()->minimumSize().width(), dialog_->width());
    EXPECT_EQ(dialog_->progbarBatch()->value(), 0);
    EXPECT_EQ(dialog_->lblSpeed()->text(), QString());
    EXPECT_EQ(dialog_->lblTimeLeft()->text(), QString());
    EXPECT_TRUE(dialog_->ckOpen()->isChecked());
    EXPECT_TRUE(dialog_->btnPause()->isEnabled());
    EXPECT_FALSE(dialog_->btnResume()->isEnabled());
    EXPECT_EQ(dialog_->progbarFile()->value(), 0);
    EXPECT_EQ(dialog_->progbarFile()->maximum(), 100);
    const QImage preview = dialog_->imgPreview()->grab().toImage();
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(166, 202, 240));
    EXPECT_EQ(preview.pixelColor(186, 105), QColor(166, 202, 240));
    ASSERT_TRUE(WaitForClose());
    EXPECT_FALSE(dialog_->BatchCompleted());
    EXPECT_EQ(powerOff_->Calls, 0);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ProgressDialogTest, FiguresAndBarFollowTheProgressEvents)
{
    AddTask(2.0, "figures1.avi", true);
    AddTask(3.0, "figures2.avi", true);
    // The frames take their time, so that each task reports more than its final figures.
    controller_->SetCustomHook([](vek::THookInfo&) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); });
    const QString longCaption = QStringLiteral("/home/user/videos/") + QString(40, QLatin1Char('x')) + QStringLiteral(".mpg");
    dialog_->SetItemCaptions({longCaption, QStringLiteral("DVD Title 2")});
    struct TSeen {
        vek::TProgressInfo Info;
        QString Time, Length, Size, Progress, Output;
        int Bar;
    };
    std::vector<TSeen> seen;
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    // Connected after the dialog: it sees what the dialog made of each event.
    QObject::connect(controller_.get(), &vek::TConverterController::progress, dialog_.get(),
                     [&](const vek::TProgressInfo& info) {
                         seen.push_back({info, dialog_->lblTime()->text(), dialog_->lblLength()->text(),
                                         dialog_->lblSize()->text(), dialog_->lblProgress()->text(),
                                         dialog_->lblOutput()->text(), dialog_->progbarFile()->value()});
                         if (!shots.isEmpty() && info.TaskIndex == 1 && info.FileIndex >= 0) {
                             dialog_->Timer1Timer();
                             QDir().mkpath(shots);
                             dialog_->grab().save(shots + QStringLiteral("/progress-dialog.png"));
                         }
                     });
    dialog_->open();
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog_->BatchCompleted());

    const QString shortened = QStringLiteral("/home/user/videos/") + QString(26, QLatin1Char('x')) + QStringLiteral("...mpg");
    int perTask[2] = {0, 0};
    int lastBar = 0;
    int lastTask = 0;
    for (const TSeen& s : seen) {
        const vek::TProgressInfo& i = s.Info;
        ASSERT_TRUE(i.TaskIndex == 0 || i.TaskIndex == 1);
        ASSERT_GT(i.TotalDuration, 0);
        ++perTask[i.TaskIndex];
        if (i.TaskIndex != lastTask)
            lastBar = 0; // the bar starts again with the next file
        lastTask = i.TaskIndex;
        const auto seconds = [](std::int64_t us) {
            return QString::number(us / 1000000) + (us / 1000000 == 1 ? QStringLiteral(" Second") : QStringLiteral(" Seconds"));
        };
        EXPECT_EQ(s.Time, seconds(i.CurrentDuration));
        EXPECT_EQ(s.Length, seconds(i.TotalDuration));
        EXPECT_EQ(s.Size, QString::number(i.CurrentSize / 1000) + QStringLiteral(" kb"));
        EXPECT_EQ(s.Progress, QStringLiteral("[%1/2]").arg(i.TaskIndex + 1));
        EXPECT_EQ(s.Output, i.TaskIndex == 0 ? shortened : QStringLiteral("DVD Title 2"));
        EXPECT_EQ(s.Bar, static_cast<int>(std::min<std::int64_t>(100, i.CurrentDuration * 100 / i.TotalDuration)));
        EXPECT_GE(s.Bar, lastBar);
        lastBar = s.Bar;
    }
    EXPECT_GE(perTask[0], 2);
    EXPECT_GE(perTask[1], 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().Length, QStringLiteral("3 Seconds"));
    EXPECT_GE(seen.back().Bar, 95);
    EXPECT_EQ(dialog_->progbarFile()->value(), 100); // the finished task
}

TEST_F(ProgressDialogTest, AnUnknownLengthLeavesTheBarAndShowsNoLength)
{
    // An empty batch keeps the dialog open until its final event has been delivered.
    dialog_->SetItemCaptions({QStringLiteral("live.ts")});
    dialog_->open();
    struct TCase {
        std::int64_t Total;
        int Bar;
        const char* Length;
    };
    const TCase cases[] = {{10000000, 50, "10 Seconds"}, {-1, 50, ""}, {0, 50, ""}, {4000000, 100, "4 Seconds"}};
    for (const TCase& c : cases) {
        vek::TProgressInfo info;
        info.TaskIndex = 0;
        info.CurrentDuration = 5000000;
        info.TotalDuration = c.Total;
        info.CurrentSize = 123456;
        emit controller_->progress(info);
        EXPECT_EQ(dialog_->progbarFile()->value(), c.Bar) << c.Total;
        EXPECT_EQ(dialog_->lblLength()->text(), QLatin1String(c.Length)) << c.Total;
        EXPECT_EQ(dialog_->lblTime()->text(), QStringLiteral("5 Seconds"));
        EXPECT_EQ(dialog_->lblSize()->text(), QStringLiteral("123 kb"));
        EXPECT_EQ(dialog_->lblOutput()->text(), QStringLiteral("live.ts"));
    }
    ASSERT_TRUE(WaitForClose());
}

// Several tasks at once: the figures, the bar and the picture follow the newest running task
// and never flip to an older one until the newer has ended. Each row: an event of a task (a
// progress at a percentage, a picture, or its end), then the file shown, the bar, whether
// the place says two run at once, and the picture's colour.
TEST_F(ProgressDialogTest, WithTasksAtOnceTheNewestRunningTaskIsShown)
{
    controller_->Component().SetTasksAtOnce(2);
    dialog_->SetItemCaptions({QStringLiteral("zero.mpg"), QStringLiteral("one.mpg"), QStringLiteral("two.mpg")});
    dialog_->open(); // an empty batch: its final event waits for the event loop
    enum TKind { Progress, Picture, Finished };
    struct TCase {
        TKind Kind;
        int Task;
        int Percent;
        const char* File;
        int Bar;
        bool AtOnce;
        QColor Shown;
    };
    const QColor none, red(Qt::red), blue(Qt::blue), green(Qt::green);
    const TCase cases[] = {
        {Progress, 0, 30, "zero.mpg", 30, false, none},
        {Picture, 0, 0, "zero.mpg", 30, false, red},
        {Progress, 1, 10, "one.mpg", 10, true, red},
        {Picture, 1, 0, "one.mpg", 10, true, blue},
        {Progress, 0, 40, "one.mpg", 10, true, blue}, // the older task: not shown
        {Picture, 0, 0, "one.mpg", 10, true, blue},
        {Finished, 1, 0, "one.mpg", 100, true, blue},
        {Progress, 0, 50, "zero.mpg", 50, false, blue}, // the newest still running
        {Progress, 2, 5, "two.mpg", 5, true, blue},
        {Picture, 2, 0, "two.mpg", 5, true, green},
        {Finished, 0, 0, "two.mpg", 5, true, green}, // another task's end leaves the bar
        {Progress, 2, 20, "two.mpg", 20, false, green},
        {Progress, 1, 90, "two.mpg", 20, false, green}, // a late event of an ended task
        {Finished, 2, 0, "two.mpg", 100, false, green},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE("event " + std::to_string(i));
        if (c.Kind == Progress) {
            vek::TProgressInfo info;
            info.TaskIndex = c.Task;
            info.TotalDuration = 10000000;
            info.CurrentDuration = info.TotalDuration * c.Percent / 100;
            emit controller_->progress(info);
        } else if (c.Kind == Picture) {
            QImage picture(32, 18, QImage::Format_RGB888);
            picture.fill(c.Task == 0 ? red : c.Task == 1 ? blue : green);
            emit controller_->previewBitmap(c.Task, picture, 1, 0);
        } else {
            emit controller_->terminated(vek::TTerminateInfo{c.Task, true, false, ""});
        }
        EXPECT_EQ(dialog_->lblOutput()->text(), QLatin1String(c.File));
        EXPECT_EQ(dialog_->progbarFile()->value(), c.Bar);
        EXPECT_EQ(dialog_->lblProgress()->text().endsWith(QStringLiteral(" (2 at once)")), c.AtOnce)
            << dialog_->lblProgress()->text().toStdString();
        if (c.Shown.isValid()) {
            ASSERT_FALSE(dialog_->PreviewFrame().isNull());
            EXPECT_EQ(dialog_->PreviewFrame().pixelColor(0, 0), c.Shown);
        } else {
            EXPECT_TRUE(dialog_->PreviewFrame().isNull());
        }
    }
    ASSERT_TRUE(WaitForClose());
    EXPECT_TRUE(dialog_->BatchCompleted());
}

TEST_F(ProgressDialogTest, TheFileLabelShortensLongCaptionsKeepingTheExtension)
{
    using vek::TProgressDialog;
    const QString fifty(50, QLatin1Char('a'));
    EXPECT_EQ(TProgressDialog::ShortCaption(fifty), fifty);
    EXPECT_EQ(TProgressDialog::ShortCaption(fifty + QStringLiteral(".vob")), QString(44, QLatin1Char('a')) + QStringLiteral("...vob"));
    EXPECT_EQ(TProgressDialog::ShortCaption(QStringLiteral("DVD Title 3")), QStringLiteral("DVD Title 3"));
}

TEST_F(ProgressDialogTest, PauseHoldsTheOutputUntilResumeAndThePreviewShowsTheFrame)
{
    const fs::path output = AddTask(8.0, "paused.avi");
    QSignalSpy pausedSignals(controller_.get(), &vek::TConverterController::pausedChanged);
    int progressEvents = 0;
    int pictures = 0;
    QImage lastPicture;
    QObject::connect(controller_.get(), &vek::TConverterController::progress, [&] { ++progressEvents; });
    QObject::connect(controller_.get(), &vek::TConverterController::previewBitmap,
                     [&](int, const QImage& picture) {
                         ++pictures;
                         lastPicture = picture;
                     });
    ASSERT_TRUE(OpenAndPauseAtFirstPicture());
    EXPECT_FALSE(dialog_->btnPause()->isEnabled());
    EXPECT_TRUE(dialog_->btnResume()->isEnabled());
    ASSERT_EQ(pausedSignals.size(), 1);
    EXPECT_TRUE(pausedSignals.at(0).at(0).toBool()); // the main window follows this too

    // Whatever was under way when the click came settles; then nothing moves.
    Spin(300);
    const auto heldSize = fs::file_size(output);
    const int heldEvents = progressEvents;
    const int heldPictures = pictures;
    Spin(600);
    EXPECT_EQ(fs::file_size(output), heldSize);
    EXPECT_EQ(progressEvents, heldEvents);
    EXPECT_EQ(pictures, heldPictures);
    EXPECT_TRUE(dialog_->isVisible());

    // The timer's paint: the latest frame, fitted into 372 x 210 with 46 pixels of the
    // background on both sides (160 x 120 fills the height).
    ASSERT_FALSE(lastPicture.isNull());
    EXPECT_EQ(dialog_->PreviewFrame().size(), QSize(160, 120));
    dialog_->Timer1Timer();
    const QImage shown = dialog_->imgPreview()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), QSize(372, 210));
    const QColor background(166, 202, 240);
    for (int y = 0; y < 210; y += 7) {
        for (int x : {0, 20, 45, 326, 350, 371})
            ASSERT_EQ(shown.pixelColor(x, y), background) << x << "," << y;
        for (int x : {48, 186, 323})
            ASSERT_NE(shown.pixelColor(x, y), background) << x << "," << y;
    }
    const int sourceFrame = FrameNumberOf(lastPicture);
    ASSERT_GE(sourceFrame, 0);
    EXPECT_EQ(FrameNumberOf(shown.copy(46, 0, 280, 210)), sourceFrame);
    // The picture, not a stretched one: the moving box where the frame has it.
    const TFixtureRect box = FixtureBoxRect(sourceFrame, 160, 120);
    const QPoint boxCentre(46 + (box.X + box.Width / 2) * 280 / 160, (box.Y + box.Height / 2) * 210 / 120);
    EXPECT_GT(qGray(shown.pixel(boxCentre)), 200) << boxCentre.x() << "," << boxCentre.y();

    // Resume from the other window: the dialog's buttons follow, the output grows again.
    controller_->Resume();
    EXPECT_TRUE(dialog_->btnPause()->isEnabled());
    EXPECT_FALSE(dialog_->btnResume()->isEnabled());
    ASSERT_TRUE(WaitForClose());
    EXPECT_GT(fs::file_size(output), heldSize);
    EXPECT_GT(progressEvents, heldEvents);
    EXPECT_TRUE(dialog_->BatchCompleted());
}

TEST_F(ProgressDialogTest, CancelStopsTheBatchAndRunsNoEndAction)
{
    AddTask(8.0, "cancel1.avi");
    AddTask(8.0, "cancel2.avi");
    dialog_->ckShutDown()->setChecked(true);
    std::vector<vek::TTerminateInfo> ends;
    QObject::connect(controller_.get(), &vek::TConverterController::terminated,
                     [&](const vek::TTerminateInfo& info) { ends.push_back(info); });
    ASSERT_TRUE(OpenAndPauseAtFirstPicture());
    // Cancel while paused: the close stops the batch and waits for it.
    QTest::mouseClick(dialog_->btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_FALSE(controller_->Component().Task(0).Running);
    EXPECT_FALSE(controller_->Component().Task(1).Running);
    EXPECT_FALSE(dialog_->Timer1()->isActive());

    // The ends of the stopped tasks come after the close and change nothing.
    ASSERT_TRUE(vek::WaitPumping([&] { return controller_->Idle(); }, 30000));
    QCoreApplication::processEvents();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_FALSE(ends[0].Finished);
    EXPECT_FALSE(ends[1].Finished);
    EXPECT_EQ(ends[2].TaskIndex, -1);
    EXPECT_FALSE(dialog_->BatchCompleted());
    EXPECT_EQ(powerOff_->Calls, 0);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(dialog_->ckShutDown()->isChecked());
}

TEST_F(ProgressDialogTest, AStopFromTheMainWindowEndsTheBatchWithoutEndActions)
{
    AddTask(8.0, "stopped1.avi");
    AddTask(8.0, "stopped2.avi");
    dialog_->ckShutDown()->setChecked(true);
    ASSERT_TRUE(OpenAndPauseAtFirstPicture());
    // The main window's Stop: the tasks end unfinished, the final event closes the dialog.
    controller_->Stop(true);
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog_->BatchCompleted());
    EXPECT_EQ(powerOff_->Calls, 0);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ProgressDialogTest, TheEndOfTheBatchOpensTheFolderAndAsksForThePowerOffOnce)
{
    struct TCase {
        bool ShutDown;
        bool Open;
        bool DesktopOpener; // through the desktop's own handler instead of the injected one
        int PowerOffs;
        int Opened;
    };
    const TCase cases[] = {
        {true, true, true, 1, 1},
        {true, false, false, 1, 0},
        {false, true, false, 0, 1},
        {false, false, false, 0, 0},
    };
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(round);
        controller_->ClearTasks();
        AddTask(1.0, "end" + std::to_string(round) + "a.avi");
        AddTask(1.0, "end" + std::to_string(round++) + "b.avi");
        powerOff_->Calls = 0;
        opened_.clear();
        TUrlRecorder desktop(QStringLiteral("file"));
        if (c.DesktopOpener)
            dialog_->SetFolderOpener([](const QUrl& url) { QDesktopServices::openUrl(url); });
        else
            dialog_->SetFolderOpener([this](const QUrl& url) { opened_.push_back(url); });
        int powerOffsBeforeTheEnd = -1;
        const auto watch = QObject::connect(controller_.get(), &vek::TConverterController::terminated, dialog_.get(),
                         [&](const vek::TTerminateInfo& info) {
                             if (info.TaskIndex == 1)
                                 powerOffsBeforeTheEnd = powerOff_->Calls;
                         });
        dialog_->ckShutDown()->setChecked(c.ShutDown);
        dialog_->open();
        dialog_->ckOpen()->setChecked(c.Open); // checked anew by every show
        ASSERT_TRUE(WaitForClose());
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog_->BatchCompleted());
        EXPECT_EQ(powerOffsBeforeTheEnd, 0); // not before the last task has ended
        EXPECT_EQ(powerOff_->Calls, c.PowerOffs);
        const std::vector<QUrl>& urls = c.DesktopOpener ? desktop.Urls() : opened_;
        ASSERT_EQ(static_cast<int>(urls.size()), c.Opened);
        if (c.Opened) {
            EXPECT_EQ(urls[0], QUrl::fromLocalFile(QString::fromStdString((dir_ / "out").string())));
        }
        QObject::disconnect(watch);
        // The shut-down box keeps its state to the next show.
        EXPECT_EQ(dialog_->ckShutDown()->isChecked(), c.ShutDown);
        ASSERT_TRUE(vek::WaitPumping([&] { return controller_->Idle(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(powerOff_->Calls, c.PowerOffs); // nothing more came after the close
    }
}

TEST_F(ProgressDialogTest, AConverterAlreadyWorkingIsReportedAndLeftRunning)
{
    AddTask(4.0, "other.avi", true);
    // Slow frames: the run is still going when the dialog closes.
    controller_->SetCustomHook([](vek::THookInfo&) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); });
    controller_->StartTask(1); // a run the dialog did not start
    TBoxSeen seen;
    TOnNextModal box([&](QWidget* modal) {
        seen = Read(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    std::vector<vek::TTerminateInfo> ends;
    QObject::connect(controller_.get(), &vek::TConverterController::terminated,
                     [&](const vek::TTerminateInfo& info) { ends.push_back(info); });
    dialog_->open();
    ASSERT_TRUE(WaitForClose());
    ASSERT_TRUE(vek::WaitPumping([&] { return box.Seen() == 1 && controller_->Idle(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("Cannot StartTask while working"))) << seen.Text.toStdString();
    // The other run was not stopped by the dialog's close.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].Finished);
    EXPECT_EQ(ends[1].TaskIndex, -1);
    EXPECT_EQ(powerOff_->Calls, 0);
}

TEST_F(ProgressDialogTest, WithoutAPowerOffTheShutDownBoxIsDisabled)
{
    vek::TProgressDialog dialog(*controller_, global_, nullptr, nullptr);
    EXPECT_FALSE(dialog.ckShutDown()->isEnabled());
    EXPECT_TRUE(dialog_->ckShutDown()->isEnabled());
}

TEST_F(ProgressDialogTest, TheSnapshotButtonWritesThePicturesTheSettingsAskForNumberedAndSaysWhere)
{
    AddTask(8.0, "snap.avi");
    ASSERT_TRUE(OpenAndPauseAtFirstPicture());
    dialog_->Timer1Timer();
    const fs::path snaps = dir_ / "snaps";
    QTest::mouseClick(dialog_->imgbtnSnap(), Qt::LeftButton);
    const QImage fullBmp(QString::fromStdString((snaps / "Snapshot_full_0001.bmp").string()));
    const QImage smallBmp(QString::fromStdString((snaps / "Snapshot_small_0001.bmp").string()));
    const QImage fullJpg(QString::fromStdString((snaps / "Snapshot_full_0001.jpg").string()));
    const QImage smallJpg(QString::fromStdString((snaps / "Snapshot_small_0001.jpg").string()));
    EXPECT_EQ(fullBmp.size(), QSize(160, 120));
    EXPECT_EQ(smallBmp.size(), QSize(372, 210));
    EXPECT_EQ(fullJpg.size(), QSize(160, 120));
    EXPECT_EQ(smallJpg.size(), QSize(372, 210));
    // The full picture is the frame itself; the small one the preview as shown.
    EXPECT_EQ(fullBmp.convertToFormat(QImage::Format_RGB888), dialog_->PreviewFrame().convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(smallBmp.convertToFormat(QImage::Format_RGB888),
              dialog_->imgPreview()->grab().toImage().convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(FrameNumberOf(fullJpg), FrameNumberOf(fullBmp));
    // The dialog says what was written: the first file by name, every file with its folder in
    // the tooltip.
    EXPECT_TRUE(dialog_->lblSnap()->text().startsWith(QStringLiteral("Saved: "))) << dialog_->lblSnap()->text().toStdString();
    EXPECT_TRUE(dialog_->lblSnap()->text().contains(QStringLiteral("Snapshot_full_0001.bmp")))
        << dialog_->lblSnap()->text().toStdString();
    EXPECT_TRUE(dialog_->lblSnap()->text().endsWith(QStringLiteral(" (+3)")));
    EXPECT_EQ(dialog_->lblSnap()->toolTip().split(QLatin1Char('\n')).size(), 4);
    EXPECT_TRUE(dialog_->lblSnap()->toolTip().contains(QString::fromStdString((snaps / "Snapshot_small_0001.jpg").string())));

    // Only the full bitmap, numbered after the first click's: nothing of the first is touched.
    const auto firstWritten = fs::last_write_time(snaps / "Snapshot_full_0001.bmp");
    vek::TAppSettings settings(global_.SettingsIniPath());
    settings.SetSnapSmallSize(0);
    settings.SetSnapJpg(0);
    QTest::mouseClick(dialog_->imgbtnSnap(), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(snaps / "Snapshot_full_0002.bmp"));
    EXPECT_FALSE(fs::exists(snaps / "Snapshot_small_0002.bmp"));
    EXPECT_FALSE(fs::exists(snaps / "Snapshot_full_0002.jpg"));
    EXPECT_FALSE(fs::exists(snaps / "Snapshot_small_0002.jpg"));
    EXPECT_EQ(fs::last_write_time(snaps / "Snapshot_full_0001.bmp"), firstWritten);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(snaps))
        ++files;
    EXPECT_EQ(files, 5);
    EXPECT_TRUE(dialog_->lblSnap()->text().contains(QStringLiteral("Snapshot_full_0002.bmp")));

    QTest::mouseClick(dialog_->btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
}

// The figures from the reports as the converter delivers them, on a clock the test turns
// (a second further after each report): the speed and the time left are the shown task's,
// measured between its first report and its latest, and the batch bar counts ended tasks
// whole and running ones by their share. Each row: a report (or an end) and what shows.
TEST_F(ProgressDialogTest, SpeedTimeLeftAndTheBatchBarFollowTheReports)
{
    // A batch of two whose worker is held at its first picture, before any report of its
    // own: the rows' reports are the only ones the dialog sees.
    AddTask(1.0, "figures_a.avi", true);
    AddTask(1.0, "figures_b.avi", true);
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool held = false;
    bool released = false;
    controller_->SetCustomHook([&](vek::THookInfo& info) {
        if (info.TaskIndex != 0 || info.FrameNumber != 1)
            return;
        std::unique_lock lock(gateLock);
        held = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return released; });
    });
    auto release = [&] {
        std::lock_guard lock(gateLock);
        released = true;
        gateChanged.notify_all();
    };
    std::int64_t now = 0;
    dialog_->SetClock([&] { return now; });
    dialog_->open();
    const bool reached = QTest::qWaitFor(
        [&] {
            std::lock_guard lock(gateLock);
            return held;
        },
        60000);
    if (!reached)
        release();
    ASSERT_TRUE(reached);
    QCoreApplication::processEvents();
    struct TCase {
        int Task;
        int Frame;            // -1: the task ends
        std::int64_t Current; // µs of 10 s
        const char* Speed;
        const char* Left;
        int Batch;
    };
    const TCase cases[] = {
        {0, 10, 1000000, "", "", 5},
        {0, 60, 3000000, "50.0 fps", "0:00:04", 15}, // 2 s of clip a second: 7 s left in 3.5 s
        {0, 110, 5000000, "50.0 fps", "0:00:03", 25},
        {0, -1, 0, "50.0 fps", "0:00:03", 50},
        {1, 5, 1000000, "", "", 55},
        {1, 30, 2000000, "25.0 fps", "0:00:08", 60},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        if (c.Frame < 0) {
            emit controller_->terminated(vek::TTerminateInfo{c.Task, true, false, ""});
        } else {
            vek::TProgressInfo info;
            info.TaskIndex = c.Task;
            info.FileIndex = 0;
            info.FrameNumber = c.Frame;
            info.CurrentDuration = c.Current;
            info.TotalDuration = 10000000;
            emit controller_->progress(info);
        }
        now += 1000000;
        EXPECT_EQ(dialog_->lblSpeed()->text(), QLatin1String(c.Speed));
        EXPECT_EQ(dialog_->lblTimeLeft()->text(), QLatin1String(c.Left));
        EXPECT_EQ(dialog_->progbarBatch()->value(), c.Batch);
        EXPECT_EQ(dialog_->progbarBatch()->text(), QStringLiteral("Batch: %1%").arg(c.Batch));
    }
    release();
    QTest::mouseClick(dialog_->btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
}

// A real batch of two held in its second task's 20th picture (the frame hook waits for the
// test): the first task counts whole, the second by what it reported; released, the bar
// ends full.
TEST_F(ProgressDialogTest, TheBatchBarAtAHeldPointOfARealBatch)
{
    AddTask(1.0, "held1.avi", true);
    AddTask(2.0, "held2.avi", true);
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool held = false;
    bool released = false;
    controller_->SetCustomHook([&](vek::THookInfo& info) {
        if (info.TaskIndex != 1 || info.FrameNumber != 20)
            return;
        std::unique_lock lock(gateLock);
        held = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return released; });
    });
    auto release = [&] {
        std::lock_guard lock(gateLock);
        released = true;
        gateChanged.notify_all();
    };
    std::int64_t lastOfSecond = 0;
    std::int64_t totalOfSecond = 0;
    QObject::connect(controller_.get(), &vek::TConverterController::progress, dialog_.get(),
                     [&](const vek::TProgressInfo& info) {
                         if (info.TaskIndex == 1) {
                             lastOfSecond = info.CurrentDuration;
                             totalOfSecond = info.TotalDuration;
                         }
                     });
    dialog_->open();
    const bool reached = QTest::qWaitFor(
        [&] {
            std::lock_guard lock(gateLock);
            return held;
        },
        60000);
    QCoreApplication::processEvents();
    const int atGate = dialog_->progbarBatch()->value();
    const QString placeAtGate = dialog_->lblProgress()->text();
    release();
    ASSERT_TRUE(reached) << "the second task never reached its 20th picture";
    const int expected = totalOfSecond > 0
                             ? static_cast<int>(std::floor((1.0 + static_cast<double>(lastOfSecond) / totalOfSecond) * 50.0))
                             : 50;
    EXPECT_EQ(atGate, expected);
    EXPECT_GE(atGate, 50);
    EXPECT_LT(atGate, 100);
    EXPECT_EQ(placeAtGate, totalOfSecond > 0 ? QStringLiteral("[2/2]") : QStringLiteral("[1/2]"));
    ASSERT_TRUE(WaitForClose());
    EXPECT_TRUE(dialog_->BatchCompleted());
    EXPECT_EQ(dialog_->progbarBatch()->value(), 100);
}

} // namespace
} // namespace vektest
