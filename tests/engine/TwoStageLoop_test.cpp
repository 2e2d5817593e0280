// The loop's two stages (reading and decoding on their own thread, the output side on the
// worker) give the packets of the one-thread loop; codec threads reach every codec; stop and
// pause work while both stages run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/ConvertThread.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every packet of the file in order: stream, times, flags, size and a hash of its bytes.
// Matroska stamps each file with random identifiers, so files are compared packet by packet.
std::vector<std::string> PacketList(const fs::path& path)
{
    std::vector<std::string> packets;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return {"cannot open " + path.string()};
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        std::uint64_t hash = 1469598103934665603ull; // FNV-1a
        for (int i = 0; i < packet->size; ++i) {
            hash = (hash ^ packet->data[i]) * 1099511628211ull;
        }
        packets.push_back(std::to_string(packet->stream_index) + " " + std::to_string(packet->pts) + " " +
                          std::to_string(packet->dts) + " " + std::to_string(packet->duration) + " " +
                          std::to_string(packet->flags) + " " + std::to_string(packet->size) + " " +
                          std::to_string(hash));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return packets;
}

// A DVD-like source: MPEG-2 720x576 with B-frames and MP2, in a program stream.
TMediaFixture DvdLikeClip(double seconds)
{
    TMediaFixture media;
    media.Container = "dvd";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = seconds;
    return media;
}

struct TSameOutputCase {
    const char* Name;
    const char* Extension;
    TOptions Options;
    bool SameBytes; // the container writes nothing of its own that changes from run to run
};

class TwoStageLoopTest : public EngineRunTest {
protected:
    // One run with the given loop; the output's bytes. Fails the test when the run did not
    // use the loop asked for.
    std::string Run(const fs::path& input, const TOptions& options, const fs::path& output, int stages, int slots = 16,
                    int scaling = 0)
    {
        E().InitEngine();
        E().Verbose = 0;
        E().ThreadCount = 1;
        E().LoopStages = stages;
        E().LoopQueueSlots = slots;
        E().LoopScaling = scaling;
        const std::string failure = Convert(input, options, output);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(E().LoopStagesUsed, stages);
        return FileBytes(output);
    }
};

class SameOutputTest : public TwoStageLoopTest, public ::testing::WithParamInterface<TSameOutputCase> {};

