// The encoding paths on real encoders: every output is decoded to its end again.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/LibAv.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Base fixture that runs one conversion through the engine E() and reads the result back. dir_ is
// a fresh TTempDir per test that holds the inputs and outputs.
class EncodeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Quiet by default. ProgressLineShowsDupAndDropAndStatisticsFile raises Verbose to 1
        // because it needs the progress line in the log.
        E().Verbose = 0;
    }

    // A clip of MPEG-2 video (25 frames/s unless given) and MP2 audio in a program stream.
    fs::path Clip(const std::string& name, double seconds = 1.0, int rate = 25, bool audio = true)
    {
        const fs::path path = dir_ / name;
        // An existing file is reused, so two calls with the same name get the first call's clip
        // whatever seconds, rate or audio they pass. Names must therefore carry the parameters, as
        // FrameRateTest does with "in" + rate.
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Video.FrameRate = {rate, 1};
            media.Audio.Codec = "mp2";
            media.Audio.Present = audio;
            media.Duration = seconds;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    // Options are applied in order after the input is opened and before OpenOutputFile. The
    // ASSERTs inside this void helper only return from Run, so a caller goes on after a failure
    // unless it checks HasFatalFailure.
    void Run(const fs::path& input, const std::vector<std::pair<std::string, std::string>>& options,
             const fs::path& output)
    {
        ASSERT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
        for (const auto& [name, value] : options) {
            E().SetOption(name, value);
        }
        // With one input and join false the expected result is 1.
        // JoinReopensEncodersBetweenSegments gets 2 from two inputs joined.
        ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
        E().StartConvert(false);
        // A failure message carries the engine's error text followed by the logged warnings and
        // errors, to show why the run stopped.
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();
        ASSERT_TRUE(E().Finished);
    }

    std::string LogText()
    {
        std::string text;
        for (const TLogLine& line : Log()) {
            // Keeps lines whose level is llWarning or comes before it in the level order; the rest
            // are dropped.
            if (line.Level <= vek::llWarning) {
                text += "\n" + line.Text;
            }
        }
        return text;
    }

    TTempDir dir_{"vekencode"};
};

// One encoder and container combination with the properties its decoded output must have.
// Audio-only cases set Video false and leave Width, Height and FrameRate at 0, which are then
// never read.
struct TEncodeCase {
    const char* Name;
    const char* Extension;
    std::vector<std::pair<std::string, std::string>> Options;
    bool Video;
    int Width;
    int Height;
    double FrameRate;
    int SampleRate; // 0: no audio
    int Channels;
    // First audio and video times may differ by this much: the clip's own offset is kept by
    // variable-rate containers, and some audio encoders start late by their priming delay.
    double AvTolerance = 0.04;
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TEncodeCase& c, std::ostream* os) { *os << c.Name; }

class EncodeCaseTest : public EncodeTest, public ::testing::WithParamInterface<TEncodeCase> {};

TEST_P(EncodeCaseTest, DecodesToTheEndWithRequestedProperties)
{
    const TEncodeCase& c = GetParam();
    const fs::path output = dir_ / (std::string("out.") + c.Extension);
    // Every case encodes the same one-second clip of MPEG-2 video and MP2 audio.
    Run(Clip("in.mpg"), c.Options, output);
    const TDecoded decoded = DecodeAll(output);
    // Must match Clip's default duration, which is used above.
    const double seconds = 1.0;
    if (c.Video) {
        ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_VIDEO));
        const TDecodedStream& video = decoded.Streams.at(AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(video.Errors, 0);
        EXPECT_EQ(video.Width, c.Width);
        EXPECT_EQ(video.Height, c.Height);
        EXPECT_NEAR(video.FrameRate, c.FrameRate, 0.01);
        // At 25 frames/s the one-second clip should give 25 frames, plus or minus one.
        EXPECT_NEAR(video.Frames, seconds * c.FrameRate, 1.0);
    } else {
        EXPECT_FALSE(decoded.Streams.count(AVMEDIA_TYPE_VIDEO));
    }
    if (c.SampleRate) {
        ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_AUDIO));
        const TDecodedStream& audio = decoded.Streams.at(AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(audio.Errors, 0);
        EXPECT_EQ(audio.SampleRate, c.SampleRate);
        EXPECT_EQ(audio.Channels, c.Channels);
        // Encoder delay and padding of the last frame: within a few coded frames.
        EXPECT_NEAR(static_cast<double>(audio.Frames) / audio.SampleRate, seconds, 0.1);
        // The sound is timed in the encoder's rate: it ends with the clip's, give or take the
        // padding of the last coded frame.
        EXPECT_GE(audio.EndTime, seconds);
        EXPECT_LE(audio.EndTime, seconds + 0.08);
    }
    if (c.Video && c.SampleRate) {
        const double a = decoded.Streams.at(AVMEDIA_TYPE_AUDIO).FirstTime;
        const double v = decoded.Streams.at(AVMEDIA_TYPE_VIDEO).FirstTime;
        // Only checked when both streams exist, since it compares their first decoded times.
        EXPECT_LT(std::fabs(a - v), c.AvTolerance) << "audio " << a << " video " << v;
    }
}

