// The loop's choice of input, its time stamp correction and its pace, observed on real files: which
// input it reads next, and the time line of what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/TimestampShift.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

class LoopTimingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        E().Verbose = 0;
    }

    // MPEG-2 video (and MP2 audio unless videoOnly) in a program stream or, for ".ts", a
    // transport stream.
    fs::path Clip(const std::string& name, double seconds, int rate = 25, bool videoOnly = true)
    {
        const fs::path path = dir_ / name;
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Video.Codec = "mpeg2video";
            media.Video.FrameRate = {rate, 1};
            media.Audio.Codec = "mp2";
            media.Audio.Present = !videoOnly;
            media.Duration = seconds;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    TTempDir dir_{"vekloop"};
};

// ---- Two inputs without join ----

struct TChoiceCase {
    const char* Name;
    int SecondRate;       // frames/s of the second input
    double SecondSeconds; // its length; the first is 2 s at 25 frames/s
    bool InputSync;       // choose by input position instead of output position
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TChoiceCase& c, std::ostream* os) { *os << c.Name; }

class InputChoiceTest : public LoopTimingTest, public ::testing::WithParamInterface<TChoiceCase> {};

TEST_P(InputChoiceTest, ReadsTheInputFurthestBehind)
{
    const TChoiceCase& c = GetParam();
    const fs::path first = Clip("first.mpg", 2.0);
    const fs::path second =
        Clip("second_" + std::to_string(c.SecondRate) + ".mpg", c.SecondSeconds, c.SecondRate);
    ASSERT_TRUE(E().OpenInputFile(first.string())) << E().LastError;
    ASSERT_TRUE(E().OpenInputFile(second.string())) << E().LastError;
    E().SetOption("vcodec", "copy");
    const fs::path output = dir_ / "two.mkv";
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    E().SetOption("vcodec", "copy");
    E().SetOption("newvideo", "");
    E().SetOption("map", "0.0");
    E().SetOption("map", "1.0");
    E().InputSync = c.InputSync;

    // A report after every packet read; it names the file the packet came from. While both
    // inputs still have packets, the positions the choice goes by must stay within about
    // one frame of each other.
    E().ProgressInterval = -1;
    int reads[2] = {0, 0};
    int readsWhileBoth[2] = {0, 0};
    int switches = 0;
    int lastFile = -1;
    double largestGap = 0;
    E().OnProgress = [&](vek::TObject*, int fileIndex, std::int64_t, std::int64_t, std::int64_t, float, float, int,
                         int) {
        if (fileIndex < 0) {
            return;
        }
        ASSERT_LT(fileIndex, 2);
        ++reads[fileIndex];
        switches += lastFile >= 0 && lastFile != fileIndex ? 1 : 0;
        lastFile = fileIndex;
        const vek::TTranscodeTables& tables = E().Tables;
        if (tables.InputFiles[0].EofReached || tables.InputFiles[1].EofReached) {
            return;
        }
        ++readsWhileBoth[fileIndex];
        double position[2];
        for (int k = 0; k < 2; ++k) {
            const vek::TOutputStream& ost = tables.OutputStreams[static_cast<size_t>(k)];
            if (c.InputSync) {
                position[k] = static_cast<double>(tables.InputStreams[static_cast<size_t>(ost.SourceIndex)].Pts) / 1e6;
            } else {
                position[k] = static_cast<double>(ost.CurrentPts) * av_q2d(ost.St->time_base);
            }
        }
        largestGap = std::max(largestGap, std::fabs(position[0] - position[1]));
    };
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    ASSERT_TRUE(E().Finished);

    // Reading one input to its end first would let the gap grow to its whole length.
    EXPECT_LE(largestGap, 0.1);
    EXPECT_GT(switches, 20);
    // Packets of the faster input come more often, in proportion to the frame rates.
    const double ratio = static_cast<double>(readsWhileBoth[1]) / std::max(1, readsWhileBoth[0]);
    EXPECT_NEAR(ratio, c.SecondRate / 25.0, 0.3) << readsWhileBoth[0] << " / " << readsWhileBoth[1];
    // Everything of both inputs arrives.
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_EQ(probe.CountOf("video"), 2);
    EXPECT_EQ(probe.Streams[0].PacketCount, 50);
    EXPECT_EQ(probe.Streams[1].PacketCount, std::lround(c.SecondRate * c.SecondSeconds));
    EXPECT_GE(reads[0], 40);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputChoiceTest,
                         ::testing::Values(TChoiceCase{"SameRate", 25, 2.0, false},
                                           TChoiceCase{"FasterAndShorter", 50, 1.0, false},
                                           TChoiceCase{"InputSync", 50, 1.0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Time stamp discontinuities ----

struct TJumpCase {
    const char* Name;
    double Jump;     // seconds between the end of the first part and the start of the second
    bool CopyTs;     // keep the input time stamps as they are
    bool Encode;     // encode instead of copying
    double Span;     // expected seconds from the first to the end of the last video frame
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TJumpCase& c, std::ostream* os) { *os << c.Name; }

class DiscontinuityTest : public LoopTimingTest, public ::testing::WithParamInterface<TJumpCase> {};

TEST_P(DiscontinuityTest, OutputTimeLineStaysContinuous)
{
    const TJumpCase& c = GetParam();
    // Two 1 s transport-stream parts joined byte for byte; the second part's time stamps are
    // moved so that they jump by c.Jump where the parts meet (a negative jump goes back).
    const fs::path part = Clip("part.ts", 1.0, 25, false);
    const fs::path shifted = dir_ / "shifted.ts";
    ShiftTimestamps(part, shifted, 1.0 + c.Jump);
    const fs::path input = dir_ / "jump.ts";
    ConcatenateFiles(input, {part, shifted});

    const double frame = 0.04;
    const std::vector<double> sourceVideo = PacketTimesOf(ReadPacketTimings(input), "video");
    ASSERT_EQ(sourceVideo.size(), 50u);
    double sourceJump = frame; // the step in reading order that is furthest from one frame
    for (size_t k = 1; k < sourceVideo.size(); ++k) {
        const double step = sourceVideo[k] - sourceVideo[k - 1];
        if (std::fabs(step - frame) > std::fabs(sourceJump - frame)) {
            sourceJump = step;
        }
    }
    ASSERT_NEAR(sourceJump, c.Jump + frame, 0.01);

    E().Verbose = 3;
    ASSERT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
    if (c.Encode) {
        E().SetOption("vcodec", "mpeg4");
        E().SetOption("acodec", "mp2");
    } else {
        E().SetOption("vcodec", "copy");
        E().SetOption("acodec", "copy");
    }
    if (c.CopyTs) {
        E().SetOption("copyts", "");
    }
    const fs::path output = dir_ / "out.mkv";
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;

    const std::vector<TPacketTiming> packets = ReadPacketTimings(output);
    std::vector<double> video = PacketTimesOf(packets, "video");
    std::vector<double> audio = PacketTimesOf(packets, "audio");
    ASSERT_GE(video.size(), 48u);
    ASSERT_FALSE(audio.empty());
    std::sort(video.begin(), video.end());
    std::sort(audio.begin(), audio.end());
    double largestStep = 0;
    for (size_t k = 1; k < video.size(); ++k) {
        largestStep = std::max(largestStep, video[k] - video[k - 1]);
    }
    EXPECT_NEAR(video.back() + frame - video.front(), c.Span, 0.1);
    EXPECT_NEAR(audio.back() - audio.front(), c.Span, 0.15);
    if (c.CopyTs) {
        EXPECT_NEAR(largestStep, c.Jump + frame, 0.05);
        EXPECT_FALSE(LoggedContaining("timestamp discontinuity"));
    } else {
        EXPECT_LE(largestStep, 2 * frame + 0.005);
        EXPECT_TRUE(LoggedContaining("timestamp discontinuity"));
    }
}

INSTANTIATE_TEST_SUITE_P(Jumps, DiscontinuityTest,
                         ::testing::Values(TJumpCase{"Forward20sCopy", 20.0, false, false, 2.0},
                                           TJumpCase{"Forward20sEncode", 20.0, false, true, 2.0},
                                           // Within the threshold, but back in time: the
                                           // second part repeats the first part's times.
                                           TJumpCase{"BackwardCopy", -1.0, false, false, 2.0},
                                           TJumpCase{"Forward20sCopyTs", 20.0, true, false, 22.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Rate emulation ----

TEST_F(LoopTimingTest, RateEmulationReadsAtTheInputsOwnPaceAndStopEndsTheWait)
{
    const fs::path input = Clip("paced.mpg", 2.0, 25, false);
    const auto videoPackets = [](const fs::path& file) { return PacketTimesOf(ReadPacketTimings(file), "video").size(); };
    const auto run = [&](bool paced, const fs::path& output) {
        E().InitEngine();
        if (paced) {
            E().SetOption("re", "1");
        }
        EXPECT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
        E().SetOption("vcodec", "copy");
        E().SetOption("acodec", "copy");
        EXPECT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    };

    // Sleeping never ends early: a paced copy of 2 s cannot finish in much less than that.
    run(true, dir_ / "paced.mkv");
    const auto start = std::chrono::steady_clock::now();
    E().StartConvert(false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_GE(seconds, 1.7);
    run(false, dir_ / "unpaced.mkv");
    E().StartConvert(false);
    EXPECT_EQ(videoPackets(dir_ / "paced.mkv"), videoPackets(dir_ / "unpaced.mkv"));

    // A stop while the loop waits for the clock ends the run with the trailer written.
    run(true, dir_ / "stopped.mkv");
    ASSERT_NE(E().StartConvert(true), nullptr);
    E().Resume(); // a threaded run starts suspended
    E().ConvertFinishedEvent.WaitFor(1000);
    E().Stop(true);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    const size_t written = videoPackets(dir_ / "stopped.mkv");
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, videoPackets(dir_ / "unpaced.mkv"));
}

} // namespace
} // namespace vektest
