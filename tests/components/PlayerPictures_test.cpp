// What the player puts on the display surface: the picture's place in the area (aspect
// ratio, resizing), the waveform of files without video, snapshots of the picture on
// screen, and the hook that draws on pictures before they are shown.
#include <ostream>
#include <stdexcept>

#include "tests/components/PlayerTestSupport.h"

namespace vektest {
namespace {

using vek::TVADareva;

// Tests on one player drawing on a 320 x 240 memory surface, with a recorder of its reports.
class PlayerPicturesTest : public PlayerTest {
protected:
    // Opens the clip paused and waits until its first picture is on the surface.
    void OpenPaused(const std::filesystem::path& clip)
    {
        // Set before Open as in every test here; the recorder's handlers lock, so they take
        // reports from any thread.
        player_.TriggerEventInMainThread = false;
        recorder_.Attach(player_);
        // Opened with true and then waited on for a pause report; a failure shows the player's
        // error text.
        ASSERT_TRUE(player_.Open(clip.string(), &surface_, true)) << player_.LastErrMsg();
        // Both a picture and a pause report are needed: the picture alone does not show the paused
        // state was reached.
        ASSERT_TRUE(WaitUntil([&] { return surface_.Count() > 0 && recorder_.CountOf(vek::psPause) > 0; }, 3000));
        // Gives the player 100 ms more before the test acts.
        Play(100);
    }
    // Does what may present a picture and waits for it.
    TMemoryDisplaySurface::TShot ShotAfter(const std::function<void()>& action)
    {
        // Count is read before the action so that only a later presentation counts.
        const int count = surface_.Count();
        action();
        // A missed presentation fails the test but still returns the last shot.
        EXPECT_TRUE(WaitUntil([&] { return surface_.Count() > count; }, 3000)) << "nothing presented";
        return surface_.Last();
    }