using TOptions = std::vector<std::pair<std::string, std::string>>;

// The last field is given only for the ASF and FLV cases, where the default 0.04 s AvTolerance is
// too tight. Cases without "ar" still expect 44100 Hz output.
INSTANTIATE_TEST_SUITE_P(
    Codecs, EncodeCaseTest,
    ::testing::Values(
        TEncodeCase{"mpeg4_aac", "mp4", TOptions{{"vcodec", "mpeg4"}, {"s", "176x144"}, {"acodec", "aac"}, {"ar", "44100"}},
                    true, 176, 144, 25, 44100, 2},
        TEncodeCase{"libx264_aac", "mp4",
                    TOptions{{"vcodec", "libx264"}, {"vpre", "libx264-ipod"}, {"s", "160x120"}, {"acodec", "aac"}},
                    true, 160, 120, 25, 44100, 2},
        TEncodeCase{"xvid_mp3", "avi",
                    TOptions{{"vcodec", "libxvid"}, {"s", "160x120"}, {"acodec", "libmp3lame"}, {"ar", "44100"}}, true,
                    160, 120, 25, 44100, 2},
        TEncodeCase{"wmv2_wmav2", "asf", TOptions{{"vcodec", "wmv2"}, {"s", "160x120"}, {"acodec", "wmav2"}}, true, 160,
                    120, 25, 44100, 2, 0.1},
        TEncodeCase{"flv_mp3", "flv",
                    TOptions{{"vcodec", "flv"}, {"s", "160x120"}, {"acodec", "libmp3lame"}, {"ar", "22050"}}, true, 160,
                    120, 25, 22050, 2, 0.1},
        TEncodeCase{"h263_aac", "3gp",
                    TOptions{{"vcodec", "h263"}, {"s", "176x144"}, {"acodec", "aac"}, {"ar", "16000"}, {"ac", "1"}},
                    true, 176, 144, 25, 16000, 1},
        TEncodeCase{"mjpeg_pcm", "avi", TOptions{{"vcodec", "mjpeg"}, {"pix_fmt", "yuvj420p"}, {"s", "160x120"}, {"acodec", "pcm_s16le"}}, true,
                    160, 120, 25, 44100, 2},
        TEncodeCase{"vorbis", "ogg", TOptions{{"vn", "1"}, {"acodec", "libvorbis"}}, false, 0, 0, 0, 44100, 2},
        TEncodeCase{"flac", "flac", TOptions{{"vn", "1"}, {"acodec", "flac"}, {"ar", "48000"}}, false, 0, 0, 0, 48000, 2},
        TEncodeCase{"pcm", "wav", TOptions{{"vn", "1"}, {"acodec", "pcm_s16le"}, {"ac", "1"}}, false, 0, 0, 0, 44100, 1},
        TEncodeCase{"ac3", "ac3", TOptions{{"vn", "1"}, {"acodec", "ac3"}, {"ar", "48000"}}, false, 0, 0, 0, 48000, 2},
        TEncodeCase{"ac3_mka", "mka", TOptions{{"vn", "1"}, {"acodec", "ac3"}, {"ar", "48000"}}, false, 0, 0, 0, 48000,
                    2},
        TEncodeCase{"mp3", "mp3", TOptions{{"vn", "1"}, {"acodec", "libmp3lame"}}, false, 0, 0, 0, 44100, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each disc target, with "pal", fixes the output size and audio rate: 352x288 at 44100 Hz for vcd,
// and 720x576 at 48000 Hz for dvd and dv.
TEST_F(EncodeTest, DiscTargetsEncode)
{
    struct TTargetCase {
        const char* Target;
        int Width;
        int Height;
        int SampleRate;
    };
    for (const TTargetCase& target : {TTargetCase{"vcd", 352, 288, 44100}, TTargetCase{"dvd", 720, 576, 48000},
                                      TTargetCase{"dv", 720, 576, 48000}}) {
        SCOPED_TRACE(target.Target);
        // E() is reused across the loop, so it is reinitialised before each target's input is
        // opened.
        E().InitEngine();
        const fs::path output = dir_ / (std::string(target.Target) + ".out");
        ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string())) << E().LastError;
        // The target is set between opening the input and the output, in the same place where Run
        // applies its options.
        E().SetTarget(target.Target, "pal", "pal");
        ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
        E().StartConvert(false);
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const TDecoded decoded = DecodeAll(output);
        ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_VIDEO));
        ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_AUDIO));
        EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Errors, 0);
        EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Width, target.Width);
        EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Height, target.Height);
        // One second at 25 frames/s, plus or minus one frame, whatever the target.
        EXPECT_NEAR(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Frames, 25, 1);
        EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_AUDIO).SampleRate, target.SampleRate);
    }
}