TEST_P(SameOutputTest, TwoStagesWriteTheBytesOfOne)
{
    const TSameOutputCase& c = GetParam();
    const fs::path input = Fixture("dvd.mpg", DvdLikeClip(3.0));
    const fs::path oneFile = dir_ / (std::string("one.") + c.Extension);
    const fs::path twoSmallFile = dir_ / (std::string("two1.") + c.Extension);
    const fs::path twoFile = dir_ / (std::string("two16.") + c.Extension);
    const std::string one = Run(input, c.Options, oneFile, 1);
    // A queue of one slot makes the stages wait for each other all the time; sixteen let the
    // reading run ahead. Pictures the reading side crops are scaled there always, or by the
    // two sides in turn.
    const std::string twoSmall = Run(input, c.Options, twoSmallFile, 2, 1, 1);
    const std::string two = Run(input, c.Options, twoFile, 2, 16, 2);
    ASSERT_GT(one.size(), 10000u);
    const std::vector<std::string> packets = PacketList(oneFile);
    ASSERT_GT(packets.size(), 50u);
    for (const fs::path& other : {twoSmallFile, twoFile}) {
        const std::vector<std::string> otherPackets = PacketList(other);
        EXPECT_EQ(otherPackets.size(), packets.size()) << other;
        for (size_t i = 0; i < packets.size() && i < otherPackets.size(); ++i) {
            ASSERT_EQ(otherPackets[i], packets[i]) << other << ": packet " << i;
        }
    }
    if (c.SameBytes) {
        EXPECT_TRUE(one == two) << "sizes " << one.size() << " and " << two.size();
        EXPECT_TRUE(one == twoSmall) << "sizes " << one.size() << " and " << twoSmall.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SameOutputTest,
    ::testing::Values(
        TSameOutputCase{"Mpeg4Aac", "mp4",
                        {{"vcodec", "mpeg4"}, {"s", "320x240"}, {"b", "768k"}, {"acodec", "aac"}, {"ab", "128k"},
                         {"ar", "44100"}},
                        true},
        // (libx264 is left out: its output changes from run to run even with one loop and one
        // thread.)
        TSameOutputCase{"Mpeg2Ac3", "mpg",
                        {{"vcodec", "mpeg2video"}, {"b", "2000k"}, {"acodec", "ac3"}, {"ar", "48000"}},
                        true},
        TSameOutputCase{"CropFilterAudioCopy", "mkv",
                        {{"vcodec", "mpeg4"}, {"vf", "crop=16:16:640:480,scale=320:240"}, {"acodec", "copy"}},
                        false},
        TSameOutputCase{"StartTimeAndLength", "avi",
                        {{"vcodec", "mpeg4"}, {"s", "352x288"}, {"acodec", "mp2"}, {"ss", "0.6"}, {"t", "1.5"}},
                        true},
        TSameOutputCase{"VideoOnlyWithSync", "mkv",
                        {{"vcodec", "mpeg4"}, {"s", "160x128"}, {"an", "1"}, {"vsync", "1"}},
                        false},
        // Crop bands cut and the rest scaled on the reading side, frame rate raised (pictures
        // repeated from the reading side's scaled copies).
        TSameOutputCase{"CropBandsScaledAndRepeated", "avi",
                        {{"vcodec", "mpeg4"}, {"croptop", "16"}, {"cropbottom", "32"}, {"cropleft", "8"},
                         {"cropright", "24"}, {"s", "320x240"}, {"r", "30"}, {"acodec", "mp2"}},
                        true}),
    [](const ::testing::TestParamInfo<TSameOutputCase>& info) { return std::string(info.param.Name); });

TEST_F(TwoStageLoopTest, RunsWithOneStageWhereTheOutputsSteerTheReading)
{
    const fs::path input = Fixture("dvd.mpg", DvdLikeClip(1.0));
    struct TCase {
        const char* Name;
        TOptions Options;
        int Stages;
    };
    const TCase cases[] = {
        {"plain", {{"vcodec", "mpeg4"}}, 2},
        {"frame limit", {{"vcodec", "mpeg4"}, {"vframes", "5"}}, 1},
        {"size limit", {{"vcodec", "mpeg4"}, {"fs", "100000000"}}, 1},
        {"rate emulation", {{"vcodec", "mpeg4"}, {"t", "0.2"}, {"re", "1"}}, 1},
        {"no video encoder", {{"vcodec", "copy"}, {"acodec", "aac"}}, 1},
    };
    for (const TCase& c : cases) {
        E().InitEngine();
        E().Verbose = 0;
        E().ThreadCount = 0;
        EXPECT_EQ(Convert(input, c.Options, dir_ / "steer.mkv"), "") << c.Name;
        EXPECT_EQ(E().LoopStagesUsed, c.Stages) << c.Name;
    }
    // One codec thread keeps one loop thread unless two are asked for.
    E().InitEngine();
    E().Verbose = 0;
    EXPECT_EQ(Convert(input, {{"vcodec", "mpeg4"}}, dir_ / "one.mkv"), "");
    EXPECT_EQ(E().LoopStagesUsed, 1);
}

// With two stages the reading side crops (and, while the output side is behind, scales) the
// pictures of a video stream with one encoder, unless something draws on the decoded picture
// first (a hook, a burned subtitle) or a filter graph does the scaling.
TEST_F(TwoStageLoopTest, PicturesArePreparedOnTheReadingSideWhereNothingDrawsFirst)
{
    const fs::path input = Fixture("dvd.mpg", DvdLikeClip(1.0));
    struct TCase {
        const char* Name;
        TOptions Options;
        bool Hook;
        bool Early;
    };
    const TCase cases[] = {
        {"scaled", {{"vcodec", "mpeg4"}, {"s", "320x240"}}, false, true},
        {"cropped and scaled", {{"vcodec", "mpeg4"}, {"croptop", "16"}, {"s", "320x240"}}, false, true},
        {"same size", {{"vcodec", "mpeg4"}}, false, false},
        {"filter graph", {{"vcodec", "mpeg4"}, {"vf", "scale=320:240"}}, false, false},
        {"hook", {{"vcodec", "mpeg4"}, {"s", "320x240"}}, true, false},
    };
    for (const TCase& c : cases) {
        E().InitEngine();
        E().Verbose = 0;
        E().ThreadCount = 1;
        E().LoopStages = 2;
        E().ProgressInterval = 0;
        int hooked = 0;
        if (c.Hook) {
            E().OnCustomHook = [&](vek::TObject*, vek::TBitmap*, int, std::int64_t, bool& update, bool&) {
                ++hooked;
                update = false;
            };
        }
        int seen = -1; // PreparedEarly of the video output as the output side saw it
        E().OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int, int) {
            for (const vek::TOutputStream& ost : E().Tables.OutputStreams) {
                if (seen < 0 && ost.EncodingNeeded && ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO) {
                    seen = ost.PreparedEarly ? 1 : 0;
                }
            }
        };
        ASSERT_EQ(Convert(input, c.Options, dir_ / "early.mkv"), "") << c.Name;
        EXPECT_EQ(E().LoopStagesUsed, 2) << c.Name;
        EXPECT_EQ(seen, c.Early ? 1 : 0) << c.Name;
        EXPECT_EQ(hooked > 0, c.Hook) << c.Name;
        E().OnCustomHook = nullptr;
        E().OnProgress = nullptr;
    }
}