    // Declared before the player: they must outlive its playback.
    TMemoryDisplaySurface surface_{320, 240};
    TPlayerRecorder recorder_;
    // Constructed last and destroyed first, so it stops before the surface and recorder go.
    TVADareva player_;
};

struct TLayoutCase {
    const char* Name;
    double AspectRatio;
    int Left, Top, Width, Height; // in a 320 x 240 area, for a 160 x 120 picture
};

// Names the case in test listings.
void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

// A 160 x 120 picture is 4:3: at its own shape it fills 320 x 240; 16:9 gives 320 x 180 at top
// (240 - 180) / 2 = 30; 1:1 gives 240 x 240 at left 40; -1 stretches it over the area.
const TLayoutCase LayoutCases[] = {
    {"OwnShape", 0.0, 0, 0, 320, 240},
    {"Wide", 16.0 / 9.0, 0, 30, 320, 180},
    {"Square", 1.0, 40, 0, 240, 240},
    {"Stretched", -1.0, 0, 0, 320, 240},
};

// Each case starts from the paused clip, so the aspect change alone causes the checked
// presentation.
class PlayerLayoutTest : public PlayerPicturesTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(PlayerLayoutTest, PlacesThePictureByTheAspectRatioAtOnce)
{
    const TLayoutCase& c = GetParam();
    OpenPaused(Clip("pictures.mp4", AudioVideo(2.0)));
    // While paused, changing the ratio must itself present the picture again with the new layout.
    const auto shot = ShotAfter([&] { player_.SetAspectRatio(c.AspectRatio); });
    EXPECT_EQ(shot.Geometry.AreaWidth, 320);
    EXPECT_EQ(shot.Geometry.AreaHeight, 240);
    EXPECT_EQ(shot.Geometry.Left, c.Left);
    EXPECT_EQ(shot.Geometry.Top, c.Top);
    EXPECT_EQ(shot.Geometry.DisplayWidth, c.Width);
    EXPECT_EQ(shot.Geometry.DisplayHeight, c.Height);
    // Width and Height stay the picture's own size; only the display rectangle changes.
    EXPECT_EQ(shot.Geometry.Width, 160);
    EXPECT_EQ(shot.Geometry.Height, 120);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PlayerLayoutTest, ::testing::ValuesIn(LayoutCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlayerPicturesTest, FollowsTheSurfaceSize)
{
    OpenPaused(Clip("pictures.mp4", AudioVideo(2.0)));
    // Paused: the host window says that it was resized, and the picture is laid out again.
    auto shot = ShotAfter([&] {
        // The surface is resized first so the relayout reads 640 x 360 from it.
        surface_.SetSize(640, 360);
        player_.ScreenResized(640, 360);
    });
    EXPECT_EQ(shot.Geometry.AreaWidth, 640);
    EXPECT_EQ(shot.Geometry.AreaHeight, 360);
    // 4:3 in 640 x 360 is bound by height: 360 * 4 / 3 = 480 wide, left (640 - 480) / 2 = 80.
    EXPECT_EQ(shot.Geometry.DisplayWidth, 480);
    EXPECT_EQ(shot.Geometry.Left, 80);
    EXPECT_EQ(player_.ScreenWidth(), 640);
    EXPECT_EQ(player_.ScreenHeight(), 360);
    // A paint request redraws the paused picture.
    const int frame = surface_.LastFrameNumber();
    shot = ShotAfter([&] { player_.ScreenExposed(); });
    EXPECT_EQ(surface_.LastFrameNumber(), frame);
    // Playing: the next picture takes the new size by itself.
    player_.Resume();
    // No ScreenResized call here. 200 x 300 is bound by width: 200 * 3 / 4 = 150 high, top (300 -
    // 150) / 2 = 75.
    surface_.SetSize(200, 300);
    ASSERT_TRUE(WaitUntil([&] { return surface_.Last().Geometry.AreaWidth == 200; }, 3000));
    shot = surface_.Last();
    EXPECT_EQ(shot.Geometry.AreaHeight, 300);
    EXPECT_EQ(shot.Geometry.DisplayWidth, 200);
    EXPECT_EQ(shot.Geometry.DisplayHeight, 150);
    EXPECT_EQ(shot.Geometry.Top, 75);
}

TEST_F(PlayerPicturesTest, DrawsTheWaveformOfAudioOnlyFiles)
{
    // An audio-only stereo WAV at 44100 Hz, written as tone.wav.
    TMediaFixture wav = AudioOnly(2.0, "wav");
    wav.Audio.SampleRate = 44100;
    wav.Audio.Channels = 2;
    player_.TriggerEventInMainThread = false;
    // Opened with false, so the sound starts without a pause.
    ASSERT_TRUE(player_.Open(Clip("tone.wav", wav).string(), &surface_, false)) << player_.LastErrMsg();
    // A trace drawn once half a second of sound has played.
    ASSERT_TRUE(WaitUntil([&] { return player_.CurrentPosition() > 500000; }, 5000));
    // The empty action only waits for the next trace after the wait above.
    const auto shot = ShotAfter([] {});
    // Closed before the checks; the shot is already a copy.
    player_.Close(true);
    // Without video the trace is drawn at the full surface size.
    ASSERT_EQ(shot.Geometry.Width, 320);
    ASSERT_EQ(shot.Geometry.Height, 240);
    // Two bands of 120 rows; a half-scale tone reaches 120 * 9 / 20 / 2 = 27 rows from the
    // centre line of its band.
    auto white = [&](int x, int y) { return shot.Y[static_cast<size_t>(y) * 320 + x] > 200; };
    auto whiteInRows = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < 320; ++x) {
                n += white(x, y);
            }
        }
        return n;
    };
    // Row 120 must be white in every column.
    for (int x = 0; x < 320; ++x) {
        ASSERT_TRUE(white(x, 120)) << "the line between the bands, column " << x;
    }
    for (int band = 0; band < 2; ++band) {
        // Centres at 60 and 180; starting at band * 120 + 1 skips the separator at row 120.
        const int centre = band * 120 + 60;
        SCOPED_TRACE(testing::Message() << "band " << band);
        // Beyond 27 rows plus one row of slack on each side of the centre nothing is drawn.
        EXPECT_EQ(whiteInRows(band * 120 + 1, centre - 28), 0);
        EXPECT_EQ(whiteInRows(centre + 28, band * 120 + 120), 0);
        // More than one full row of white pixels within 27 rows on each side of the centre.
        EXPECT_GT(whiteInRows(centre - 27, centre), 320);
        EXPECT_GT(whiteInRows(centre, centre + 27), 320);
        EXPECT_GT(whiteInRows(centre - 27, centre - 20), 0) << "the peaks are drawn";
    }
    std::int64_t pts = 0;
    // With no video there is no frame to hand out: an empty bitmap and pts -1.
    EXPECT_EQ(player_.CurrentFrame(pts).Width(), 0);
    EXPECT_EQ(pts, -1);
}

