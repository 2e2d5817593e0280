// Opening and closing: failures with their texts, closing at any time and more than once,
// no thread left behind, an open that starts paused, and where the events are delivered.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "tests/components/PlayerTestSupport.h"

namespace vektest {
namespace {

using vek::TVADareva;

class PlayerLifecycleTest : public PlayerTest {};

// One way an open can fail: the file name, what is written to it first, and the text expected
// after the path.
struct TOpenFailure {
    const char* Name;
    const char* File;
    const char* Content; // nullptr: no file at all
    const char* Reason;  // what follows "<file>: "
};

// Names the case in test listings.
void PrintTo(const TOpenFailure& c, std::ostream* os) { *os << c.Name; }

// Covers a file that is not there, text that no demuxer accepts, and a subtitle file that opens
// but has no audio or video stream to play.
const TOpenFailure OpenFailures[] = {
    {"Missing", "missing.mp4", nullptr, "No such file or directory"},
    {"Corrupt", "corrupt.mp4", "this is not a media file, only some text that looks like nothing",
     "Invalid data found when processing input"},
    {"NoAudioOrVideo", "only.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n",
     "could not open codecs, no stream to play."},
};

// Runs the same test once for each row of OpenFailures.
class PlayerOpenFailureTest : public PlayerTest, public ::testing::WithParamInterface<TOpenFailure> {};

TEST_P(PlayerOpenFailureTest, FailsWithAClearReasonAndLeavesNothingOpen)
{
    const TOpenFailure& c = GetParam();
    TTempDir dir("vekplayerfail");
    // Every case gets a fresh temporary folder, so "missing.mp4" surely does not exist when
    // Content is null.
    const std::filesystem::path path = dir / c.File;
    if (c.Content) {
        WriteBytes(path, std::string_view(c.Content));
    }
    // Counted before the player exists, so any thread that Open starts and leaves behind raises
    // the count.
    const int threads = ThreadCount();
    TMemoryDisplaySurface surface(320, 240);
    TPlayerRecorder recorder;
    TVADareva player;
    recorder.Attach(player);
    // After the failure the message is the path, ": " and the reason compared whole. The player is
    // left with no playback, the stopped state, no screen, and nothing drawn on the surface.
    EXPECT_FALSE(player.Open(path.string(), &surface, false));
    EXPECT_EQ(player.LastErrMsg(), path.string() + ": " + c.Reason);
    EXPECT_FALSE(player.Playback());
    EXPECT_TRUE(player.PausedOrClosed());
    EXPECT_EQ(player.PlayState(), vek::psStop);
    EXPECT_EQ(player.Screen(), nullptr);
    EXPECT_LE(ThreadCount(threads), threads);
    EXPECT_EQ(surface.Count(), 0);
    // The operations of an open file do nothing now.
    player.Pause();
    player.Resume();
    player.Seek(0, true, 1000000);
    player.SeekRelative(0, true, 1.0);
    player.Close(true);
    // None of the calls after a failed open produce a position report.
    EXPECT_TRUE(recorder.Positions().empty());
}

// The lambda names each instance after its row, so a failure shows as Missing, Corrupt or
// NoAudioOrVideo.
INSTANTIATE_TEST_SUITE_P(Files, PlayerOpenFailureTest, ::testing::ValuesIn(OpenFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlayerLifecycleTest, OpenWithoutTheLibrariesFails)
{
    // Unloads SDL from the shared loader, so a new player sees the libraries as not loaded.
    // LoadAVLib("") at the end loads them again, which the tests after this one rely on.
    vek::FFmpegLoader().Unload(vek::LibBit(vek::libSDL));
    TVADareva player;
    EXPECT_FALSE(player.AVLibLoaded());
    // A null surface is passed here, and the open fails for the libraries alone.
    EXPECT_FALSE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), nullptr, false));
    EXPECT_EQ(player.LastErrMsg(), "libav or libsdl not loaded.");
    EXPECT_TRUE(player.LoadAVLib(""));
    EXPECT_TRUE(player.AVLibLoaded());
}

