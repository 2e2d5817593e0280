// The player's audio clock is where the sound handed to the device has got to: the time of
// the decoded buffer less what of it the callback has not played yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/components/PlayerTestSupport.h"

namespace vektest {
namespace {

TEST_F(PlayerTest, AudioClockFollowsTheBytesTheCallbackPlayed)
{
    // MP2 frames (1152 samples) are longer than the device's periods (1024 samples): most of
    // the time part of a decoded frame is still waiting.
    TMediaFixture media = AudioOnly(4.0, "matroska");
    media.Audio.Codec = "mp2";
    const auto clip = Clip("clock.mka", media);
    TMemoryDisplaySurface surface(160, 120);
    vek::TVADareva player;
    player.TriggerEventInMainThread = false;
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    const auto playback = player.Playback();
    ASSERT_TRUE(playback && playback->HasAudio());
    const double bytesPerSecond = 2.0 * 2 * 44100;
    ASSERT_TRUE(WaitUntil([&] { return playback->AudioBytesPlayed() > 0.1 * bytesPerSecond; }, 5000));

    std::vector<double> gaps;
    while (gaps.size() < 60 && playback->AudioBytesPlayed() < 3.5 * bytesPerSecond) {
        // A pair read between two callbacks: the bytes did not move while the clock was read.
        const std::int64_t before = playback->AudioBytesPlayed();
        const double clock = playback->AudioClock();
        if (playback->AudioBytesPlayed() == before) {
            gaps.push_back(clock - (static_cast<double>(playback->StartTime()) / 1e6 + before / bytesPerSecond));
        }
        Play(17);
    }
    player.Close(true);
    ASSERT_GE(gaps.size(), 30u);
    for (size_t k = 0; k < gaps.size(); ++k) {
        EXPECT_LT(std::abs(gaps[k]), 0.005) << "sample " << k;
    }
}

} // namespace
} // namespace vektest