// The threads of the codecs as opened, seen from the worker during the run.
struct TOpenedThreads {
    int Decoder = -1;
    int DecoderType = -1;
    int Encoder = -1;
    int EncoderType = -1;
};

struct TThreadsCase {
    const char* Name;
    const char* SourceCodec; // video codec of the source clip
    const char* Encoder;
    int ThreadCount;
    int Decoder;         // expected thread_count; -2: the machine's cores over the stages
    int DecoderType;     // expected active_thread_type (none when that share is one thread)
    int Encoder_;
    int EncoderType;
    int Stages = 1;      // the loop's stages
};

class CodecThreadsTest : public TwoStageLoopTest, public ::testing::WithParamInterface<TThreadsCase> {};

TEST_P(CodecThreadsTest, ReachTheOpenedCodecs)
{
    const TThreadsCase& c = GetParam();
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = c.SourceCodec;
    media.Video.Width = 320;
    media.Video.Height = 240;
    media.Audio.Present = false;
    media.Duration = 1.0;
    const fs::path input = Fixture(std::string("src_") + c.SourceCodec + ".mkv", media);
    E().ThreadCount = c.ThreadCount;
    E().LoopStages = c.Stages;
    E().ProgressInterval = 0;
    TOpenedThreads seen;
    E().OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int, int) {
        if (seen.Decoder >= 0) {
            return;
        }
        for (const vek::TInputStream& ist : E().Tables.InputStreams) {
            if (ist.DecodingNeeded && ist.St->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                seen.Decoder = ist.Decoder->thread_count;
                seen.DecoderType = ist.Decoder->active_thread_type;
            }
        }
        for (const vek::TOutputStream& ost : E().Tables.OutputStreams) {
            if (ost.EncodingNeeded && ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO) {
                seen.Encoder = ost.Enc->thread_count;
                seen.EncoderType = ost.Enc->active_thread_type;
            }
        }
    };
    ASSERT_EQ(Convert(input, {{"vcodec", c.Encoder}, {"b", "300k"}}, dir_ / "threads.mkv"), "");
    ASSERT_EQ(E().LoopStagesUsed, c.Stages);
    const int share = std::max(1, vek::MachineCoreCount() / c.Stages);
    EXPECT_EQ(seen.Decoder, c.Decoder == -2 ? share : c.Decoder);
    EXPECT_EQ(seen.DecoderType, c.Decoder == -2 && share == 1 ? 0 : c.DecoderType);
    EXPECT_EQ(seen.Encoder, c.Encoder_ == -2 ? share : c.Encoder_);
    EXPECT_EQ(seen.EncoderType, c.Encoder_ == -2 && share == 1 ? 0 : c.EncoderType);
}

constexpr int Slice = FF_THREAD_SLICE;

