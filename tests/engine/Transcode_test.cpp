// Input opening, output creation, stream copy through the loop, and run control, on real
// files written at test time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/ConvertThread.h"
#include "platform/MainThreadDispatcher.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// A short MPEG-2 program stream with MP2 audio, written once per test.
class TranscodeTest : public EngineTest {
protected:
    // Every test in this fixture runs with Verbose 0.
    void SetUp() override
    {
        EngineTest::SetUp();
        E().Verbose = 0;
    }

    // A clip is written only once per name within a test's directory. A later call with the same
    // name returns the existing file, even if `seconds` differs.
    fs::path Clip(const std::string& name, double seconds = 2.0)
    {
        const fs::path path = dir_ / name;
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = seconds;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    // Input, stream copy of both types, one output; returns OpenOutputFile's result.
    int CopySetup(const fs::path& input, const fs::path& output)
    {
        EXPECT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
        E().SetOption("vcodec", "copy");
        E().SetOption("acodec", "copy");
        return E().OpenOutputFile(output.string(), false);
    }

    // Joins the log lines at warning level or more severe (lower level values), one per line, to
    // append to failure messages.
    std::string LogText()
    {
        std::string text;
        for (const TLogLine& line : Log()) {
            if (line.Level <= vek::llWarning) {
                text += "\n" + line.Text;
            }
        }
        return text;
    }

    // Each test gets its own temporary directory.
    TTempDir dir_{"vekengine4"};
};

struct TContainerCase {
    const char* Extension;
};

class StreamCopyTest : public TranscodeTest, public ::testing::WithParamInterface<TContainerCase> {};

TEST_P(StreamCopyTest, KeepsStreamsPacketsAndDuration)
{
    const fs::path input = Clip("in.mpg");
    const fs::path output = dir_ / (std::string("out.") + GetParam().Extension);
    // A single non-joined output is expected to return 1; failures return -1.
    ASSERT_EQ(CopySetup(input, output), 1) << E().LastError;
    E().StartConvert(false);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();
    EXPECT_TRUE(E().Finished);
    // After a full run, both Finished and Terminated are set.
    EXPECT_TRUE(E().Terminated);

    const TFixtureProbe source = ProbeMediaFixture(input, true);
    const TFixtureProbe copy = ProbeMediaFixture(output, true);
    ASSERT_EQ(copy.CountOf("video"), 1);
    ASSERT_EQ(copy.CountOf("audio"), 1);
    EXPECT_EQ(copy.First("video")->CodecName, "mpeg2video");
    // MP4 files declare MPEG audio of any layer with one object type, read back as "mp3".
    EXPECT_TRUE(copy.First("audio")->CodecName == "mp2" || copy.First("audio")->CodecName == "mp3");
    // Stream copy must keep every packet of each stream.
    EXPECT_EQ(copy.First("video")->PacketCount, source.First("video")->PacketCount);
    EXPECT_EQ(copy.First("audio")->PacketCount, source.First("audio")->PacketCount);
    EXPECT_NEAR(copy.Duration, source.Duration, 0.06); // one video frame plus rounding
    EXPECT_TRUE(LoggedContaining("Stream mapping:"));
    // The mapping line shows input 0 stream 0 going to output 0 stream 0.
    EXPECT_TRUE(Logged(vek::llVerbose, "  Stream #0.0 -> #0.0 (Video)"));
}

INSTANTIATE_TEST_SUITE_P(Containers, StreamCopyTest,
                         ::testing::Values(TContainerCase{"mkv"}, TContainerCase{"mp4"}, TContainerCase{"avi"}),
                         [](const auto& info) { return std::string(info.param.Extension); });

TEST_F(TranscodeTest, CopyStartsAtKeyFrameUnlessCopyinkf)
{
    const fs::path input = Clip("in.mpg");
    const TFixtureProbe source = ProbeMediaFixture(input, true);
    const std::int64_t sourceVideo = source.First("video")->PacketCount;
    // Both settings run in one test. InitEngine resets the engine between them, and Verbose is set
    // again afterwards.
    for (const bool copyinkf : {false, true}) {
        E().InitEngine();
        E().Verbose = 0;
        // Starting 0.3 s in lands inside the first group of pictures: before its next key frame.
        const fs::path output = dir_ / (copyinkf ? "inkf.mkv" : "key.mkv");
        ASSERT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
        E().SetOption("vcodec", "copy");
        E().SetOption("an", "1");
        if (copyinkf) {
            E().SetOption("copyinkf", "1");
        }
        // The start time is in microseconds: 300000 is 0.3 s.
        E().SetStartTime(300000);
        ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
        E().StartConvert(false);
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const TFixtureProbe copy = ProbeMediaFixture(output, true);
        const TFixtureStream* video = copy.First("video");
        ASSERT_NE(video, nullptr);
        // 0.3 s at 25 fps skips about 7 frames; without copyinkf the rest of that group goes too.
        if (copyinkf) {
            // The 2 s source at 25 fps holds 50 video packets. With copyinkf, between 41 and 45
            // must remain.
            EXPECT_GE(video->PacketCount, sourceVideo - 9);
            EXPECT_LT(video->PacketCount, sourceVideo - 4);
        } else {
            // Without copyinkf, at most 38 packets may remain.
            EXPECT_LE(video->PacketCount, sourceVideo - 12);
        }
    }
}

// Each failure returns false, sets LastError and leaves InputCount at 0.
TEST_F(TranscodeTest, InputFailuresAreReturned)
{
    EXPECT_FALSE(E().OpenInputFile((dir_ / "missing.mpg").string()));
    EXPECT_EQ(E().LastError, (dir_ / "missing.mpg").string() + ": No such file or directory");

    // An audio codec given as the video decoder is refused by type, and VideoCodecName is left
    // empty afterwards.
    E().SetOption("vcodec", "mp2");
    EXPECT_FALSE(E().OpenInputFile(Clip("in.mpg").string()));
    EXPECT_EQ(E().LastError, "Invalid decoder type 'mp2'");
    EXPECT_TRUE(E().VideoCodecName.empty());
    EXPECT_EQ(E().InputCount, 0);

    E().SetOption("acodec", "no-such-codec");
    EXPECT_FALSE(E().OpenInputFile(Clip("in.mpg").string()));
    EXPECT_EQ(E().LastError, "Unknown decoder 'no-such-codec'");

    // No program 77 exists in the clip.
    E().SetProgramId(77);
    EXPECT_FALSE(E().OpenInputFile(Clip("in.mpg").string()));
    EXPECT_EQ(E().LastError, "Specified program id not found");

    // An unknown input format throws instead of returning false. The inner catch checks the
    // message and rethrows, so EXPECT_THROW still sees the exception type.
    E().FormatName = "no-such-format";
    EXPECT_THROW(
        {
            try {
                E().OpenInputFile(Clip("in.mpg").string());
            } catch (const vek::FFmpegException& e) {
                EXPECT_STREQ(e.what(), "Unknown input format: \"no-such-format\"");
                throw;
            }
        },
        vek::FFmpegException);
    EXPECT_EQ(E().InputCount, 0);
}

TEST_F(TranscodeTest, InputOpeningFillsPendingValues)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string())) << E().LastError;
    // Opening an input fills the pending output values from it: 160x120 at 4:3 and 25 fps, stereo
    // at 44100 Hz, and a TotalDuration in microseconds of about 2 s. One decoder is created per
    // stream.
    EXPECT_EQ(E().FrameWidth, 160);
    EXPECT_EQ(E().FrameHeight, 120);
    EXPECT_NEAR(E().FrameAspectRatio, 4.0 / 3.0, 0.01);
    EXPECT_EQ(E().FrameRate.num / E().FrameRate.den, 25);
    EXPECT_EQ(E().AudioChannels, 2);
    EXPECT_EQ(E().AudioSampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(E().TotalDuration) / 1e6, 2.0, 0.1);
    EXPECT_EQ(E().InputDecoders.size(), 2u);
}