// One frame-rate conversion. Frames is the expected output count, and Dups and Drops say whether
// the engine must report any duplicated or dropped frames.
struct TRateCase {
    const char* Name;
    int InputRate;
    const char* OutputRate;
    int VideoSync;
    int Frames; // output frames for one second
    bool Dups;
    bool Drops;
    // The source is H.264 with B-frames, whose decoder holds several frames back at the end:
    // every frame must then arrive, exactly once and in order.
    bool HeldFrames = false;
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TRateCase& c, std::ostream* os) { *os << c.Name; }

class FrameRateTest : public EncodeTest, public ::testing::WithParamInterface<TRateCase> {};

TEST_P(FrameRateTest, DuplicatesOrDrops)
{
    const TRateCase& c = GetParam();
    const fs::path output = dir_ / "rate.avi";
    // The input rate is part of the file name because Clip reuses an existing file of the same
    // name.
    fs::path input = Clip("in" + std::to_string(c.InputRate) + ".mpg", 1.0, c.InputRate, false);
    // For held-frame cases the MPEG-2 clip is replaced by an H.264 clip at InputRate, written with
    // the fixture's default duration.
    if (c.HeldFrames) {
        input = dir_ / "bframes.mkv";
        TMediaFixture media;
        media.Video.Codec = "libx264";
        media.Video.FrameRate = {c.InputRate, 1};
        media.Audio.Present = false;
        WriteMediaFixture(input, media);
        vektest::TInputFormatPtr source = vektest::OpenMediaInput(input.string());
        // A video_delay of 2 or more means the decoder still holds at least two frames when the
        // input ends.
        ASSERT_GE(source->streams[0]->codecpar->video_delay, 2);
    }
    E().SetVideoSync(c.VideoSync);
    Run(input, {{"vcodec", "mpeg4"}, {"r", c.OutputRate}, {"s", "160x120"}}, output);
    EXPECT_EQ(E().DupCount > 0, c.Dups) << E().DupCount;
    EXPECT_EQ(E().DropCount > 0, c.Drops) << E().DropCount;
    const TDecoded decoded = DecodeAll(output);
    if (!c.HeldFrames) {
        // Without held frames only the decoded count is checked, within one frame.
        EXPECT_NEAR(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Frames, c.Frames, 1);
        return;
    }
    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    // With held frames the count must be exact, and each output picture must carry the next source
    // frame number.
    ASSERT_EQ(static_cast<int>(frames.size()), c.Frames);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Number, static_cast<int>(i));
    }
}

