/*
 * Tests the engine's lifecycle state: what a newly constructed engine holds, what InitEngine
 * creates and resets, and what CloseAll releases or keeps. ExpectDefaults is the shared check of
 * plain default values, applied after construction without libraries, after the fixture's
 * InitEngine, and after a second InitEngine that must undo a long list of options and run flags.
 * The CloseAll tests put input and output containers into the engine's slots by hand through the
 * library file opener. They then check that the slots and counts are cleared, that an output with
 * no bytes is deleted while one with bytes stays, and that no custom I/O stays open.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/CustomFFmpeg.h"
#include "media/LibraryFileOpener.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

using namespace vek;
using vektest::EngineTest;

namespace {

// The plain values a constructed engine starts with; InitEngine must bring a used engine back to
// exactly these.
void ExpectDefaults(const TCustomFFmpeg& e)
{
    EXPECT_EQ(e.MaxFiles, 20);
    EXPECT_EQ(e.InputCount, 0);
    EXPECT_EQ(e.OutputCount, 0);
    EXPECT_EQ(e.MaxFrames, (std::array<int, 4>{2147483647, 2147483647, 2147483647, 2147483647}));
    EXPECT_EQ(e.TopFieldFirst, -1);
    EXPECT_EQ(e.IntraDcPrecision, 8);
    EXPECT_EQ(e.LoopOutput, -1);
    EXPECT_EQ(e.AudioSampleRate, 44100);
    EXPECT_EQ(e.AudioChannels, 2);
    EXPECT_FLOAT_EQ(e.AudioQScale, -99999.0f);
    EXPECT_FLOAT_EQ(e.MuxPreload, 0.5f);
    EXPECT_FLOAT_EQ(e.MuxMaxDelay, 0.7f);
    EXPECT_EQ(e.RecordingTime, INT64_MAX);
    EXPECT_EQ(e.VideoSyncMethod, -1);
    EXPECT_EQ(e.AudioSyncMethod, 0);
    EXPECT_FLOAT_EQ(e.AudioDriftThreshold, 0.1f);
    EXPECT_EQ(e.AudioVolume, 256);
    EXPECT_EQ(e.Verbose, 1);
    EXPECT_EQ(e.ThreadCount, 1);
    EXPECT_FLOAT_EQ(e.DtsDeltaThreshold, 10.0f);
    EXPECT_EQ(e.SwsFlags, 4);
    EXPECT_EQ(e.VideoEncodeBufferSize, 262144);
    EXPECT_EQ(e.FramePixFmt, -1);
    EXPECT_EQ(e.AudioSampleFmt, -1);
    EXPECT_EQ(e.TotalDuration, -1);
    EXPECT_EQ(e.FrameRate.num, 0);
    EXPECT_EQ(e.FrameRate.den, 0);
    EXPECT_FALSE(e.ErrorOccurred);
    EXPECT_EQ(e.OutputSink.Name, "ffmpeg_output");
    EXPECT_EQ(e.OutputSink.InputPadName, "default");
    EXPECT_EQ(e.ProgressInterval, 500000);
    EXPECT_EQ(e.PreviewInterval, 100000);
    EXPECT_TRUE(e.ConvertFinishedEvent.IsSet());
    EXPECT_TRUE(e.TerminateFinishedEvent.IsSet());
}

TEST(EngineConstruction, HasTheDefaultsWithoutLibraries)
{
    // Construction needs no media library: it only sets values.
    TCustomFFmpeg engine;
    ExpectDefaults(engine);
    // The codec option contexts come from InitEngine, not from the constructor, so slot 0 is still
    // null on an engine that was only constructed.
    EXPECT_EQ(engine.OptionContexts.CodecContexts[0], nullptr);
}

TEST_F(EngineTest, InitEngineCreatesTheOptionContexts)
{
    ExpectDefaults(E());
    // After InitEngine every codec slot is filled, as are the format and scaler contexts; without
    // them SetGenericOption takes no library option, as the CloseAll test shows.
    for (AVCodecContext* context : E().OptionContexts.CodecContexts) {
        EXPECT_NE(context, nullptr);
    }
    EXPECT_NE(E().OptionContexts.FormatContext, nullptr);
    EXPECT_NE(E().OptionContexts.ScalerContext, nullptr);
}

TEST_F(EngineTest, InitEngineResetsEveryOptionAndRunFlag)
{
    // Takes the text of a freshly initialised engine, dirties each group of values Fingerprint
    // covers along with the run flags, then proves that a second InitEngine gives back the
    // identical text.
    const std::string fresh = Fingerprint(E());
    TCustomFFmpeg& e = E();
    e.SetOption("s", "640x480");
    e.SetOption("r", "25");
    e.SetOption("vcodec", "copy");
    e.SetOption("acodec", "mp2");
    // A 64-field matrix text: "1" followed by 63 commas.
    e.SetOption("intra_matrix", "1" + std::string(63, ','));
    e.SetOption("metadata", "title=x");
    e.SetOption("map", "0:0");
    e.SetOption("itsscale", "0:2");
    e.SetOption("streamid", "1:5");
    e.SetOption("b", "500000");
    e.SetOption("vstats_file", "x.log");
    e.SetOption("vbsf", "null");
    e.SetOption("t", "10");
    e.Running = true;
    e.StopRequested = true;
    e.Finished = true;
    e.Terminated = true;
    e.Join = true;
    e.ErrorOccurred = true;
    e.HookFrameNumber = 9;
    e.VideoEncodeBufferSize = 1843400;
    e.PendingFormatOptions.Set("muxrate", "1");
    // If none of these changes reached the fingerprint, the equality after InitEngine would prove
    // nothing, so the test stops here.
    ASSERT_NE(Fingerprint(e), fresh);

    e.InitEngine();
    EXPECT_EQ(Fingerprint(e), fresh);
    ExpectDefaults(e);
    EXPECT_FALSE(e.Running);
    EXPECT_FALSE(e.StopRequested);
    EXPECT_FALSE(e.Finished);
    EXPECT_FALSE(e.Terminated);
    EXPECT_FALSE(e.Join);
    EXPECT_EQ(e.HookFrameNumber, 0);
    // The list of library option names set since init is emptied; Fingerprint includes its size.
    EXPECT_TRUE(e.OptionContexts.OptionNames.empty());
}

TEST_F(EngineTest, CloseAllReleasesButKeepsPlainValues)
{
    TCustomFFmpeg& e = E();
    // CloseAll clears the strings, the matrix, the buffers and the option contexts, but leaves
    // numeric option values such as the frame size and the video codec tag in place.
    e.SetOption("s", "320x240");
    e.SetOption("vcodec", "mpeg4");
    e.SetOption("acodec", "mp2");
    e.SetOption("scodec", "dvdsub");
    e.SetOption("vlang", "eng");
    e.SetOption("alang", "ger");
    e.SetOption("slang", "fre");
    e.SetOption("stag", "abcd");
    e.SetOption("vtag", "XVID");
    e.SetOption("tvstd", "pal");
    e.SetOption("rc_override", "0,10,2");
    e.SetOption("inter_matrix", "2" + std::string(63, ','));
    e.SetOption("vstats_file", "x.log");
    e.AudioBuffer.resize(4096);
    e.VideoEncodeBuffer.resize(4096);
    e.HookPictureBuffer.resize(4096);

    e.CloseAll();
    EXPECT_EQ(e.VideoCodecName, "");
    EXPECT_EQ(e.AudioCodecName, "");
    EXPECT_EQ(e.SubtitleCodecName, "");
    EXPECT_EQ(e.VideoLanguage, "");
    EXPECT_EQ(e.AudioLanguage, "");
    EXPECT_EQ(e.SubtitleLanguage, "");
    EXPECT_EQ(e.SubtitleCodecTag, 0u);
    EXPECT_EQ(e.VideoStandard, "");
    EXPECT_EQ(e.RcOverride, "");
    EXPECT_FALSE(e.InterMatrix);
    EXPECT_EQ(e.VstatsFileName, "");
    // Capacity, not size, is checked: the buffers' memory must be given back, not merely emptied.
    EXPECT_EQ(e.AudioBuffer.capacity(), 0u);
    EXPECT_EQ(e.VideoEncodeBuffer.capacity(), 0u);
    EXPECT_EQ(e.HookPictureBuffer.capacity(), 0u);
    EXPECT_EQ(e.OptionContexts.CodecContexts[0], nullptr);
    // Other option values stay for ResetOptions.
    EXPECT_EQ(e.FrameWidth, 320);
    // The tag that vtag set stays as its numeric value.
    EXPECT_EQ(e.VideoCodecTag, 0x44495658u);
    // Without option contexts a library option is simply not taken.
    EXPECT_FALSE(e.SetGenericOption("g", "10"));
}

TEST_F(EngineTest, CloseAllClosesInputsAndOutputsAndRemovesEmptyOutputs)
{
    vektest::TTempDir dir("engine-close");
    const std::string clip = (dir / "clip.mkv").string();
    vektest::TMediaFixture media;
    media.Audio.Present = false;
    ASSERT_TRUE(vektest::WriteMediaFixture(clip, media));

    TCustomFFmpeg& e = E();
    // The clip is opened straight into input slot 0, bypassing OpenInputFile, so InputCount has to
    // be set by hand.
    ASSERT_EQ(OpenLibraryInput(&e.InputFiles[0], clip, nullptr, nullptr), 0);
    e.InputCount = 1;

    // Two slots of one container, as join mode registers it, and a file nothing was written to.
    const std::string empty = (dir / "empty.avi").string();
    AVFormatContext* output = ff::avformat_alloc_context();
    ASSERT_NE(output, nullptr);
    output->oformat = av_guess_format("avi", nullptr, nullptr);
    ASSERT_EQ(OpenLibraryOutput(&output->pb, empty, AVIO_FLAG_WRITE), 0);
    // Both output slots point at the same context, so CloseAll must leave both of them null.
    e.OutputFiles[0] = output;
    e.OutputFiles[1] = output;
    e.OutputFileNames[0] = empty;
    e.OutputCount = 2;
    e.Join = true;
    // The file exists after the open, so its absence afterwards shows that CloseAll removed the
    // empty output.
    ASSERT_TRUE(std::filesystem::exists(empty));

    e.CloseAll();
    EXPECT_EQ(e.InputCount, 0);
    EXPECT_EQ(e.InputFiles[0], nullptr);
    EXPECT_EQ(e.OutputCount, 0);
    EXPECT_EQ(e.OutputFiles[0], nullptr);
    EXPECT_EQ(e.OutputFiles[1], nullptr);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_TRUE(std::filesystem::exists(clip));
    // No custom I/O handle opened through the library opener may stay open once CloseAll has run.
    EXPECT_EQ(OpenCustomIOCount(), 0);
}

TEST_F(EngineTest, CloseAllKeepsOutputsWithContent)
{
    vektest::TTempDir dir("engine-close");
    const std::string name = (dir / "kept.avi").string();
    AVFormatContext* output = ff::avformat_alloc_context();
    ASSERT_NE(output, nullptr);
    output->oformat = av_guess_format("avi", nullptr, nullptr);
    ASSERT_EQ(OpenLibraryOutput(&output->pb, name, AVIO_FLAG_WRITE), 0);
    const unsigned char bytes[] = {1, 2, 3};
    // Three bytes reach the file through pb; after CloseAll it must still exist and hold exactly
    // these 3 bytes.
    avio_write(output->pb, bytes, sizeof bytes);
    E().OutputFiles[0] = output;
    E().OutputFileNames[0] = name;
    E().OutputCount = 1;

    E().CloseAll();
    ASSERT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(std::filesystem::file_size(name), 3u);
}

} // namespace