TEST_F(TranscodeTest, OutputFailuresAreReturned)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    // Each output failure returns -1 with the reason in LastError.
    EXPECT_EQ(E().OpenOutputFile((dir_ / "out.nosuchext").string(), false), -1);
    EXPECT_EQ(E().LastError, "Unable to find a suitable output format for '" + (dir_ / "out.nosuchext").string() + "'");

    E().FormatName = "nosuchmuxer";
    EXPECT_EQ(E().OpenOutputFile((dir_ / "out.mkv").string(), false), -1);
    EXPECT_EQ(E().LastError, "Requested output format 'nosuchmuxer' is not a suitable output format");
    // Cleared so the following cases fail for their own reason.
    E().FormatName.clear();

    E().SetOption("vcodec", "mp2");
    EXPECT_EQ(E().OpenOutputFile((dir_ / "out.mkv").string(), false), -1);
    EXPECT_EQ(E().LastError, "new_video_stream fail: Invalid encoder type 'mp2'");

    EXPECT_EQ(E().OpenOutputFile((dir_ / "no-dir" / "out.mkv").string(), false), -1);
    EXPECT_EQ(E().LastError, (dir_ / "no-dir" / "out.mkv").string() + ": No such file or directory");
    // None of the failed attempts leaves an output open.
    EXPECT_EQ(E().OutputCount, 0);

    // With no output open, "newaudio" throws instead of adding a stream.
    EXPECT_THROW(E().SetOption("newaudio", ""), vek::FFmpegException);
}

