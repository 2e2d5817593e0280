// The video surface widget: pictures handed over from another thread appear where the player
// placed them, with black around; the last picture survives repaints and resizes keep its
// shape; a late window thread shows only the newest picture; Clear leaves black.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <thread>

#include "app/ui/widgets/TVideoSurface.h"
#include "app/ui/widgets/YuvToRgb.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/VideoPictureSupport.h"

namespace vektest {
namespace {

// A frame of the picture placed into an area of the given size, the aspect kept and centred,
// as the player's display places it.
vek::TDisplayFrame PlacedFrame(const TYuvPicture& picture, int areaWidth, int areaHeight)
{
    vek::TDisplayFrame frame;
    for (int i = 0; i < 3; ++i) {
        frame.Planes[i] = picture.Planes(i);
        frame.Pitches[i] = picture.Pitch(i);
    }
    frame.Width = picture.Width;
    frame.Height = picture.Height;
    frame.AreaWidth = areaWidth;
    frame.AreaHeight = areaHeight;
    const double aspect = static_cast<double>(picture.Width) / picture.Height;
    int h = areaHeight;
    int w = static_cast<int>(std::lrint(h * aspect)) & ~1;
    if (w > areaWidth) {
        w = areaWidth;
        h = static_cast<int>(std::lrint(w / aspect)) & ~1;
    }
    frame.Left = (areaWidth - w) / 2;
    frame.Top = (areaHeight - h) / 2;
    frame.DisplayWidth = w;
    frame.DisplayHeight = h;
    return frame;
}

// Presents on a thread of its own, as the player's play thread does.
void PresentFromAnotherThread(vek::TVideoSurface& surface, const vek::TDisplayFrame& frame)
{
    std::thread play([&] { surface.Present(frame); });
    play.join();
}

class VideoSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        surface_ = std::make_unique<vek::TVideoSurface>();
        surface_->resize(400, 200);
        surface_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(surface_.get()));
    }

    // What the widget shows now, at its size in widget coordinates (a grab at a device pixel
    // ratio above 1 has more pixels).
    QImage Grab()
    {
        const QImage device = surface_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (device.size() == surface_->size())
            return device;
        return device.scaled(surface_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A frame placed by the player for the area the widget reports (device pixels).
    vek::TDisplayFrame AreaFrame(const TYuvPicture& picture)
    {
        int w = 0;
        int h = 0;
        EXPECT_TRUE(surface_->GetSize(w, h));
        return PlacedFrame(picture, w, h);
    }
    // Where that frame shows in widget coordinates.
    QRect LogicalPlace(const vek::TDisplayFrame& frame)
    {
        const double r = surface_->devicePixelRatioF();
        return QRectF(frame.Left / r, frame.Top / r, frame.DisplayWidth / r, frame.DisplayHeight / r).toRect();
    }

    // The picture region of a grab against the reference drawn at that size.
    void ExpectPictureAt(const QImage& grabbed, const QRect& where, const QImage& reference, int frameNumber)
    {
        const QImage region = grabbed.copy(where);
        const QImage expected = reference.scaled(where.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(region, expected), 6.0) << "picture at " << where.x() << "," << where.y();
        EXPECT_EQ(FrameNumberOf(region), frameNumber);
    }

    std::unique_ptr<vek::TVideoSurface> surface_;
};

TEST(YuvToRgbTest, StudioRangeColoursBecomeTheirRgb)
{
    struct TCase {
        int Y, U, V;
        QRgb Expected;
    };
    const TCase cases[] = {
        {16, 128, 128, qRgb(0, 0, 0)},     {235, 128, 128, qRgb(255, 255, 255)}, {126, 128, 128, qRgb(128, 128, 128)},
        {81, 90, 240, qRgb(255, 0, 0)},    {145, 54, 34, qRgb(0, 255, 0)},       {41, 240, 110, qRgb(0, 0, 255)},
        {210, 16, 146, qRgb(255, 255, 0)}, {0, 128, 128, qRgb(0, 0, 0)},         {255, 128, 128, qRgb(255, 255, 255)},
    };
    for (const TCase& c : cases) {
        // A 2 x 2 picture of one colour: one chroma sample.
        const std::uint8_t y[4] = {static_cast<std::uint8_t>(c.Y), static_cast<std::uint8_t>(c.Y),
                                   static_cast<std::uint8_t>(c.Y), static_cast<std::uint8_t>(c.Y)};
        const std::uint8_t u = static_cast<std::uint8_t>(c.U);
        const std::uint8_t v = static_cast<std::uint8_t>(c.V);
        const std::uint8_t* planes[3] = {y, &u, &v};
        const int pitches[3] = {2, 0, 0};
        QImage out(2, 2, QImage::Format_RGB32);
        vek::Yuv420ToRgb32(planes, pitches, 2, 2, out.bits(), static_cast<int>(out.bytesPerLine()));
        for (int py = 0; py < 2; ++py) {
            for (int px = 0; px < 2; ++px) {
                const QRgb got = out.pixel(px, py);
                EXPECT_NEAR(qRed(got), qRed(c.Expected), 2) << c.Y << "," << c.U << "," << c.V;
                EXPECT_NEAR(qGreen(got), qGreen(c.Expected), 2) << c.Y << "," << c.U << "," << c.V;
                EXPECT_NEAR(qBlue(got), qBlue(c.Expected), 2) << c.Y << "," << c.U << "," << c.V;
            }
        }
    }
}

TEST_F(VideoSurfaceTest, GetSizeIsTheWidgetInDevicePixels)
{
    int w = 0;
    int h = 0;
    ASSERT_TRUE(surface_->GetSize(w, h));
    const double ratio = surface_->devicePixelRatioF();
    EXPECT_EQ(w, static_cast<int>(std::lround(400 * ratio)));
    EXPECT_EQ(h, static_cast<int>(std::lround(200 * ratio)));
    surface_->resize(300, 250);
    QCoreApplication::processEvents();
    ASSERT_TRUE(surface_->GetSize(w, h));
    EXPECT_EQ(w, static_cast<int>(std::lround(300 * ratio)));
    EXPECT_EQ(h, static_cast<int>(std::lround(250 * ratio)));
}

TEST_F(VideoSurfaceTest, APictureFromThePlayThreadIsShownWhereThePlayerPlacedIt)
{
    const TYuvPicture picture = FixtureYuv(37, 160, 120);
    const vek::TDisplayFrame frame = AreaFrame(picture);
    PresentFromAnotherThread(*surface_, frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface_->PicturesShown() == 1; }));
    const QRect place = LogicalPlace(frame);
    const QRect shown = surface_->PictureRect();
    EXPECT_NEAR(shown.x(), place.x(), 1);
    EXPECT_NEAR(shown.y(), place.y(), 1);
    EXPECT_NEAR(shown.width(), place.width(), 1);
    EXPECT_NEAR(shown.height(), place.height(), 1);
    const QImage grabbed = Grab();
    ExpectPictureAt(grabbed, place, ToRgb(picture), 37);
    // Black bars left and right of a 4:3 picture in a 2:1 widget.
    EXPECT_EQ(Brightest(grabbed, QRect(0, 0, place.left() - 1, 200)), 0);
    EXPECT_EQ(Brightest(grabbed, QRect(place.right() + 2, 0, 400 - place.right() - 2, 200)), 0);
}

