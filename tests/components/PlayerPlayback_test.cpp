// Playing files to the end: timing against the clip's own clock, the position and state
// reports, audio-only files with the waveform and video-only files without sound.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include <ostream>

#include "tests/components/PlayerTestSupport.h"

namespace vektest {
namespace {

using vek::TVADareva;

struct TPlayCase {
    const char* Name;
    const char* File;
    TMediaFixture Media;
    bool HasVideo;
    bool HasAudio;
    // Playing never runs ahead of the clip's clock; how far a loaded machine falls behind is
    // not this test's business, so the upper bound only catches a stalled playback.
    double MaxSlowdown;
};

// Names the case in test listings.
void PrintTo(const TPlayCase& c, std::ostream* os) { *os << c.Name; }

TMediaFixture Fixture(const std::string& container, double seconds, bool video, bool audio)
{
    TMediaFixture m;
    m.Container = container;
    m.Duration = seconds;
    m.Video.Present = video;
    m.Audio.Present = audio;
    return m;
}

const TPlayCase PlayCases[] = {
    {"VideoOnlyTenSeconds", "ten.mp4", Fixture("mp4", 10.0, true, false), true, false, 2.0},
    {"Mp4Mpeg4Aac", "av.mp4", Fixture("mp4", 3.0, true, true), true, true, 2.0},
    {"MkvH264Vorbis", "av.mkv", Fixture("mkv", 2.0, true, true), true, true, 2.0},
    {"WavPcm", "a.wav", Fixture("wav", 1.5, false, true), false, true, 2.0},
    {"Mp3", "a.mp3", Fixture("mp3", 1.5, false, true), false, true, 2.0},
};

class PlayerPlaybackTest : public PlayerTest, public ::testing::WithParamInterface<TPlayCase> {};

TEST_P(PlayerPlaybackTest, PlaysToTheEndAtTheClipsPace)
{
    const TPlayCase& c = GetParam();
    const double seconds = c.Media.Duration;
    const auto clip = Clip(c.File, c.Media);
    TMemoryDisplaySurface surface(320, 240);
    TPlayerRecorder recorder;
    TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    {
        const auto playback = player.Playback();
        ASSERT_TRUE(playback);
        EXPECT_EQ(playback->HasVideo(), c.HasVideo);
        EXPECT_EQ(playback->HasAudio(), c.HasAudio);
        EXPECT_EQ(playback->ShowAudio(), !c.HasVideo);
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountOf(vek::psEnd) > 0; }, static_cast<int>(seconds * 4000) + 10000))
        << "no end reported";
    const double endWall = recorder.FirstWall(vek::psEnd);
    Play(300);
    const TMemoryDisplaySurface::TShot shot = surface.Last();
    player.Close(true);

    const auto positions = recorder.Positions();
    ASSERT_GT(positions.size(), static_cast<size_t>(seconds * 10));
    ExpectIncreasing(positions);
    // Reports closer than 10 ms to the last one are not made (but for the end position).
    for (size_t i = 1; i + 1 < positions.size(); ++i) {
        EXPECT_GT(positions[i].Position - positions[i - 1].Position, 10000) << "report " << i;
    }
    // The last report is the file's duration, reached at the clip's own pace and never ahead
    // of the wall clock.
    EXPECT_NEAR(positions.back().Position / 1e6, seconds, 0.1);
    const double played = endWall - positions.front().Wall;
    EXPECT_GE(played / seconds, 0.9) << "played " << played << " s";
    EXPECT_LE(played / seconds, c.MaxSlowdown) << "played " << played << " s";
    // At the start the picture may skip ahead to catch up with the sound (a quarter second
    // on a loaded machine); after that it never runs faster than the wall clock.
    for (const auto& p : positions) {
        EXPECT_LE((p.Position - positions.front().Position) / 1e6, (p.Wall - positions.front().Wall) * 1.1 + 0.3);
    }
    if (c.HasVideo) {
        // With video the end is reported once; without, at each refresh while it lasts.
        EXPECT_EQ(recorder.CountOf(vek::psEnd), 1);
    }
    EXPECT_EQ(recorder.States().front(), vek::psPlay);
    EXPECT_EQ(recorder.States().back(), vek::psStop);
    EXPECT_EQ(player.PlayState(), vek::psStop);