TEST_F(PlayerLifecycleTest, AForcedAudioDriverThatIsMissingFails)
{
    TVADareva player;
    player.AudioDriver = vek::adWaveOut; // a driver of another platform
    EXPECT_FALSE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), nullptr, false));
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // that text. The next check looks for the driver's name anywhere in it.
    EXPECT_EQ(player.LastErrMsg().rfind("Could not initialize SDL with ScreenHandle(0): ", 0), 0u)
        << player.LastErrMsg();
    EXPECT_NE(player.LastErrMsg().find("waveout"), std::string::npos) << player.LastErrMsg();
    // The default leaves the choice to SDL again.
    player.AudioDriver = vek::adDefault;
    // The open succeeds with a null surface, so a surface is not needed to play.
    ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), nullptr, false)) << player.LastErrMsg();
    player.Close(true);
}

TEST_F(PlayerLifecycleTest, ClosingDuringPlaybackAndTwiceIsSafe)
{
    const auto clip = Clip("short.mp4", AudioVideo(1.0));
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);

    // Closed before anything was opened.
    player.Close(true);
    player.Close(false);

    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    // The probe follows the playing file.
    EXPECT_EQ(player.AVProbe().VideoStreamCount(), 1);
    EXPECT_EQ(player.AVProbe().AudioStreamCount(), 1);
    Play(200);
    player.Close(true);
    EXPECT_EQ(player.AVProbe().StreamCount(), -1);
    EXPECT_FALSE(player.Playback());
    EXPECT_TRUE(player.PausedOrClosed());
    EXPECT_EQ(player.PlayState(), vek::psStop);
    // The last state recorded is the stop from this close.
    EXPECT_EQ(recorder.States().back(), vek::psStop);
    player.Close(true);

    // Without waiting, then waiting; and a close while paused.
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    player.Close(false);
    player.Close(false);
    player.Close(true);
    EXPECT_FALSE(player.Playback());
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    player.Pause();
    player.Close(true);
    EXPECT_EQ(player.PlayState(), vek::psStop);

    // A new file closes the previous one.
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    // Opening while a file is open replaces it, and the new file is left playing.
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    EXPECT_EQ(player.FileName(), clip.string());
    EXPECT_FALSE(player.PausedOrClosed());
    // Four stops: one for each opened file that was closed (the closes at 648, 660 and 664, and
    // the one done by the second open at 669). Closing a player that is already closed adds none,
    // nor do repeated closes.
    EXPECT_EQ(recorder.CountOf(vek::psStop), 4);
}

TEST_F(PlayerLifecycleTest, DestroyingAPlayingPlayerStopsEverything)
{
    // The objects in the block are destroyed in reverse order, so the player goes first while the
    // surface and recorder still exist. The count is taken after the block.
    const int threads = ThreadCount();
    {
        TMemoryDisplaySurface surface(160, 120);
        TPlayerRecorder recorder;
        TVADareva player;
        recorder.Attach(player);
        ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), &surface, false));
        Play(100);
    }
    EXPECT_LE(ThreadCount(threads), threads);
}

TEST_F(PlayerLifecycleTest, TwentyOpensAndClosesLeaveNoThread)
{
    const auto clip = Clip("short.mp4", AudioVideo(1.0));
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    TVADareva player;
    recorder.Attach(player);
    const int threads = ThreadCount();
    // Odd cycles open paused. Every fourth cycle plays for 50 ms; the rest close straight after
    // the open.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(player.Open(clip.string(), &surface, i % 2 == 1)) << player.LastErrMsg();
        Play(i % 4 == 0 ? 50 : 0);
        player.Close(true);
        ASSERT_LE(ThreadCount(threads), threads) << "after close " << i + 1;
    }
    // 20 cycles give 20 stop reports, one for each close.
    EXPECT_EQ(recorder.CountOf(vek::psStop), 20);
}

TEST_F(PlayerLifecycleTest, CloseReturnsPromptlyWhilePlayingSeekingOrPaused)
{
    const auto clip = Clip("close.mp4", AudioVideo(4.0));
    TMemoryDisplaySurface surface(160, 120);
    TVADareva player;
    player.TriggerEventInMainThread = false;
    double slowest = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(testing::Message() << "cycle " << i);
        ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
        // The waits range over 20 to 60 ms. i % 3 picks playing, seeking or paused, so each state
        // is closed at different points of playback.
        Play(20 + 10 * (i % 5));
        switch (i % 3) {
        case 0: // playing
            break;
        case 1: // a seek on its way
            // The second argument is false here, unlike the seeks elsewhere, so the seek may still
            // be running when Close is called. The targets are 2.0 to 2.6 s in the 4 s clip.
            player.Seek(0, false, 2000000 + 100000 * (i % 7));
            break;
        default:
            player.Pause();
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        player.Close(true);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, took);
        // Checked after every cycle: once Close(true) returns, the playback is gone and the state
        // is stop.
        ASSERT_FALSE(player.Playback());
        ASSERT_EQ(player.PlayState(), vek::psStop);
    }
    // A stuck thread would hold Close for good; a few seconds tells it from a busy machine.
    EXPECT_LT(slowest, 5.0);
}