TEST_F(VideoSurfaceTest, RepaintsKeepTheLastPictureUntilCleared)
{
    const TYuvPicture picture = FixtureYuv(5, 160, 120);
    const vek::TDisplayFrame frame = AreaFrame(picture);
    PresentFromAnotherThread(*surface_, frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface_->HasPicture(); }));
    const QImage first = Grab();
    for (int i = 0; i < 3; ++i) {
        surface_->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(MeanDifference(Grab(), first), 0.0);
    surface_->Clear();
    EXPECT_FALSE(surface_->HasPicture());
    EXPECT_EQ(Brightest(Grab(), surface_->rect()), 0);
}

TEST_F(VideoSurfaceTest, AResizeKeepsThePicturesShapeBeforeTheNextPicture)
{
    const TYuvPicture picture = FixtureYuv(12, 160, 120);
    PresentFromAnotherThread(*surface_, AreaFrame(picture));
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface_->HasPicture(); }));
    struct TCase {
        QSize Widget;
        QRect Expected; // 4:3 fitted and centred
    };
    const TCase cases[] = {
        {QSize(200, 400), QRect(0, 125, 200, 150)},
        {QSize(600, 300), QRect(100, 0, 400, 300)},
        {QSize(320, 240), QRect(0, 0, 320, 240)},
    };
    for (const TCase& c : cases) {
        surface_->resize(c.Widget);
        QCoreApplication::processEvents();
        const QRect shown = surface_->PictureRect();
        EXPECT_NEAR(shown.x(), c.Expected.x(), 1) << c.Widget.width() << "x" << c.Widget.height();
        EXPECT_NEAR(shown.y(), c.Expected.y(), 1) << c.Widget.width() << "x" << c.Widget.height();
        EXPECT_NEAR(shown.width(), c.Expected.width(), 2) << c.Widget.width() << "x" << c.Widget.height();
        EXPECT_NEAR(shown.height(), c.Expected.height(), 2) << c.Widget.width() << "x" << c.Widget.height();
        const QImage grabbed = Grab();
        ExpectPictureAt(grabbed, shown, ToRgb(picture), 12);
        if (shown.top() > 2) {
            EXPECT_EQ(Brightest(grabbed, QRect(0, 0, c.Widget.width(), shown.top() - 1)), 0);
        }
        if (shown.left() > 2) {
            EXPECT_EQ(Brightest(grabbed, QRect(0, 0, shown.left() - 1, c.Widget.height())), 0);
        }
    }
}

