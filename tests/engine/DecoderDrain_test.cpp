// The frames a decoder still holds at the end of the input (B-frame reordering) reach the
// output with their own times, in every video sync mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/LibAv.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// One parameter set: the engine's video sync mode (-1, 0, 1 or 2), the output video encoder and
// the output file extension, with Name used as the gtest case name.
struct TDrainCase {
    const char* Name;
    int VideoSync; // -1: automatic
    const char* VideoCodec;
    const char* Extension;
};

// gtest calls PrintTo for parameters in failure messages, so only the case name appears there.
void PrintTo(const TDrainCase& c, std::ostream* os) { *os << c.Name; }

class DecoderDrainTest : public EngineRunTest, public ::testing::WithParamInterface<TDrainCase> {
protected:
    // Two seconds of H.264 with B-frames: its decoder keeps pictures back for reordering.
    fs::path BFrameClip()
    {
        TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "libx264";
        media.Video.GopSize = 25;
        media.Audio.Present = false;
        media.Duration = 2.0;
        return Fixture("bframes.mkv", media);
    }
};

TEST_P(DecoderDrainTest, EveryFrameArrivesInOrderWithItsOwnTime)
{
    const TDrainCase& c = GetParam();
    const fs::path input = BFrameClip();
    {
        TInputFormatPtr source = OpenMediaInput(input.string());
        ASSERT_GT(source->streams[0]->codecpar->video_delay, 0) << "the source must have B-frames";
    }
    const fs::path output = dir_ / (std::string("out.") + c.Extension);
    // The sync mode has to be set before Convert, which opens the input and output and runs the
    // whole conversion.
    E().SetVideoSync(c.VideoSync);
    // An empty string from Convert is the passing result here.
    ASSERT_EQ(Convert(input, {{"vcodec", c.VideoCodec}}, output), "");
    EXPECT_EQ(E().DropCount, 0);
    EXPECT_EQ(E().DupCount, 0);

    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    // Two seconds at 25 frames/s gives 50 frames. A frame that the decoder still held at the end
    // and never handed out would make this count short.
    ASSERT_EQ(frames.size(), 50u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Number identifies the source frame in each output picture, so Number == i means no frame
        // was lost, repeated or reordered.
        EXPECT_EQ(frames[i].Number, static_cast<int>(i));
        if (i > 0) {
            // Drained frames must keep their own times, strictly after the frame before, and never
            // a repeated or shared time.
            EXPECT_GT(frames[i].Time, frames[i - 1].Time) << "frame " << i;
        }
    }
    // Fifty frames span 49 gaps of 0.04 s, which is 1.96 s from first to last, within 2 ms.
    EXPECT_NEAR(frames.back().Time - frames.front().Time, 49 * 0.04, 0.002);
}

// All four sync modes run for mpeg4 and libx264 in Matroska. Automatic and 0 also run for mpeg4 in
// AVI. The lambda names each instance after the case's Name.
INSTANTIATE_TEST_SUITE_P(
    SyncModes, DecoderDrainTest,
    ::testing::Values(TDrainCase{"Auto_mpeg4_mkv", -1, "mpeg4", "mkv"}, TDrainCase{"None_mpeg4_mkv", 0, "mpeg4", "mkv"},
                      TDrainCase{"Fixed_mpeg4_mkv", 1, "mpeg4", "mkv"},
                      TDrainCase{"Variable_mpeg4_mkv", 2, "mpeg4", "mkv"},
                      TDrainCase{"Auto_libx264_mkv", -1, "libx264", "mkv"},
                      TDrainCase{"None_libx264_mkv", 0, "libx264", "mkv"},
                      TDrainCase{"Fixed_libx264_mkv", 1, "libx264", "mkv"},
                      TDrainCase{"Variable_libx264_mkv", 2, "libx264", "mkv"},
                      TDrainCase{"Auto_mpeg4_avi", -1, "mpeg4", "avi"}, TDrainCase{"None_mpeg4_avi", 0, "mpeg4", "avi"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest
