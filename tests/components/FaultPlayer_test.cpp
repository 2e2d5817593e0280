// The player opened and closed a hundred times, on one player and on players made and
// destroyed each time, at every point of playback: no thread, no hang, no stray event.

#include "tests/components/PlayerTestSupport.h"

namespace vektest {
namespace {

class FaultPlayerTest : public PlayerTest {};

TEST_F(FaultPlayerTest, HundredOpensAndClosesLeaveNoThread)
{
    const auto clip = Clip("fault.mp4", AudioVideo(1.0));
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    vek::TVADareva player;
    recorder.Attach(player);
    const int threads = ThreadCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(player.Open(clip.string(), &surface, i % 3 == 1)) << player.LastErrMsg();
        // Closed at once, while the first pictures are made, and during playback.
        Play(i % 5 == 0 ? 0 : i % 5 * 10);
        player.Close(i % 7 != 3);
        if (i % 7 == 3) {
            player.Close(true); // a close without waiting, then one that waits
        }
        ASSERT_LE(ThreadCount(threads), threads) << "after close " << i + 1;
    }
    // The last stop report may still be on its way to this thread.
    WaitUntil([&] { return recorder.CountOf(vek::psStop) >= 100; }, 5000);
    EXPECT_EQ(recorder.CountOf(vek::psStop), 100);
}

TEST_F(FaultPlayerTest, HundredPlayersMadeOpenedAndDestroyed)
{
    const auto clip = Clip("fault.mp4", AudioVideo(1.0));
    TMemoryDisplaySurface surface(160, 120);
    const int threads = ThreadCount();
    for (int i = 0; i < 100; ++i) {
        {
            vek::TVADareva player;
            ASSERT_TRUE(player.Open(clip.string(), &surface, i % 2 == 1)) << player.LastErrMsg();
            Play(i % 4 * 10);
        } // destroyed while open
        ASSERT_LE(ThreadCount(threads), threads) << "after player " << i + 1;
    }
}

} // namespace
} // namespace vektest