TEST_F(PlayerPicturesTest, WithoutVideoTheSoundIsShown)
{
    player_.TriggerEventInMainThread = false;
    // With DisableVideo set before Open the video stream is not played and the waveform takes its
    // place.
    player_.DisableVideo = true;
    ASSERT_TRUE(player_.Open(Clip("pictures.mp4", AudioVideo(2.0)).string(), &surface_, false));
    const auto playback = player_.Playback();
    ASSERT_TRUE(playback);
    EXPECT_FALSE(playback->HasVideo());
    EXPECT_TRUE(playback->ShowAudio());
    // Several presentations, not just one, show the waveform is redrawn as the sound plays.
    ASSERT_TRUE(WaitUntil([&] { return surface_.Count() > 5; }, 5000));
    const auto shot = surface_.Last();
    EXPECT_EQ(shot.Geometry.Width, 320);
    EXPECT_EQ(shot.Geometry.Height, 240);
}

TEST_F(PlayerPicturesTest, DisabledDisplayShowsNothing)
{
    player_.TriggerEventInMainThread = false;
    // Open also turns DisableVideo on, and no waveform is drawn either.
    player_.DisableDisplay = true;
    recorder_.Attach(player_);
    ASSERT_TRUE(player_.Open(Clip("pictures.mp4", AudioVideo(2.0)).string(), &surface_, false));
    EXPECT_TRUE(player_.DisableVideo);
    const auto playback = player_.Playback();
    ASSERT_TRUE(playback);
    EXPECT_FALSE(playback->HasVideo());
    EXPECT_FALSE(playback->ShowAudio());
    EXPECT_TRUE(WaitUntil([&] { return player_.CurrentPosition() > 300000; }, 5000)) << "the sound plays on";
    // Nothing at all reaches the surface.
    EXPECT_EQ(surface_.Count(), 0);
}

TEST_F(PlayerPicturesTest, CurrentFrameIsThePictureOnScreen)
{
    std::int64_t pts = 0;
    // Before any Open: an empty bitmap and pts -1.
    const vek::TBitmap& none = player_.CurrentFrame(pts);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
    EXPECT_EQ(pts, -1);

    OpenPaused(Clip("pictures.mp4", AudioVideo(2.0)));
    // A seek to 1.2 s (1200000 µs) while paused, then a wait until picture and position are still.
    player_.Seek(0, true, 1200000);
    ASSERT_TRUE(Settle(surface_, player_));
    const vek::TBitmap& bitmap = player_.CurrentFrame(pts);
    ASSERT_EQ(bitmap.Width(), 160);
    ASSERT_EQ(bitmap.Height(), 120);
    // The frame number the fixture drew, read from the bitmap's green channel.
    std::vector<std::uint8_t> green(160 * 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Three bytes per pixel; offset 1 is green, while the hook test below writes red at
            // offset 2.
            green[static_cast<size_t>(y) * 160 + x] = bitmap.ScanLine(y)[x * 3 + 1];
        }
    }
    const int frame = DecodeFixtureFrameNumber(green.data(), 160, 160, 120);
    EXPECT_EQ(frame, surface_.LastFrameNumber());
    // 40000 µs per frame, so the pts must match the decoded frame number within 1 ms.
    EXPECT_NEAR(pts, frame * 40000, 1000);
    // Only a loose check on the seek target, within a second.
    EXPECT_NEAR(pts / 1e6, 1.2, 1.0);
}