// With automatic sync, 25 to 30 frames/s duplicates about 5 frames per second to reach 30, and 30
// to 25 drops about 5. With sync 0, each of the 25 source frames is written once without dups or
// drops, even though the output rate is 30.
INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest,
                         ::testing::Values(TRateCase{"Up25to30", 25, "30", -1, 30, true, false},
                                           TRateCase{"Down30to25", 30, "25", -1, 25, false, true},
                                           TRateCase{"NoSync", 25, "30", 0, 25, false, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EncodeTest, FiltersCropAndDeinterlace)
{
    const fs::path output = dir_ / "filtered.mkv";
    // The old crop order x:y:w:h.
    Run(Clip("in.mpg"), {{"vcodec", "mpeg4"}, {"vf", "crop=8:4:80:60"}, {"deinterlace", "1"}, {"an", "1"}}, output);
    const TDecoded decoded = DecodeAll(output);
    // The output size is the crop's width and height, 80x60.
    EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Width, 80);
    EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Height, 60);
    EXPECT_NEAR(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Frames, 25, 1);
}

TEST_F(EncodeTest, CropBandsAndScaling)
{
    const fs::path output = dir_ / "cropped.mkv";
    Run(Clip("in.mpg"), {{"vcodec", "mpeg4"}, {"croptop", "16"}, {"cropleft", "8"}, {"s", "96x64"}, {"an", "1"}},
        output);
    const TDecoded decoded = DecodeAll(output);
    // Bands are cropped first, then the rest is scaled to exactly the requested 96x64.
    EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Width, 96);
    EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Height, 64);
}

// Whether a picture is all white (what the hooks below paint).
bool IsWhite(const TFixturePicture& picture)
{
    // A threshold of 250 instead of 255 leaves room for the RGB to YUV conversion and back.
    return std::all_of(picture.Rgb.begin(), picture.Rgb.end(), [](std::uint8_t v) { return v >= 250; });
}

TEST_F(EncodeTest, CustomHookRules)
{
    struct THookCase {
        const char* Name;
        bool Stop;
        bool Throw;
        bool Update;
        int ExpectedCalls;
        int PaintedFrames; // the first ones of the output
    };
    // Stop ends the hook calls after the first frame, but the remaining frames still pass
    // unchanged. A throwing hook has all 25 calls and is logged, and its painting is discarded, as
    // it is when update is set to false.
    for (const THookCase& c : {THookCase{"Update", false, false, true, 25, 25}, THookCase{"Stop", true, false, true, 1, 1},
                               THookCase{"Throw", false, true, true, 25, 0},
                               THookCase{"NoUpdate", false, false, false, 25, 0}}) {
        SCOPED_TRACE(c.Name);
        E().InitEngine();
        ClearLog();
        int calls = 0;
        // Each row is filled with Width*3 bytes, so the hook's bitmap has 3 bytes per pixel.
        E().OnCustomHook = [&](vek::TObject*, vek::TBitmap* bitmap, int, std::int64_t, bool& update, bool& stop) {
            ++calls;
            // Paint the picture white: must not reach the output unless Update stays true.
            for (int row = 0; row < bitmap->Height(); ++row) {
                std::fill_n(bitmap->ScanLine(row), bitmap->Width() * 3, 255);
            }
            update = c.Update;
            stop = c.Stop;
            if (c.Throw) {
                throw std::runtime_error("hook failed");
            }
        };
        const fs::path output = dir_ / (std::string("hook") + c.Name + ".mkv");
        // ffv1 keeps the frames exactly enough that a white picture stays at 250 or above.
        Run(Clip("in.mpg"), {{"vcodec", "ffv1"}, {"an", "1"}}, output);
        EXPECT_EQ(calls, c.ExpectedCalls);
        EXPECT_EQ(LoggedContaining("Error occurs OnCustomHook: hook failed"), c.Throw);

        const std::vector<TFixturePicture> pictures = ReadFixturePictures(output);
        const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
        // Every case keeps all 25 frames, Stop included, so stopping ends only the hook calls and
        // not the conversion.
        ASSERT_EQ(pictures.size(), 25u);
        ASSERT_EQ(frames.size(), 25u);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const bool painted = static_cast<int>(i) < c.PaintedFrames;
            EXPECT_EQ(IsWhite(pictures[i]), painted) << "frame " << i;
            if (!painted) {
                // Only unpainted pictures are checked for their number, because painting white
                // wipes out the frame's number.
                EXPECT_EQ(frames[i].Number, static_cast<int>(i)); // the source picture, unchanged
            }
        }
    }
}