TEST_F(TranscodeTest, OutputStreamsFollowOptions)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    // "0:33" gives output stream 0 the id 33. Of the two title entries, the first one, "A", is the
    // one kept.
    E().SetOption("streamid", "0:33");
    E().SetOption("metadata", "title=A");
    E().SetOption("metadata", "title=B");
    E().SetOption("vcodec", "copy");
    E().SetOption("acodec", "copy");
    // Volume 512 together with audio copy is accepted here and only fails at run time.
    E().SetVolume(512);
    ASSERT_EQ(E().OpenOutputFile((dir_ / "out.mkv").string(), false), 1) << E().LastError;
    AVFormatContext* oc = E().OutputFiles[0];
    ASSERT_EQ(oc->nb_streams, 2u);
    EXPECT_EQ(oc->streams[0]->id, 33);
    EXPECT_STREQ(ff::av_dict_get(oc->metadata, "title", nullptr, 0)->value, "A");
    E().SetOption("acodec", "copy");
    // Adds a third stream to the open output, using the acodec copy set just before.
    // OutputStreamCopy[0][2] marks it as copied.
    E().SetOption("newaudio", "");
    EXPECT_EQ(oc->nb_streams, 3u);
    EXPECT_TRUE(E().OutputStreamCopy[0][2]);
    // The volume conflict shows at run time; the empty output is then removed.
    E().StartConvert(false);
    EXPECT_TRUE(E().ErrorOccurred);
    EXPECT_EQ(E().ErrorMessage, "-acodec copy and -vol are incompatible (frames are not decoded)");
    EXPECT_FALSE(fs::exists(dir_ / "out.mkv"));
}

struct TSetupFailure {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Options; // applied before the output
    const char* Message;
};

class SetupFailureTest : public TranscodeTest, public ::testing::WithParamInterface<TSetupFailure> {};

TEST_P(SetupFailureTest, RecordsTheError)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    for (const auto& [name, value] : GetParam().Options) {
        E().SetOption(name, value);
    }
    // Counts OnTerminate calls; a failed run must fire it exactly once.
    std::atomic<int> terminated{0};
    E().OnTerminate = [&](vek::TObject*) { ++terminated; };
    ASSERT_EQ(E().OpenOutputFile((dir_ / "out.mkv").string(), false), 1) << E().LastError;
    E().StartConvert(false);
    EXPECT_TRUE(E().ErrorOccurred);
    EXPECT_EQ(E().ErrorMessage, GetParam().Message);
    EXPECT_FALSE(E().Finished);
    EXPECT_EQ(terminated, 1);
    // A failed run must not leave its output file behind.
    EXPECT_FALSE(fs::exists(dir_ / "out.mkv"));
}