TEST_F(PlayerLifecycleTest, OpenPausedShowsTheFirstPictureAndPauses)
{
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    // The third argument true opens the file paused.
    ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), &surface, true)) << player.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return surface.Count() > 0 && recorder.CountOf(vek::psPause) > 0; }, 3000));
    EXPECT_TRUE(player.PausedOrClosed());
    EXPECT_EQ(player.PlayState(), vek::psPause);
    Play(400);
    // After 400 ms paused, the picture is at most frame 2 and the position is under 100000 µs (0.1
    // s), so playback did not move.
    EXPECT_LE(surface.LastFrameNumber(), 2);
    EXPECT_LT(player.CurrentPosition(), 100000);
    player.Resume();
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountOf(vek::psEnd) > 0; }, 5000));
    EXPECT_EQ(recorder.States().back(), vek::psEnd);
}

TEST_F(PlayerLifecycleTest, EventsRunOnTheWindowThreadWhenAsked)
{
    TMemoryDisplaySurface surface(400, 300);
    TPlayerRecorder recorder;
    TVADareva player; // TriggerEventInMainThread is on by default
    ASSERT_TRUE(player.TriggerEventInMainThread);
    recorder.Attach(player);
    std::thread::id fileOpenThread;
    int frameWidth = 0;
    int frameHeight = 0;
    std::int64_t duration = 0;
    // The handler is given the duration in µs and the picture size. Through the references sw and
    // sh it sets the area the picture is shown in.
    player.OnFileOpen = [&](vek::TObject* sender, std::int64_t d, int w, int h, int& sw, int& sh) {
        EXPECT_EQ(sender, &player);
        fileOpenThread = std::this_thread::get_id();
        duration = d;
        frameWidth = w;
        frameHeight = h;
        sw = 200;
        sh = 100;
    };
    ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), &surface, false)) << player.LastErrMsg();
    // The handler ran on the thread that called Open.
    EXPECT_EQ(fileOpenThread, std::this_thread::get_id());
    // The 1.0 s clip gives a duration of 1000000 µs, and its pictures are 160 by 120.
    EXPECT_EQ(duration, 1000000);
    EXPECT_EQ(frameWidth, 160);
    EXPECT_EQ(frameHeight, 120);
    // The handler chose the picture area.
    EXPECT_EQ(player.ScreenWidth(), 200);
    EXPECT_EQ(player.ScreenHeight(), 100);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountOf(vek::psEnd) > 0; }, 5000));
    // The pictures drawn use the width of 200 that the handler chose.
    EXPECT_EQ(surface.Last().Geometry.AreaWidth, 200);
    player.Close(true);
    // Every state event was delivered on this thread, and at least one arrived.
    ASSERT_FALSE(recorder.StateThreads().empty());
    for (const std::thread::id id : recorder.StateThreads()) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_EQ(recorder.States().back(), vek::psStop);
}

TEST_F(PlayerLifecycleTest, CloseFromAStateHandler)
{
    TMemoryDisplaySurface surface(160, 120);
    TVADareva player;
    bool closed = false;
    // Calls Close from inside the handler for the end event. closed is set only after Close
    // returns, so the wait also shows that Close does not hang there.
    player.OnState = [&](vek::TObject*, vek::TPlayState state) {
        if (state == vek::psEnd) {
            player.Close(true);
            closed = true;
        }
    };
    ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), &surface, false));
    ASSERT_TRUE(WaitUntil([&] { return closed; }, 5000));
    EXPECT_FALSE(player.Playback());
    // The stop report still arrives, and the next file plays.
    ASSERT_TRUE(player.Open(Clip("short.mp4", AudioVideo(1.0)).string(), &surface, false));
    player.Close(true);
}

} // namespace
} // namespace vektest