TEST_F(EncodeTest, CustomHookChangesReachOddWidthOutput)
{
    // An odd width goes through the RGB conversion both ways.
    const fs::path input = dir_ / "odd.mkv";
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "ffv1";
    // Width 161 leaves a last column, x = 160, with no partner in a 2-pixel-wide chroma sample.
    media.Video.Width = 161;
    media.Video.Height = 120;
    media.Audio.Present = false;
    WriteMediaFixture(input, media);
    int calls = 0;
    int width = 0;
    // A red square at the top left and a white last column: the column only odd widths have.
    // (A single column keeps its brightness through 4:2:0 pictures, not its colour.)
    E().OnCustomHook = [&](vek::TObject*, vek::TBitmap* bitmap, int, std::int64_t, bool&, bool&) {
        ++calls;
        width = bitmap->Width();
        for (int row = 0; row < bitmap->Height(); ++row) {
            std::uint8_t* line = bitmap->ScanLine(row);
            if (row < 16) {
                for (int x = 0; x < 16; ++x) {
                    // These bytes (0, 0, 255) come out as red (255, 0, 0) in the check below, so
                    // the bitmap stores each pixel as blue, green, red.
                    line[x * 3] = 0;
                    line[x * 3 + 1] = 0;
                    line[x * 3 + 2] = 255;
                }
            }
            // Whitens the 3 bytes of the last pixel in each row, at x = 160 for width 161.
            std::fill_n(line + (bitmap->Width() - 1) * 3, 3, 255);
        }
    };
    const fs::path output = dir_ / "odd_out.mkv";
    Run(input, {{"vcodec", "ffv1"}}, output);
    EXPECT_EQ(calls, 25);
    EXPECT_EQ(width, 161);

    const std::vector<TFixturePicture> source = ReadFixturePictures(input);
    const std::vector<TFixturePicture> pictures = ReadFixturePictures(output);
    ASSERT_EQ(pictures.size(), 25u);
    ASSERT_EQ(source.size(), 25u);
    // True when each channel is within the given tolerance of the expected colour.
    auto near = [](const std::array<int, 3>& p, int r, int g, int b, int tolerance) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        const TFixturePicture& picture = pictures[i];
        ASSERT_EQ(picture.Width, 161);
        for (int y = 0; y < picture.Height; ++y) {
            const std::array<int, 3> p = picture.Pixel(160, y);
            // The weights are 0.299, 0.587 and 0.114, in thousandths. For example, white (255,
            // 255, 255) gives 255, while pure red gives 76 and would fail the 215 floor.
            EXPECT_GE((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000, 215) << "frame " << i << " row " << y;
        }
        // Both points lie inside the 16x16 square. (14, 14) is near its edge, so the tolerance of
        // 40 leaves room for chroma blur.
        EXPECT_TRUE(near(picture.Pixel(5, 5), 255, 0, 0, 40)) << "frame " << i;
        EXPECT_TRUE(near(picture.Pixel(14, 14), 255, 0, 0, 40)) << "frame " << i;
        // Elsewhere the source's picture, through the conversion both ways.
        const std::array<int, 3> middle = source[i].Pixel(80, 60);
        // The centre pixel is compared with the source's picture at the same place, within 16 per
        // channel.
        EXPECT_TRUE(near(picture.Pixel(80, 60), middle[0], middle[1], middle[2], 16)) << "frame " << i;
    }
}

TEST_F(EncodeTest, ProgressReports)
{
    std::vector<int> fileIndexes;
    std::vector<int> frameNumbers;
    std::vector<int> fpsValues;
    E().ProgressInterval = 0; // every packet
    // The last report must have file index -1, and every report must have a frame number of 1 or
    // more.
    E().OnProgress = [&](vek::TObject*, int fileIndex, std::int64_t, std::int64_t time, std::int64_t size, float,
                         float, int fps, int frameNumber) {
        fileIndexes.push_back(fileIndex);
        frameNumbers.push_back(frameNumber);
        fpsValues.push_back(fps);
        EXPECT_GE(time, 0);
        EXPECT_GE(size, 0);
    };
    Run(Clip("in.mpg"), {{"vcodec", "mpeg4"}, {"s", "160x120"}, {"acodec", "mp2"}}, dir_ / "progress.mkv");
    ASSERT_FALSE(fileIndexes.empty());
    EXPECT_EQ(fileIndexes.back(), -1);
    for (int frame : frameNumbers) {
        EXPECT_GE(frame, 1); // nothing before the first video frame
    }
    EXPECT_NEAR(frameNumbers.back(), 25, 1);
    EXPECT_EQ(fpsValues.front(), 0); // within the first second
}