INSTANTIATE_TEST_SUITE_P(
    Codecs, CodecThreadsTest,
    ::testing::Values(
        // One thread: no threading at all.
        TThreadsCase{"OneThreadH264Mpeg4", "libx264", "mpeg4", 1, 1, 0, 1, 0},
        // Decoders work in slices (H.264, MPEG-2): frame threads would delay the pictures
        // against the packets' clock. Encoders: frame threads where they have them, slices
        // otherwise (MPEG-4).
        TThreadsCase{"ThreeThreadsH264Mpeg4", "libx264", "mpeg4", 3, 3, Slice, 3, Slice},
        TThreadsCase{"ThreeThreadsMpeg2Mpeg4", "mpeg2video", "mpeg4", 3, 3, Slice, 3, Slice},
        // 0 with one stage: one per core for the libraries' codecs; libx264 sizes its own pool
        // (its context keeps the 0 it was given and reports no library threading).
        TThreadsCase{"CoresH264Mpeg4", "libx264", "mpeg4", 0, -2, Slice, -2, Slice},
        TThreadsCase{"CoresMpeg2X264", "mpeg2video", "libx264", 0, -2, Slice, 0, 0},
        // With two stages the cores are shared out: on two cores each codec runs alone on its
        // stage's thread. A given count is taken as it is.
        TThreadsCase{"CoresSharedByTwoStages", "mpeg2video", "mpeg4", 0, -2, Slice, -2, Slice, 2},
        TThreadsCase{"CoresSharedByTwoStagesX264", "mpeg2video", "libx264", 0, -2, Slice, 0, 0, 2},
        TThreadsCase{"ThreeThreadsTwoStages", "mpeg2video", "mpeg4", 3, 3, Slice, 3, Slice, 2}),
    [](const ::testing::TestParamInfo<TThreadsCase>& info) { return std::string(info.param.Name); });

// A run that is long enough to be stopped or paused in the middle.
class TwoStageControlTest : public TwoStageLoopTest {
protected:
    void StartLong(const fs::path& output, int slots)
    {
        const fs::path input = Fixture("long.mpg", DvdLikeClip(20.0));
        E().ThreadCount = 1;
        E().LoopStages = 2;
        E().LoopQueueSlots = slots;
        E().ProgressInterval = 0;
        ASSERT_TRUE(E().OpenInputFile(input.string()));
        E().SetOption("vcodec", "mpeg4");
        E().SetOption("s", "160x128");
        E().SetOption("acodec", "mp2");
        ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1);
    }

    // Waits (a few seconds at most) for the condition; false when it did not come.
    template <typename F> static bool Within(F condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(TwoStageControlTest, StopInTheMiddleEndsBothStagesAndKeepsTheOutput)
{
    for (int slots : {1, 16}) {
        E().InitEngine();
        E().Verbose = 0;
        const fs::path output = dir_ / ("stopped" + std::to_string(slots) + ".mkv");
        StartLong(output, slots);
        std::atomic<int> reports{0};
        std::atomic<std::int64_t> stoppedAt{0};
        E().OnProgress = [&](vek::TObject*, int FileIndex, std::int64_t, std::int64_t Time, std::int64_t, float,
                             float, int, int) {
            if (++reports == 5 && FileIndex >= 0) {
                stoppedAt = Time;
                E().Stop(false); // from the output side itself
            }
        };
        ASSERT_NE(E().StartConvert(true), nullptr);
        E().Resume();
        ASSERT_TRUE(Within([&] { return !E().Running; })) << "the run did not end after the stop";
        E().Stop(true); // joins the worker
        EXPECT_EQ(E().LoopStagesUsed, 2);
        EXPECT_FALSE(E().Finished);
        EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const TFixtureProbe probe = ProbeMediaFixture(output, true);
        EXPECT_GT(probe.Duration, 0.0);
        EXPECT_LT(probe.Duration, static_cast<double>(stoppedAt) / 1e6 + 1.5) << slots << " slots";
    }
}

TEST_F(TwoStageControlTest, PauseHoldsBothStagesUntilStop)
{
    const fs::path output = dir_ / "paused.mkv";
    StartLong(output, 4);
    std::atomic<int> reports{0};
    E().OnProgress = [&](vek::TObject*, int FileIndex, std::int64_t, std::int64_t, std::int64_t, float, float, int,
                         int) {
        if (++reports == 5 && FileIndex >= 0) {
            E().Pause();
        }
    };
    ASSERT_NE(E().StartConvert(true), nullptr);
    E().Resume();
    ASSERT_TRUE(Within([&] { return (E().Paused() && E().HeldAtPause()) || !E().Running; }));
    ASSERT_TRUE(E().HeldAtPause()) << "the run went on to its end";
    const int reportsHeld = reports;
    const std::int64_t bytesHeld = E().VideoSize + E().AudioSize;
    const std::uintmax_t fileHeld = fs::file_size(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(E().HeldAtPause());
    EXPECT_TRUE(E().Running);
    EXPECT_EQ(reports, reportsHeld);
    EXPECT_EQ(E().VideoSize + E().AudioSize, bytesHeld);
    EXPECT_EQ(fs::file_size(output), fileHeld);

    // Resumed, it goes on; paused again, it holds again; a stop while held ends it.
    E().Resume();
    ASSERT_TRUE(Within([&] { return reports > reportsHeld + 3 || !E().Running; }));
    E().Pause();
    ASSERT_TRUE(Within([&] { return E().HeldAtPause() || !E().Running; }));
    E().Stop(false);
    ASSERT_TRUE(Within([&] { return !E().Running; })) << "the run did not end after the stop";
    E().Stop(true);
    EXPECT_FALSE(E().Finished);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_GT(ProbeMediaFixture(output, true).Duration, 0.0);
}

// A failure of the output side ends the reading stage too, and is the run's error.
TEST_F(TwoStageLoopTest, OutputFailureEndsTheReadingStage)
{
    const fs::path input = Fixture("dvd.mpg", DvdLikeClip(2.0));
    E().ThreadCount = 1;
    E().LoopStages = 2;
    E().LoopQueueSlots = 2;
    E().ProgressInterval = 0;
    int calls = 0;
    E().OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int, int) {
        if (++calls == 3) {
            throw vek::FFmpegException("output side failed");
        }
    };
    EXPECT_NE(Convert(input, {{"vcodec", "mpeg4"}}, dir_ / "failed.mkv"), "");
    EXPECT_TRUE(E().ErrorOccurred);
    EXPECT_EQ(E().ErrorMessage, "output side failed");
    EXPECT_EQ(E().LoopStagesUsed, 2);
}

} // namespace
} // namespace vektest

