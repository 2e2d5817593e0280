// The bridge between the components and Qt: the main-thread dispatcher (calls from workers
// run on the main thread whether it sits in Qt's event loop or in a component's pump), the
// converter and player controllers (events as signals with copies, on the main thread), and
// the message boxes behind the core's question and warning.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/core/FrameSizeQuestion.h"
#include "app/core/OutputName.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TMessageBoxFrameSizeQuestion.h"
#include "app/ui/bridge/TMessageBoxWarning.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "components/player/WaitPumping.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

using vek::TQtMainThreadDispatcher;

// Each dispatcher test starts from a Qt application and a freshly installed dispatcher; TearDown
// sets the process-wide dispatcher back to null, so no later test reaches the one this fixture
// owned.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        // Install also makes this object the process-wide dispatcher:
        // OnTheMainThreadTheCallRunsAtOnce checks that MainThreadDispatcher() returns it.
        dispatcher_ = TQtMainThreadDispatcher::Install();
    }
    void TearDown() override { vek::SetMainThreadDispatcher(nullptr); }

    std::shared_ptr<TQtMainThreadDispatcher> dispatcher_;
};

// Four workers each make 25 calls, 100 in all. The loop ends when the hundredth call has run, or
// after the 3 s safety net.
TEST_F(DispatcherTest, WorkerCallsRunOnTheMainThreadFromQtsEventLoop)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    QEventLoop loop;
    std::vector<std::thread::id> ranOn;
    std::atomic<int> returned{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            for (int k = 0; k < 25; ++k) {
                dispatcher_->Invoke([&] {
                    // ranOn is a plain vector with no lock, so the test also depends on every call
                    // running on one thread, the main one.
                    ranOn.push_back(std::this_thread::get_id()); // main thread only: no lock
                    // With 4 × 25 calls, the call that brings the count to 100 is the last one,
                    // and it quits the loop.
                    if (ranOn.size() == 100)
                        loop.quit();
                });
            }
            // Counts workers that have got past their last Invoke; the test expects all 4 once the
            // pump has run.
            ++returned;
        });
    }
    // Only the safety net: a dispatcher that never wakes the loop leaves it here.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    // The count is taken before WaitPumping, which can still run leftover calls. The assert
    // therefore counts only calls that ran inside Qt's own loop.
    const size_t ranInLoop = ranOn.size();
    // Frees the workers when the loop never ran their calls.
    vek::WaitPumping([&] { return returned == 4; }, 10000);
    // The workers are joined before any ASSERT. An early return with joinable std::thread objects
    // would end the process.
    for (std::thread& w : workers)
        w.join();
    ASSERT_EQ(ranInLoop, 100u);
    for (const std::thread::id& id : ranOn)
        EXPECT_EQ(id, mainThread);
    EXPECT_EQ(returned, 4);
}

// Here the main thread never enters QEventLoop; only vek::WaitPumping drives the 20 calls.
TEST_F(DispatcherTest, WorkerCallsRunWhileTheMainThreadWaitsInAComponentsPump)
{
    // The main thread is not in Qt's event loop: it waits in the pump that the player and
    // the converter use. A blocking queued connection would never return here.
    std::atomic<bool> done{false};
    // A plain int is enough because each increment runs on the main thread.
    int calls = 0;
    std::thread worker([&] {
        for (int k = 0; k < 20; ++k)
            dispatcher_->Invoke([&] { ++calls; });
        done = true;
    });
    // WaitPumping returns false if `done` is still unset after 3000 ms; the result is checked
    // after the join.
    const bool finished = vek::WaitPumping([&] { return done.load(); }, 3000);
    // Called before join, so nothing the worker asked for is still held by the dispatcher when the
    // thread is joined.
    dispatcher_->ProcessPending();
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(calls, 20);
    // The wake-ups still posted for those calls find nothing left to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 20);
}