// MapCount gives one map for two streams. MapMissing names a stream the clip lacks. MapType sends
// the audio input stream to the video output slot. MetaMap names input file 3 when only input 0 is
// open.
INSTANTIATE_TEST_SUITE_P(
    Failures, SetupFailureTest,
    ::testing::Values(
        TSetupFailure{"NoStream", {{"vn", "1"}, {"an", "1"}}, "Output file #0 does not contain any stream"},
        TSetupFailure{"MapCount",
                      {{"vcodec", "copy"}, {"acodec", "copy"}, {"map", "0.0"}},
                      "Number of stream maps must match number of output streams"},
        TSetupFailure{"MapMissing",
                      {{"vcodec", "copy"}, {"acodec", "copy"}, {"map", "0.0"}, {"map", "0.5"}},
                      "Could not find input stream #0.5"},
        TSetupFailure{"MapType",
                      {{"vcodec", "copy"}, {"acodec", "copy"}, {"map", "0.1"}, {"map", "0.0"}},
                      "Codec type mismatch for mapping #0.1 (Audio) -> #0.0 (Video)"},
        TSetupFailure{"MetaMap",
                      {{"vcodec", "copy"}, {"acodec", "copy"}, {"map_meta_data", "0:3"}},
                      "Invalid input file index 3 map_meta_data(0,3)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TranscodeTest, CopyWithHooksFails)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    E().SetOption("vcodec", "copy");
    E().SetOption("an", "1");
    ASSERT_EQ(E().OpenOutputFile((dir_ / "out.mkv").string(), false), 1);
    // The hook is set after the output is opened, so the conflict is found at run time.
    E().OnCustomHook = [](vek::TObject*, vek::TBitmap*, int, std::int64_t, bool&, bool&) {};
    E().StartConvert(false);
    EXPECT_EQ(E().ErrorMessage, "-vcodec copy and CustomHook are incompatible (frames are not decoded)");
}

TEST_F(TranscodeTest, JoinMakesOneContinuousFile)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("a.mpg").string()));
    // The same clip is opened twice, so the joined result can be compared with one copy.
    ASSERT_TRUE(E().OpenInputFile(Clip("a.mpg").string()));
    E().SetOption("vcodec", "copy");
    E().SetOption("acodec", "copy");
    // A joined output returns 2 here, one per input, and no second output may follow it.
    ASSERT_EQ(E().OpenOutputFile((dir_ / "joined.mkv").string(), true), 2) << E().LastError;
    EXPECT_EQ(E().OpenOutputFile((dir_ / "second.mkv").string(), false), -1);
    EXPECT_EQ(E().LastError, "Cannot join more than one output file.");
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_TRUE(E().Finished);
    const TFixtureProbe single = ProbeMediaFixture(Clip("a.mpg"), true);
    const TFixtureProbe joined = ProbeMediaFixture(dir_ / "joined.mkv", true);
    // 2 s plus 2 s gives about 4 s, and the video packet count doubles.
    EXPECT_NEAR(joined.Duration, 2 * single.Duration, 0.1);
    EXPECT_EQ(joined.First("video")->PacketCount, 2 * single.First("video")->PacketCount);
}

TEST_F(TranscodeTest, LimitsEndTheRun)
{
    const fs::path input = Clip("in.mpg");
    // Frame limit.
    ASSERT_EQ(CopySetup(input, dir_ / "frames.mkv"), 1);
    // Set after the output is opened and still applied: exactly 10 video packets.
    E().SetOption("vframes", "10");
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    const TFixtureProbe frames = ProbeMediaFixture(dir_ / "frames.mkv", true);
    EXPECT_EQ(frames.First("video")->PacketCount, 10);

    // Recording time with the start time before opening: the input seeks.
    E().InitEngine();
    E().Verbose = 0;
    // When "ss" is set before opening, the input seeks on open, and StartTime reads 0 afterwards.
    E().SetOption("ss", "0.5");
    ASSERT_EQ(CopySetup(input, dir_ / "before.mkv"), 1);
    EXPECT_EQ(E().StartTime, 0);
    E().SetOption("t", "1");
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    // The seek lands on the key frame before 0.5 s; copying starts there, the limit ends at 1 s.
    const double before = ProbeMediaFixture(dir_ / "before.mkv").Duration;
    // The result may start at the key frame before 0.5 s, so up to 1.6 s is allowed.
    EXPECT_GT(before, 0.9);
    EXPECT_LT(before, 1.6);

    // The same after opening: data before the start is not output.
    E().InitEngine();
    E().Verbose = 0;
    ASSERT_EQ(CopySetup(input, dir_ / "after.mkv"), 1);
    // When "ss" is set after opening, it stays as the start time, and packets before 0.5 s are
    // dropped while reading. About 1 s remains.
    E().SetOption("ss", "0.5");
    E().SetOption("t", "1");
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_NEAR(ProbeMediaFixture(dir_ / "after.mkv").Duration, 1.0, 0.2);
}

