// The previewer window of a running conversion: the engine's Show on a worker thread makes
// and draws the window on the window thread; the caption is the picture's time; closing the
// window makes the next Show answer false and the conversion goes on without it; dragging
// the picture moves the window; the previewer's end frees its window. Without the window
// program's registration (the command line) no window appears.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/ui/bridge/BitmapImage.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/dialogs/TWindowPreviewer.h"
#include "app/ui/dialogs/TPreviewerWindow.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/VideoPictureSupport.h"

namespace vektest {
namespace {

std::vector<vek::TPreviewerWindow*> PreviewerWindows()
{
    std::vector<vek::TPreviewerWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<vek::TPreviewerWindow*>(widget))
            found.push_back(window);
    return found;
}

void FillBitmap(vek::TBitmap& bitmap, const QImage& picture)
{
    bitmap.SetSize(picture.width(), picture.height());
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), static_cast<size_t>(picture.width()) * 3);
}

class PreviewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::InstallWindowPreviewer();
    }
    void TearDown() override
    {
        vek::UninstallWindowPreviewer();
        vek::SetMainThreadDispatcher(nullptr);
    }

    // Runs fn on a worker thread while the window thread goes on with its events.
    void OnWorker(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
        worker.join();
        ASSERT_TRUE(finished);
    }

    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
};

TEST_F(PreviewerWindowTest, ShowOnAWorkerMakesAFloatingWindowWithThePictureAndItsTime)
{
    const QImage picture = FixtureRgb(7, 176, 144);
    vek::TBitmap bitmap;
    FillBitmap(bitmap, picture);
    std::unique_ptr<vek::TPreviewer> previewer;
    struct TCase {
        int Frame;
        std::int64_t Pts;
        const char* Caption;
    };
    const TCase cases[] = {{1, 1234567, "00:00:01.234"}, {2, 3723500000LL, "01:02:03.500"}, {3, 0, "00:00:00.000"}};
    for (const TCase& c : cases) {
        bool shown = false;
        OnWorker([&] {
            if (!previewer)
                previewer = vek::CreatePreviewer();
            shown = previewer->Show(bitmap, c.Frame, c.Pts);
        });
        EXPECT_TRUE(shown);
        const auto windows = PreviewerWindows();
        ASSERT_EQ(windows.size(), 1u);
        vek::TPreviewerWindow* window = windows.front();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.Caption));
        EXPECT_EQ(window->size(), QSize(176, 144));
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_EQ(MeanDifference(window->grab().toImage(), picture), 0.0);
    }
    // Centred on the screen when it first showed.
    vek::TPreviewerWindow* window = PreviewerWindows().front();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(window->geometry().center().x(), centre.x(), 2);
    EXPECT_NEAR(window->geometry().center().y(), centre.y(), 2);

    // The previewer's end, on the worker, frees the window on the window thread.
    QPointer<vek::TPreviewerWindow> watched(window);
    OnWorker([&] { previewer.reset(); });
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(PreviewerWindows().empty());
}

TEST_F(PreviewerWindowTest, ClosingTheWindowMakesTheNextShowAnswerFalse)
{
    vek::TBitmap bitmap;
    FillBitmap(bitmap, FixtureRgb(1, 96, 64));
    std::unique_ptr<vek::TPreviewer> previewer;
    bool shown = false;
    OnWorker([&] {
        previewer = vek::CreatePreviewer();
        shown = previewer->Show(bitmap, 1, 0);
    });
    ASSERT_TRUE(shown);
    ASSERT_EQ(PreviewerWindows().size(), 1u);
    PreviewerWindows().front()->close();
    for (int i = 0; i < 2; ++i) {
        OnWorker([&] { shown = previewer->Show(bitmap, 2 + i, 40000); });
        EXPECT_FALSE(shown);
    }
    OnWorker([&] { previewer.reset(); });
    EXPECT_TRUE(PreviewerWindows().empty());
}

TEST_F(PreviewerWindowTest, DraggingThePictureMovesTheWindow)
{
    vek::TBitmap bitmap;
    FillBitmap(bitmap, FixtureRgb(1, 120, 90));
    std::unique_ptr<vek::TPreviewer> previewer;
    OnWorker([&] {
        previewer = vek::CreatePreviewer();
        previewer->Show(bitmap, 1, 0);
    });
    ASSERT_EQ(PreviewerWindows().size(), 1u);
    vek::TPreviewerWindow* window = PreviewerWindows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint before = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(window, QPoint(50, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(50, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), before + QPoint(30, 20));
    OnWorker([&] { previewer.reset(); });
}

// A conversion with the converter's Preview set shows its pictures; closing the window
// stops the previewing, not the conversion.
TEST_F(PreviewerWindowTest, AConversionWithPreviewShowsItsPictures)
{
    TTempDir dir("vekpreviewer");
    const std::filesystem::path clip = dir / "clip.mkv";
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.Width = 176;
    media.Video.Height = 144;
    media.Video.BitRate = 2000000;
    media.Audio.Present = false;
    media.Duration = 3.0;
    WriteMediaFixture(clip, media);

    vek::FFLogger().TriggerEventInMainThread = false;
    vek::TConverterController controller;
    ASSERT_TRUE(controller.LoadAVLib()) << controller.LastErrMsg();
    vek::TConverterComponent& c = controller.Component();
    c.Verbose = 0;
    // The window, not the bitmap event that the progress dialog uses.
    c.SetPreviewBitmap(false);
    c.SetPreview(true);
    vek::TOutputOptions options;
    vek::TConverterComponent::InitOutputOptions(options);
    options.VideoCodec = "mpeg4";
    options.DisableAudio = true;
    options.CustomHook = true;
    const std::string output = (dir / "out.avi").string();
    const int task = c.AddTask(clip.string());
    ASSERT_GE(task, 0) << c.LastErrMsg();
    ASSERT_TRUE(c.SetOutputFile(task, output, &options)) << c.LastErrMsg();
    // Slow the run down so that the window is seen during it.
    std::atomic<int> hooked{0};
    controller.SetCustomHook([&](vek::THookInfo&) {
        ++hooked;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // The end comes on a notification thread: counted, not spied.
    std::atomic<int> terminated{0};
    QObject::connect(&controller, &vek::TConverterController::terminated, [&] { ++terminated; });
    controller.StartTask(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PreviewerWindows().empty(); }, 20000));
    vek::TPreviewerWindow* window = PreviewerWindows().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameNumberOf(window->Picture()) >= 0; }, 10000));
    EXPECT_EQ(window->Picture().size(), QSize(176, 144));
    const int n = FrameNumberOf(window->Picture());
    EXPECT_LT(MeanDifference(window->Picture(), FixtureRgb(n, 176, 144)), 8.0);
    QPointer<vek::TPreviewerWindow> watched(window);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminated > 0; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watched.isNull()); // freed by the worker's next picture
    EXPECT_TRUE(std::filesystem::file_size(output) > 0);
    controller.ClearTasks();
    vek::FFLogger().TriggerEventInMainThread = true;
}

TEST_F(PreviewerWindowTest, WithoutTheWindowProgramsRegistrationNoWindowAppears)
{
    vek::UninstallWindowPreviewer();
    vek::TBitmap bitmap;
    FillBitmap(bitmap, FixtureRgb(1, 64, 48));
    bool shown = true;
    OnWorker([&] { shown = vek::CreatePreviewer()->Show(bitmap, 1, 0); });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(PreviewerWindows().empty());
}

} // namespace
} // namespace vektest
