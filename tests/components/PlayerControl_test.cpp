// Pause, resume and seeking while a file plays: on ordinary files and on a DVD title read
// through the DVD plug-in.
#include <cstdio>
#include <cstdlib>

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"
#include "tests/components/PlayerTestSupport.h"
#include "tests/fixtures/DvdFixture.h"

namespace vektest {
namespace {

using vek::TVADareva;

constexpr std::int64_t Second = 1000000;

class PlayerControlTest : public PlayerTest {
protected:
    void OpenClip(const std::string& name)
    {
        player_.TriggerEventInMainThread = false;
        recorder_.Attach(player_);
        ASSERT_TRUE(player_.Open(name, &surface_, false)) << player_.LastErrMsg();
        Play(500);
    }

    // Seeks with Wait and checks where the playback landed: by the frame number the fixture
    // drew into the pictures shown after the seek and, while paused, by the position.
    void ExpectSeekLands(std::int64_t target, bool checkPicture)
    {
        SCOPED_TRACE(testing::Message() << "seek to " << target / 1e6 << " s");
        player_.Seek(0, true, target);
        if (!player_.PausedOrClosed()) {
            // One picture from before the seek may be on its way to the surface still.
            const int after = surface_.Count();
            ASSERT_TRUE(WaitUntil([&] { return surface_.Count() >= after + 2; }, 5000)) << "no picture after the seek";
            if (checkPicture) {
                EXPECT_NEAR(surface_.LastFrameNumber() / 25.0, target / 1e6, 1.0);
            }
            return;
        }
        ASSERT_TRUE(Settle(surface_, player_));
        EXPECT_NEAR(player_.CurrentPosition() / 1e6, target / 1e6, 1.0);
        std::int64_t pts = 0;
        const vek::TBitmap& bitmap = player_.CurrentFrame(pts);
        EXPECT_GT(bitmap.Width(), 0);
        EXPECT_NEAR(pts / 1e6, player_.CurrentPosition() / 1e6, 0.05);
        if (checkPicture) {
            EXPECT_NEAR(surface_.LastFrameNumber() / 25.0, player_.CurrentPosition() / 1e6, 0.05);
        }
    }

    // Declared before the player: they must outlive its playback.
    TMemoryDisplaySurface surface_{320, 240};
    TPlayerRecorder recorder_;
    TVADareva player_;
};

TEST_F(PlayerControlTest, PauseHoldsThePositionAndResumeGoesOn)
{
    OpenClip(Clip("control.mp4", AudioVideo(4.0)).string());
    EXPECT_FALSE(player_.PausedOrClosed());
    player_.Pause();
    EXPECT_TRUE(player_.PausedOrClosed());
    EXPECT_EQ(player_.PlayState(), vek::psPause);
    const std::int64_t atPause = player_.CurrentPosition();
    // Pictures already queued may still come up (and a busy machine reports late); then
    // nothing moves.
    ASSERT_TRUE(Settle(surface_, player_));
    const std::int64_t held = player_.CurrentPosition();
    const int shown = surface_.Count();
    EXPECT_NEAR(held / 1e6, atPause / 1e6, 0.5);
    Play(700);
    EXPECT_EQ(player_.CurrentPosition(), held);
    EXPECT_EQ(surface_.Count(), shown);

    player_.Resume();
    EXPECT_FALSE(player_.PausedOrClosed());
    EXPECT_EQ(player_.PlayState(), vek::psResume);
    ASSERT_TRUE(WaitUntil([&] { return player_.CurrentPosition() - held > Second / 4; }, 3000))
        << "playback did not go on";
    EXPECT_LT(player_.CurrentPosition() - held, Second) << "the pause was not taken out of the clock";
    EXPECT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psPause) == 1 && recorder_.CountOf(vek::psResume) == 1; },
                          2000));
}

TEST_F(PlayerControlTest, SeeksForwardAndBackward)
{
    OpenClip(Clip("control.mp4", AudioVideo(4.0)).string());
    ExpectSeekLands(3 * Second, true);
    ExpectSeekLands(Second / 2, true);
    EXPECT_FALSE(player_.Seeking());
    // While paused the picture follows the seek, and the playback stays paused.
    player_.Pause();
    ExpectSeekLands(2 * Second, true);
    EXPECT_TRUE(player_.PausedOrClosed());
    const std::int64_t held = player_.CurrentPosition();
    Play(500);
    EXPECT_EQ(player_.CurrentPosition(), held);
    ExpectSeekLands(Second, true);
}

TEST_F(PlayerControlTest, SeekBeyondTheEndLandsAtTheEnd)
{
    OpenClip(Clip("control.mp4", AudioVideo(4.0)).string());
    player_.Seek(0, true, 60 * Second);
    ASSERT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psEnd) > 0; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return player_.LastReportedPosition() == 4 * Second; }, 3000))
        << player_.LastReportedPosition();
    // From the end a relative seek goes back into the file.
    player_.Pause();
    player_.SeekRelative(0, true, -2.0);
    ASSERT_TRUE(Settle(surface_, player_));
    EXPECT_NEAR(surface_.LastFrameNumber() / 25.0, 2.0, 1.0);
}

TEST_F(PlayerControlTest, SeeksInsideADvdTitle)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << "cannot author the test DVD: " << missing;
    }
    ASSERT_TRUE(vek::LoadDVDPlugIn(vek::ProgramFolder() + "LibAV", "")) << vek::DVDPlugInLastError();
    char name[1024];
    std::snprintf(name, sizeof name, vek::DVDInputNameFormat, SharedTestDvd().Folder.string().c_str(), 1, 0, 0, -1,
                  0x20, 2, 0);
    OpenClip(name);
    const auto playback = player_.Playback();
    ASSERT_TRUE(playback);
    EXPECT_TRUE(playback->HasVideo());
    EXPECT_TRUE(playback->HasAudio());
    EXPECT_TRUE(playback->HasSubtitle());
    EXPECT_EQ(playback->VideoWidth(), 720);
    player_.Pause();
    ExpectSeekLands(2 * Second, false);
    ExpectSeekLands(Second / 2, false);
    player_.Resume();
    ASSERT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psEnd) > 0; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return std::abs(player_.LastReportedPosition() - 3 * Second) < 300000; }, 3000))
        << player_.LastReportedPosition();
}

} // namespace
} // namespace vektest