namespace vektest {
namespace {

// Only the times and sizes' order of the packets: what codec threads must not change.
std::vector<std::string> PacketTimes(const fs::path& path)
{
    std::vector<std::string> times;
    for (const std::string& packet : PacketList(path)) {
        // stream, pts, dts, duration, flags
        size_t end = 0;
        for (int field = 0; field < 5 && end != std::string::npos; ++field) {
            end = packet.find(' ', end + 1);
        }
        times.push_back(packet.substr(0, end));
    }
    return times;
}

// A source whose decoder could use frame threads (MPEG-4 in Matroska, 3 s): with codec
// threads the output has the pictures and sound of one thread at the same times.
TEST_F(TwoStageLoopTest, CodecThreadsKeepThePicturesTimes)
{
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Video.Width = 176;
    media.Video.Height = 144;
    media.Audio.Codec = "mp2";
    media.Audio.SampleRate = 48000;
    media.Duration = 3.0;
    const fs::path input = Fixture("mpeg4.mkv", media);
    const TOptions options = {{"vcodec", "wmv2"}, {"acodec", "wmav2"}, {"r", "25"}};
    std::vector<std::string> times[2];
    const int threads[2] = {1, 3};
    for (int k = 0; k < 2; ++k) {
        E().InitEngine();
        E().Verbose = 0;
        E().ThreadCount = threads[k];
        const fs::path output = dir_ / ("threads" + std::to_string(threads[k]) + ".wmv");
        ASSERT_EQ(Convert(input, options, output), "");
        EXPECT_EQ(E().LoopStagesUsed, threads[k] == 1 ? 1 : 2);
        times[k] = PacketTimes(output);
    }
    ASSERT_GT(times[0].size(), 75u);
    EXPECT_EQ(times[1], times[0]);
}

} // namespace
} // namespace vektest