TEST_F(TranscodeTest, ShortestEndsAtTheFirstInputEnd)
{
    for (const bool shortest : {false, true}) {
        E().InitEngine();
        E().Verbose = 0;
        ASSERT_TRUE(E().OpenInputFile(Clip("short.mpg", 1.0).string()));
        ASSERT_TRUE(E().OpenInputFile(Clip("long.mpg", 2.0).string()));
        E().SetOption("vcodec", "copy");
        E().SetOption("an", "1");
        // The output is opened with the first video stream. "newvideo" adds a second, and the two
        // maps send input 0 stream 0 and input 1 stream 0 to them in order.
        ASSERT_EQ(E().OpenOutputFile((dir_ / "two.mkv").string(), false), 1) << E().LastError;
        E().SetOption("vcodec", "copy");
        E().SetOption("newvideo", "");
        E().SetOption("map", "0.0");
        E().SetOption("map", "1.0");
        E().Shortest = shortest;
        E().StartConvert(false);
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const TFixtureProbe probe = ProbeMediaFixture(dir_ / "two.mkv", true);
        ASSERT_EQ(probe.CountOf("video"), 2);
        // This stream comes from the 2 s clip. Run to its end it holds 50 packets at 25 fps. With
        // Shortest the run stops after the 1 s input ends, leaving fewer than 40.
        const std::int64_t second = probe.Streams[1].PacketCount;
        if (shortest) {
            EXPECT_LT(second, 40);
        } else {
            EXPECT_EQ(second, 50);
        }
    }
}

TEST_F(TranscodeTest, StopMidRunWritesAPlayableFile)
{
    ASSERT_EQ(CopySetup(Clip("in.mpg"), dir_ / "stopped.mkv"), 1);
    E().ProgressInterval = 0;
    std::atomic<int> terminated{0};
    E().OnProgress = [&](vek::TObject*, int FileIndex, std::int64_t, std::int64_t Time, std::int64_t, float, float, int,
                         int) {
        // The stop is asked for once progress passes 0.5 s (Time is in microseconds).
        if (FileIndex >= 0 && Time > 500000) {
            E().Stop(false);
        }
    };
    E().OnTerminate = [&](vek::TObject*) { ++terminated; };
    // Started on a thread that waits until Resume, and a second start while it exists returns
    // nullptr.
    vek::TConvertThread* thread = E().StartConvert(true);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(E().StartConvert(true), nullptr); // already running
    E().Resume();
    // Waits with no timeout until the run signals that it has finished.
    E().ConvertFinishedEvent.WaitFor(-1);
    // Stopping after the run has ended still leaves the terminate count at one.
    E().Stop(true);
    EXPECT_FALSE(E().Finished);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_EQ(terminated, 1);
    const TFixtureProbe probe = ProbeMediaFixture(dir_ / "stopped.mkv", true);
    // The file holds more than the 0.5 s before the stop and less than the whole 2 s clip.
    EXPECT_GT(probe.Duration, 0.4);
    EXPECT_LT(probe.Duration, 1.9);
}