TEST_F(PlayerPicturesTest, HookDrawsOnEveryPicture)
{
    // Atomics, as the hook may run on another thread than this one.
    std::atomic<int> calls{0};
    std::atomic<std::int64_t> lastPts{-1};
    std::atomic<bool> ordered{true};
    // Hook is enabled before Open, so pictures of the playback go through OnHook.
    player_.Hook = true;
    player_.OnHook = [&](vek::TObject* sender, vek::TBitmap& bitmap, std::int64_t pts) {
        EXPECT_EQ(sender, &player_);
        // Each pts must be above the one before: pictures reach the hook in order and once each.
        if (pts <= lastPts) {
            ordered = false;
        }
        lastPts = pts;
        ++calls;
        // Pure red over the whole picture.
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                // Byte order is blue, green, red: only offset 2 is set.
                bitmap.ScanLine(y)[x * 3] = 0;
                bitmap.ScanLine(y)[x * 3 + 1] = 0;
                bitmap.ScanLine(y)[x * 3 + 2] = 255;
            }
        }
    };
    player_.TriggerEventInMainThread = false;
    recorder_.Attach(player_);
    ASSERT_TRUE(player_.Open(Clip("pictures.mp4", AudioVideo(2.0)).string(), &surface_, false));
    // Plays the 2 s clip to its end report, within 8 s.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psEnd) > 0; }, 8000));
    const auto shot = surface_.Last();
    player_.Close(true);
    // The clip has 50 pictures; at least 45 must pass through the hook, allowing for dropped ones.
    EXPECT_GE(calls, 45);
    EXPECT_TRUE(ordered);
    // The last picture is frame 49 at 40 ms each: 1.96 s.
    EXPECT_NEAR(lastPts / 1e6, 1.96, 0.05);
    // Red in the studio range is luma 81.
    EXPECT_NEAR(shot.Y[60 * 160 + 80], 81, 3);
    // A corner pixel as well as the centre: the whole picture was painted.
    EXPECT_NEAR(shot.Y[5 * 160 + 5], 81, 3);
}

TEST_F(PlayerPicturesTest, AFailingHookLeavesThePictureAlone)
{
    // Everything the player uses outlives it.
    TLogCapture log;
    TMemoryDisplaySurface surface(320, 240);
    TPlayerRecorder recorder;
    // The log capture is declared first of all so that it is destroyed last.
    TVADareva player;
    player.Hook = true;
    // The hook writes one byte and then throws, for every picture.
    player.OnHook = [](vek::TObject*, vek::TBitmap& bitmap, std::int64_t) {
        bitmap.ScanLine(0)[0] = 1;
        throw std::runtime_error("no luck");
    };
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    ASSERT_TRUE(player.Open(Clip("pictures.mp4", AudioVideo(2.0)).string(), &surface, false));
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountOf(vek::psEnd) > 0; }, 8000));
    const int frame = surface.LastFrameNumber();
    player.Close(true);
    // Frame 49 is the last of the 50-picture clip, and its number still reads back from the shown
    // picture.
    EXPECT_EQ(frame, 49) << "the pictures are shown as decoded";
    std::vector<std::string> errors;
    for (const auto& line : log.Lines()) {
        // Only errors the player itself sent; lines from other senders are ignored.
        if (line.Sender == &player && line.Level == vek::llError) {
            errors.push_back(line.Msg);
        }
    }
    ASSERT_FALSE(errors.empty());
    // The exception's text appears after the fixed prefix in the first error line.
    EXPECT_EQ(errors.front(), "Error occurs OnHook: no luck");
}

} // namespace
} // namespace vektest