TEST_F(EncodeTest, ProgressOfAudioOnlyRunHasNoVideoFigures)
{
    int calls = 0;
    // With no video stream, the quality, fps and frame number are all reported as -1.
    E().OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float quality, int fps,
                         int frameNumber) {
        ++calls;
        EXPECT_EQ(frameNumber, -1);
        EXPECT_EQ(fps, -1);
        EXPECT_EQ(quality, -1);
    };
    Run(Clip("in.mpg"), {{"vn", "1"}, {"acodec", "pcm_s16le"}}, dir_ / "audio.wav");
    EXPECT_GE(calls, 1);
}

TEST_F(EncodeTest, ProgressLineShowsDupAndDropAndStatisticsFile)
{
    E().Verbose = 1;
    const fs::path stats = dir_ / "vstats.log";
    E().SetOption("vstats_file", stats.string());
    // Going from 25 to 30 frames/s forces duplicates, so the logged progress line has a " dup="
    // field.
    Run(Clip("in.mpg", 1.0, 25, false), {{"vcodec", "mpeg4"}, {"r", "30"}, {"s", "160x120"}}, dir_ / "dup.avi");
    EXPECT_TRUE(LoggedContaining(" dup=")) ;
    E().CloseAll();
    std::ifstream file(stats);
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        ++lines;
        EXPECT_NE(line.find("type= "), std::string::npos) << line;
    }
    // About 30 lines are expected, one for each of the 30 output frames of one second at 30
    // frames/s.
    EXPECT_NEAR(lines, 30, 2);
}

TEST_F(EncodeTest, PreviewBitmapIsThrottled)
{
    std::atomic<int> previews{0};
    E().PreviewInterval = 1000000000; // far longer than the run: one preview only
    E().SetPreviewFlags(3);
    E().OnPreviewBitmap = [&](vek::TObject*, vek::TBitmap* bitmap, int, std::int64_t) {
        ++previews;
        // The preview has the output's scaled size, not the source's size.
        EXPECT_EQ(bitmap->Width(), 160);
    };
    Run(Clip("in.mpg"), {{"vcodec", "mpeg4"}, {"s", "160x120"}, {"an", "1"}}, dir_ / "preview.mkv");
    EXPECT_EQ(previews, 1);
}

TEST_F(EncodeTest, JoinReopensEncodersBetweenSegments)
{
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    ASSERT_TRUE(E().OpenInputFile(Clip("in.mpg").string()));
    E().SetOption("vcodec", "mpeg4");
    E().SetOption("s", "160x120");
    E().SetOption("acodec", "aac");
    // Two inputs opened with join true give 2 here. The two one-second clips should decode as
    // about 50 frames and 2 s of 44100 Hz audio.
    ASSERT_EQ(E().OpenOutputFile((dir_ / "joined.mp4").string(), true), 2) << E().LastError;
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();
    const TDecoded decoded = DecodeAll(dir_ / "joined.mp4");
    EXPECT_EQ(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Errors, 0);
    EXPECT_NEAR(decoded.Streams.at(AVMEDIA_TYPE_VIDEO).Frames, 50, 2);
    EXPECT_NEAR(static_cast<double>(decoded.Streams.at(AVMEDIA_TYPE_AUDIO).Frames) / 44100, 2.0, 0.15);
}

TEST_F(EncodeTest, VolumeChangesAudio)
{
    Run(Clip("in.mpg"), {{"vn", "1"}, {"acodec", "pcm_s16le"}}, dir_ / "loud.wav");
    const std::uintmax_t size = fs::file_size(dir_ / "loud.wav");
    E().InitEngine();
    // The second run reinitialises the engine and sets the volume to 0. The output must keep the
    // same size, and every byte after the first 100, which hold the WAV header, must be zero.
    E().SetVolume(0);
    Run(Clip("in.mpg"), {{"vn", "1"}, {"acodec", "pcm_s16le"}}, dir_ / "silent.wav");
    EXPECT_EQ(fs::file_size(dir_ / "silent.wav"), size);
    std::ifstream file(dir_ / "silent.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(std::all_of(bytes.begin() + 100, bytes.end(), [](char b) { return b == 0; }));
}

} // namespace
} // namespace vektest