TEST_F(TranscodeTest, StopWhileWorkerWaitsForMainThread)
{
    // With a queued dispatcher, the worker's Invoke from OnProgress waits for the main thread, and
    // this thread runs the queue only inside Stop. The global is reset at the end so other tests
    // do not use it.
    auto dispatcher = std::make_shared<vek::TQueuedDispatcher>();
    vek::SetMainThreadDispatcher(dispatcher);
    ASSERT_EQ(CopySetup(Clip("in.mpg"), dir_ / "out.mkv"), 1);
    E().ProgressInterval = 0;
    std::atomic<int> onMain{0};
    std::atomic<bool> reached{false};
    E().OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int, int) {
        reached = true;
        vek::MainThreadDispatcher().Invoke([&] { ++onMain; });
    };
    std::atomic<int> terminated{0};
    E().OnTerminate = [&](vek::TObject*) { ++terminated; };
    ASSERT_NE(E().StartConvert(true), nullptr);
    E().Resume();
    // Waits until at least one report has begun, so the worker has reached the Invoke before Stop
    // is called.
    while (!reached) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    E().Stop(true); // runs the worker's pending calls while it waits
    EXPECT_GE(onMain, 1);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(E().Running);
    vek::SetMainThreadDispatcher(nullptr);
}

TEST_F(TranscodeTest, StartRefusalsAndTerminate)
{
    std::atomic<int> terminated{0};
    E().OnTerminate = [&](vek::TObject*) { ++terminated; };
    // With no output, the start is refused, the error is recorded, and OnTerminate still fires
    // once.
    EXPECT_EQ(E().StartConvert(true), nullptr);
    EXPECT_TRUE(E().ErrorOccurred);
    EXPECT_EQ(E().ErrorMessage, "At least one output file must be specified");
    EXPECT_EQ(terminated, 1);
    // Terminated: a further start does nothing until InitEngine.
    EXPECT_EQ(E().StartConvert(true), nullptr);
    EXPECT_EQ(terminated, 1);

    // InitEngine clears the terminated state. Terminating an engine that never started fires
    // OnTerminate once, and a second Terminate does nothing.
    E().InitEngine();
    E().Terminate(true); // never started
    EXPECT_EQ(terminated, 2);
    EXPECT_TRUE(E().Terminated);
    E().Terminate(true);
    EXPECT_EQ(terminated, 2);
}

TEST_F(TranscodeTest, PauseHoldsTheRunUntilStop)
{
    const fs::path output = dir_ / "paused.mkv";
    // A 20 s clip keeps the run far from its end when the pause takes hold.
    ASSERT_EQ(CopySetup(Clip("long.mpg", 20.0), output), 1);
    E().ProgressInterval = 0;
    std::atomic<int> reports{0};
    std::atomic<std::int64_t> pausedAt{0};
    // The worker has written a few reports' worth when the pause is asked for.
    E().OnProgress = [&](vek::TObject*, int FileIndex, std::int64_t, std::int64_t Time, std::int64_t, float, float,
                         int, int) {
        // The pause is asked for from inside the fifth report, and that report's time is kept as
        // the upper bound for the file's length.
        if (++reports == 5 && FileIndex >= 0) {
            pausedAt = Time;
            E().Pause();
        }
    };
    ASSERT_NE(E().StartConvert(true), nullptr);
    E().Resume();
    // Held at its gate once paused (not the gate it is created at), or (when the pause did
    // nothing) at the end of the run.
    while (!(E().Paused() && E().HeldAtPause()) && E().Running) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(E().HeldAtPause()) << "the run went on to its end";
    ASSERT_TRUE(E().Paused());
    // Report count, byte totals and file size are taken while held. After 100 ms all of them must
    // be unchanged.
    const int reportsHeld = reports;
    const std::int64_t bytesHeld = E().VideoSize + E().AudioSize;
    const std::uintmax_t fileHeld = fs::file_size(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nothing more was read, converted or written while paused.
    EXPECT_TRUE(E().HeldAtPause());
    EXPECT_TRUE(E().Running);
    EXPECT_EQ(reports, reportsHeld);
    EXPECT_EQ(E().VideoSize + E().AudioSize, bytesHeld);
    EXPECT_EQ(fs::file_size(output), fileHeld);

    E().Stop(true);
    EXPECT_FALSE(E().Running);
    EXPECT_FALSE(E().Finished);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    // Closed where it was held: a fraction of the 20 s.
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    EXPECT_GT(probe.Duration, 0.0);
    // The file must be shorter than the time at the pause plus 1 s.
    EXPECT_LT(probe.Duration, static_cast<double>(pausedAt) / 1e6 + 1.0);
}

} // namespace
} // namespace vektest
