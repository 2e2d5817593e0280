// A video stream whose container claims a huge picture (48830 x 48830, found by the
// OpenInputFile fuzzer): opening it must not compute width * height in an int.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

using TBytes = std::vector<char>;

size_t Find(const TBytes& bytes, const std::string& tag)
{
    const auto it = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

TEST_F(EngineTest, HugeFrameSizeFromTheContainerOpens)
{
    TTempDir dir("engine-huge");
    const auto path = dir / "huge.mp4";
    TMediaFixture media;
    media.Container = "mp4";
    media.Video.Codec = "mpeg4";
    media.Audio.Present = false;
    media.Duration = 0.2;
    WriteMediaFixture(path, media);

    std::ifstream in(path, std::ios::binary);
    TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // As the fuzzer had it: the sample description's codec tag made unknown (so no decoder
    // sizes the picture) and everything up to its width and height set to 0xBE.
    const size_t entry = Find(bytes, "mp4v");
    ASSERT_NE(entry, std::string::npos);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(entry + 2), 30, static_cast<char>(0xBE));
    // Nor may the elementary stream descriptor name the codec.
    const size_t esds = Find(bytes, "esds");
    ASSERT_NE(esds, std::string::npos);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(esds), 4, 'x');
    WriteBytes(path, std::string_view(bytes.data(), bytes.size()));

    ASSERT_TRUE(E().OpenInputFile(path.string())) << E().LastError;
    ASSERT_EQ(E().FrameWidth, 48830);
    EXPECT_EQ(E().FrameHeight, 48830);
    // The track header still shows the clip at 160 x 120: the picture is displayed at 4:3.
    EXPECT_FLOAT_EQ(E().FrameAspectRatio, 4.0f / 3.0f);
}

} // namespace
} // namespace vektest