TEST_F(DispatcherTest, AnExceptionOfTheCallReachesTheWorkerThatAsked)
{
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            // The lambda throws on the main thread, in the pump. The test expects Invoke to
            // rethrow it here, in the worker.
            dispatcher_->Invoke([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    // The result is ignored; a timeout shows up as an empty `caught` in the expectation below.
    vek::WaitPumping([&] { return done.load(); }, 3000);
    dispatcher_->ProcessPending();
    worker.join();
    EXPECT_EQ(caught, "handler failed");
}

TEST_F(DispatcherTest, OnTheMainThreadTheCallRunsAtOnce)
{
    // The test body runs on the thread that called Install in SetUp, so it counts as the main
    // thread.
    EXPECT_TRUE(dispatcher_->IsMainThread());
    int calls = 0;
    // On the main thread Invoke runs the call before returning, so `calls` is 1 at once.
    dispatcher_->Invoke([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(&vek::MainThreadDispatcher(), dispatcher_.get());
    bool otherThread = true;
    // The temporary thread is joined at once; `otherThread` is written by it and read only after
    // the join.
    std::thread([&] { otherThread = !dispatcher_->IsMainThread(); }).join();
    EXPECT_TRUE(otherThread);
}

// ---- Converter controller -------------------------------------------------------------

class ConverterControllerTest : public DispatcherTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the dispatcher exists before the controller is
        // constructed.
        DispatcherTest::SetUp();
        // TriggerEventInMainThread is cleared only for this fixture; TearDown sets it back to
        // true.
        vek::FFLogger().TriggerEventInMainThread = false;
        controller_ = std::make_unique<vek::TConverterController>();
        // The component is used only after LoadAVLib succeeds; on failure the assert prints
        // LastErrMsg.
        ASSERT_TRUE(controller_->LoadAVLib()) << controller_->LastErrMsg();
        controller_->Component().Verbose = 0;
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of SetUp: the controller goes first, then the logger
        // flag, then the dispatcher.
        controller_.reset();
        vek::FFLogger().TriggerEventInMainThread = true;
        DispatcherTest::TearDown();
    }

    std::filesystem::path Clip()
    {
        // The clip is written once per fixture instance. Later calls, including the probe after
        // the run, reuse the same file in dir_.
        const std::filesystem::path path = dir_ / "clip.mpg";
        if (!std::filesystem::exists(path)) {
            TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = 1.0;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    // A task that re-encodes the clip at 96 x 72 with the frame hook on.
    void AddEncodeTask(const std::string& output)
    {
        vek::TOutputOptions options;
        // InitOutputOptions fills in the defaults first. Only codecs, frame size and hook are
        // overridden afterwards.
        vek::TConverterComponent::InitOutputOptions(options);
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        options.FrameSize = "96x72";
        options.CustomHook = true;
        vek::TConverterComponent& c = controller_->Component();
        // AddTask returns a negative index on failure. An ASSERT inside this void helper only
        // leaves the helper, not the test.
        const int task = c.AddTask(Clip().string());
        ASSERT_GE(task, 0) << c.LastErrMsg();
        ASSERT_TRUE(c.SetOutputFile(task, (dir_ / output).string(), &options)) << c.LastErrMsg();
    }

    // Runs the tasks on a worker thread while Qt's event loop runs; true when the final
    // terminate signal came.
    bool RunToTheEnd(QSignalSpy& terminated)
    {
        controller_->StartTask(1);
        QEventLoop loop;
        // terminated comes once per task and once more with TaskIndex -1 for the whole batch. Only
        // that last one ends the loop.
        QObject::connect(controller_.get(), &vek::TConverterController::terminated, &loop,
                         [&](const vek::TTerminateInfo& info) {
                             if (info.TaskIndex == -1)
                                 loop.quit();
                         });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // safety net only
        loop.exec();
        // True only if the last recorded signal is the batch's -1. A loop left by the 60 s timer
        // gives false.
        return !terminated.isEmpty() && terminated.last().at(0).value<vek::TTerminateInfo>().TaskIndex == -1;
    }

    TTempDir dir_{"vekbridge"};
    std::unique_ptr<vek::TConverterController> controller_;
};

TEST_F(ConverterControllerTest, EventsArriveAsSignalsWithCopiesOnTheMainThread)
{
    AddEncodeTask("out.avi");
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<vek::TProgressInfo> progress;
    std::vector<QImage> pictures;
    std::vector<bool> signalThreads;
    // The hook runs on the worker thread, so these counters are atomic; the test expects
    // hookedOnMain to stay 0.
    std::atomic<int> hooked{0};
    std::atomic<int> hookedOnMain{0};
    QObject::connect(controller_.get(), &vek::TConverterController::progress, [&](const vek::TProgressInfo& info) {
        progress.push_back(info);
        signalThreads.push_back(std::this_thread::get_id() == mainThread);
    });
    QObject::connect(controller_.get(), &vek::TConverterController::previewBitmap,
            [&](int task, const QImage& picture, int frameNumber, qint64) {
                EXPECT_EQ(task, 0);
                EXPECT_GE(frameNumber, 1);
                pictures.push_back(picture);
                signalThreads.push_back(std::this_thread::get_id() == mainThread);
            });
    controller_->SetCustomHook([&](vek::THookInfo& info) {
        ++hooked;
        if (std::this_thread::get_id() == mainThread)
            ++hookedOnMain;
        // Paint the top-left pixel white: the hook changes the frame before encoding.
        info.Bitmap->ScanLine(0)[0] = 255;
    });
    QSignalSpy terminated(controller_.get(), &vek::TConverterController::terminated);
    ASSERT_TRUE(RunToTheEnd(terminated));

    const TFixtureProbe source = ProbeMediaFixture(Clip(), true);
    ASSERT_NE(source.First("video"), nullptr);
    // The clip's video packet count serves as its frame count. The hook and the last progress must
    // both match it: one hook call per frame.
    const std::int64_t frames = source.First("video")->PacketCount;
    EXPECT_EQ(hooked, frames);
    EXPECT_EQ(hookedOnMain, 0);
    // Two signals: task 0 finished without error, then the batch's final TaskIndex -1.
    ASSERT_EQ(terminated.size(), 2);
    const auto first = terminated.at(0).at(0).value<vek::TTerminateInfo>();
    EXPECT_EQ(first.TaskIndex, 0);
    EXPECT_TRUE(first.Finished);
    EXPECT_FALSE(first.ErrorOccurred) << first.ErrorMessage;
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().TaskIndex, 0);
    EXPECT_EQ(progress.back().FileIndex, -1);
    EXPECT_EQ(progress.back().FrameNumber, frames);
    ASSERT_FALSE(pictures.empty());
    for (const QImage& picture : pictures) {
        EXPECT_EQ(picture.size(), QSize(96, 72));
        // Previews come at the output size, 96 × 72, as BGR888, not at the clip's own size.
        EXPECT_EQ(picture.format(), QImage::Format_BGR888);
    }
    for (bool onMain : signalThreads)
        EXPECT_TRUE(onMain);
}

TEST_F(ConverterControllerTest, DetachedHandlersPassOnlyPreviewPictures)
{
    AddEncodeTask("detached.avi");
    int progress = 0;
    int pictures = 0;
    std::atomic<int> hooked{0};
    QObject::connect(controller_.get(), &vek::TConverterController::progress, [&] { ++progress; });
    QObject::connect(controller_.get(), &vek::TConverterController::previewBitmap, [&] { ++pictures; });
    controller_->SetCustomHook([&](vek::THookInfo&) { ++hooked; });
    QSignalSpy terminated(controller_.get(), &vek::TConverterController::terminated);
    // Handlers are detached before the start. From then on only previewBitmap is still emitted;
    // progress, hook and terminated stay silent.
    controller_->DetachHandlers();
    controller_->StartTask(1);
    // No terminate signal comes: wait on the component's own count of ended tasks.
    const bool ended = vek::WaitPumping([&] { return controller_->Component().AllDone(); }, 60000);
    // Delivers preview signals still queued, so `pictures` is counted after they have arrived.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ended);
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(hooked, 0);
    EXPECT_TRUE(terminated.isEmpty());
    EXPECT_TRUE(std::filesystem::file_size(dir_ / "detached.avi") > 0);
}

// ---- Player controller ----------------------------------------------------------------

TEST_F(DispatcherTest, PlayerEventsArriveAsSignalsOnTheMainThread)
{
    TTempDir dir("vekbridgeplayer");
    const std::filesystem::path clip = dir / "clip.mkv";
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.Width = 176;
    media.Video.Height = 144;
    media.Audio.Codec = "mp2";
    media.Duration = 0.6;
    WriteMediaFixture(clip, media);

    // Cleared around the player's lifetime and set back only after Close at the end.
    vek::FFLogger().TriggerEventInMainThread = false;
    vek::TPlayerController player;
    ASSERT_TRUE(player.LoadAVLib()) << player.LastErrMsg();
    player.SetRequestedScreenSize(QSize(320, 200));
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<bool> onMain;
    QSignalSpy opened(&player, &vek::TPlayerController::fileOpened);
    QSignalSpy positions(&player, &vek::TPlayerController::positionChanged);
    QSignalSpy states(&player, &vek::TPlayerController::stateChanged);
    QEventLoop loop;
    auto note = [&] { onMain.push_back(std::this_thread::get_id() == mainThread); };
    QObject::connect(&player, &vek::TPlayerController::fileOpened, note);
    QObject::connect(&player, &vek::TPlayerController::positionChanged, note);
    QObject::connect(&player, &vek::TPlayerController::stateChanged, [&](int state) {
        note();
        if (state == vek::psEnd)
            loop.quit();
    });
    ASSERT_TRUE(player.Open(clip.string(), nullptr, false)) << player.LastErrMsg();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // safety net only
    loop.exec();
    EXPECT_EQ(player.ScreenSize(), QSize(320, 200));
    player.Close(true);
    vek::FFLogger().TriggerEventInMainThread = true;

    ASSERT_EQ(opened.size(), 1);
    // 0.6 s of media reported as 600000, in microseconds, allowed to be off by 50000.
    EXPECT_NEAR(opened.at(0).at(0).toLongLong(), 600000, 50000);
    EXPECT_EQ(opened.at(0).at(1).toInt(), 176);
    EXPECT_EQ(opened.at(0).at(2).toInt(), 144);
    EXPECT_FALSE(positions.isEmpty());
    // The end of the file, then the stop that Close reports.
    std::vector<int> seen;
    for (const QList<QVariant>& state : states)
        seen.push_back(state.at(0).toInt());
    ASSERT_GE(seen.size(), 2u);
    // Playing to the end gives psEnd, and Close(true) then reports psStop, so these are the last
    // two states.
    EXPECT_EQ(seen[seen.size() - 2], vek::psEnd);
    EXPECT_EQ(seen.back(), vek::psStop);
    for (bool main : onMain)
        EXPECT_TRUE(main);
}

// ---- Message boxes --------------------------------------------------------------------

TEST(MessageBoxesTest, TheFrameSizeQuestionAnswersWithTheButtonPressed)
{
    UiApp();
    struct TCase {
        QMessageBox::StandardButton Press;
        bool Expected;
    };
    // Yes must make UseDefaultFrameSize return true, No false; each case gets its own handler and
    // box.
    for (const TCase& c : {TCase{QMessageBox::Yes, true}, TCase{QMessageBox::No, false}}) {
        TBoxSeen seen;
        // TOnNextModal handles the next modal widget; Seen() counts how many it handled, which
        // must be one per question.
        TOnNextModal answer([&](QWidget* modal) {
            seen = Read(modal);
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(c.Press), Qt::LeftButton);
        });
        vek::TMessageBoxFrameSizeQuestion question;
        // UseDefaultFrameSize returns only after the handler has clicked a button on the modal
        // box.
        EXPECT_EQ(question.UseDefaultFrameSize(), c.Expected);
        EXPECT_EQ(answer.Seen(), 1);
        EXPECT_EQ(seen.Caption, QStringLiteral("Warning"));
        EXPECT_EQ(seen.Text, QStringLiteral("Error output Video Size.Use the default size 320x240?"));
        EXPECT_EQ(seen.Icon, QMessageBox::Question);
    }
}

TEST(MessageBoxesTest, TheOutputFolderWarningShowsCaptionAndTextAsGiven)
{
    UiApp();
    TBoxSeen seen;
    TOnNextModal close([&](QWidget* modal) {
        seen = Read(modal);
        // Return triggers the box's default button, which closes it so ShowWarning can return.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    vek::TMessageBoxWarning warning;
    // The text is built from a folder path that does not exist, and must reach the box unchanged.
    const std::string text = vek::OutputFolderWarningText("/no/such/place");
    warning.ShowWarning(vek::OutputFolderWarningCaption, text);
    EXPECT_EQ(close.Seen(), 1);
    EXPECT_EQ(seen.Caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.Text, QString::fromStdString(text));
    EXPECT_EQ(seen.Icon, QMessageBox::Warning);
}

} // namespace
} // namespace vektest