TEST_F(VideoSurfaceTest, AWindowThreadThatFallsBehindShowsOnlyTheNewestPicture)
{
    std::vector<TYuvPicture> pictures;
    std::vector<vek::TDisplayFrame> frames;
    for (int n = 100; n < 106; ++n)
        pictures.push_back(FixtureYuv(n, 160, 120));
    for (const TYuvPicture& picture : pictures)
        frames.push_back(AreaFrame(picture));
    std::thread play([&] {
        for (const vek::TDisplayFrame& frame : frames)
            surface_->Present(frame);
    });
    play.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface_->HasPicture(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(surface_->PicturesShown(), 1);
    EXPECT_EQ(FrameNumberOf(surface_->Picture()), 105);
}

TEST_F(VideoSurfaceTest, APictureOnItsWayWhenClearedIsNotShown)
{
    const TYuvPicture picture = FixtureYuv(3, 160, 120);
    PresentFromAnotherThread(*surface_, AreaFrame(picture));
    surface_->Clear(); // the queued hand-over has not run yet
    QCoreApplication::processEvents();
    EXPECT_FALSE(surface_->HasPicture());
    EXPECT_EQ(Brightest(Grab(), surface_->rect()), 0);
}

// The same cases at twice the scale: the area is reported in device pixels and the picture
// still lands where the player placed it (a run of this program with QT_SCALE_FACTOR=2).
TEST(VideoSurfaceHighDpiTest, TheSurfaceCasesHoldAtTwiceTheScale)
{
    if (qEnvironmentVariableIsSet("VEK_HIGH_DPI_RUN"))
        GTEST_SKIP() << "already the high-DPI run";
    UiApp();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEK_HIGH_DPI_RUN"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=VideoSurfaceTest.*:VideoSurfaceScaleTest.*")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 7 tests"))) << output.toStdString();
}

// Inside the high-DPI run: the widget does run at ratio 2 there.
TEST(VideoSurfaceScaleTest, TheDevicePixelRatioIsTheOneAskedFor)
{
    UiApp();
    vek::TVideoSurface surface;
    surface.resize(100, 50);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    const double expected = qEnvironmentVariableIsSet("VEK_HIGH_DPI_RUN") ? 2.0 : surface.devicePixelRatioF();
    EXPECT_EQ(surface.devicePixelRatioF(), expected);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(surface.GetSize(w, h));
    EXPECT_EQ(w, static_cast<int>(100 * expected));
    EXPECT_EQ(h, static_cast<int>(50 * expected));
}

} // namespace
} // namespace vektest