    ASSERT_GT(shot.Count, 0);
    EXPECT_EQ(shot.Geometry.AreaWidth, 320);
    EXPECT_EQ(shot.Geometry.AreaHeight, 240);
    if (c.HasVideo) {
        // Pictures come all along (a busy machine drops some to keep time).
        EXPECT_GT(shot.Count, static_cast<int>(seconds * 25 / 2));
        EXPECT_EQ(shot.Geometry.Width, 160);
        EXPECT_EQ(shot.Geometry.Height, 120);
        // The last picture of the clip is on screen at the end.
        EXPECT_NEAR(surface.LastFrameNumber(), static_cast<int>(seconds * 25) - 1, 1);
    } else {
        EXPECT_EQ(shot.Geometry.Width, 320);
        EXPECT_EQ(shot.Geometry.Height, 240);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerPlaybackTest, ::testing::ValuesIn(PlayCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

namespace vektest {
namespace {

TEST_F(PlayerTest, ImageSequencesGetNoPositionReports)
{
    TMediaFixture images;
    images.Container = "image2";
    images.Video.Codec = "png";
    images.Audio.Present = false;
    images.Duration = 0.4;
    const auto pattern = Clip("seq%03d.png", images);
    TLogCapture log;
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    vek::TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    std::int64_t duration = -2;
    player.OnFileOpen = [&](vek::TObject*, std::int64_t d, int, int, int&, int&) { duration = d; };
    ASSERT_TRUE(player.Open(pattern.string(), &surface, false)) << player.LastErrMsg();
    ASSERT_TRUE(player.Playback()->ImageSequence());
    EXPECT_EQ(duration, 0);
    ASSERT_TRUE(WaitUntil([&] { return surface.LastFrameNumber() >= 9; }, 5000));
    Play(300);
    player.Close(true);
    EXPECT_TRUE(recorder.Positions().empty());
    EXPECT_EQ(recorder.CountOf(vek::psEnd), 0);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.Msg.find("reach end of file"), std::string::npos) << line.Msg;
    }
}

} // namespace
} // namespace vektest

namespace vektest {
namespace {

TEST_F(PlayerTest, AudioAndVideoClocksStayTogether)
{
    const auto clip = Clip("sync.mp4", AudioVideo(10.0));
    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    vek::TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    ASSERT_TRUE(player.Open(clip.string(), &surface, false)) << player.LastErrMsg();
    const auto playback = player.Playback();
    ASSERT_TRUE(playback);
    ASSERT_TRUE(playback->HasAudio() && playback->HasVideo());
    // Both clocks run once the first picture is up and the sound has started.
    ASSERT_TRUE(WaitUntil([&] { return surface.Count() > 2 && playback->AudioClock() > 0.2; }, 5000));
    std::vector<double> gaps;
    while (recorder.CountOf(vek::psEnd) == 0 && playback->AudioClock() < 9.5) {
        gaps.push_back(std::abs(playback->AudioClock() - playback->VideoClock()));
        Play(50);
    }
    player.Close(true);
    ASSERT_GT(gaps.size(), 100u);
    // In every second of playing the clocks meet.
    for (size_t from = 0; from + 20 <= gaps.size(); from += 20) {
        EXPECT_LT(*std::min_element(gaps.begin() + static_cast<std::ptrdiff_t>(from),
                                    gaps.begin() + static_cast<std::ptrdiff_t>(from + 20)),
                  0.040)
            << "samples " << from << " to " << from + 19;
    }
    std::sort(gaps.begin(), gaps.end());
    // The audio clock moves in steps of the device's buffer. On a loaded machine SDL's dummy
    // device is sometimes starved and the master clock stalls for a moment: the video follows
    // it back within a few pictures. A lost sync would keep the gap for good.
    EXPECT_LT(gaps[gaps.size() / 2], 0.040);
    EXPECT_LT(gaps.back(), 0.5);
}

// An AVI whose video stream names a codec that no decoder knows: the sound still plays.
TEST_F(PlayerTest, VideoThatCannotBeDecodedLeavesTheSound)
{
    TMediaFixture media = AudioVideo(2.0, "avi");
    media.Video.Codec = "mpeg4";
    media.Audio.Codec = "mp2";
    const auto good = Clip("undecodable-source.avi", media);
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int tags = 0;
    for (size_t at = bytes.find("FMP4"); at != std::string::npos; at = bytes.find("FMP4", at + 4)) {
        bytes.replace(at, 4, "QZQZ");
        ++tags;
    }
    ASSERT_GT(tags, 0) << "the muxer's tag for MPEG-4 video changed";
    const auto broken = good.parent_path() / "undecodable.avi";
    std::ofstream(broken, std::ios::binary) << bytes;

    TMemoryDisplaySurface surface(160, 120);
    TPlayerRecorder recorder;
    vek::TVADareva player;
    player.TriggerEventInMainThread = false;
    recorder.Attach(player);
    ASSERT_TRUE(player.Open(broken.string(), &surface, false)) << player.LastErrMsg();
    const auto playback = player.Playback();
    ASSERT_TRUE(playback);
    EXPECT_FALSE(playback->HasVideo());
    EXPECT_TRUE(playback->HasAudio());
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountOf(vek::psEnd) > 0; }, 10000)) << "no end reported";
    player.Close(true);
    const auto positions = recorder.Positions();
    ASSERT_FALSE(positions.empty());
    ExpectIncreasing(positions);
    EXPECT_NEAR(positions.back().Position / 1e6, 2.0, 0.1);
}

} // namespace
} // namespace vektest
