// An input that stops reading part-way (a damaged disc, a failing drive): the outputs keep
// what was converted, closed properly and playable, and the run reports the read error. An
// output that got no packet before the failure is still removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "media/LibraryFileOpener.h"
#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/FixtureProbe.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "readfail:";

// A real file whose reads fail with an I/O error from a byte position on, as a bad sector
// does; the name is "readfail:<position>:<path>".
class TFailingFile final : public vek::TCustomStream {
public:
    TFailingFile(std::FILE* file, std::int64_t failAt) : file_(file), failAt_(failAt) {}
    ~TFailingFile() override { std::fclose(file_); }
    TFailingFile(const TFailingFile&) = delete;
    TFailingFile& operator=(const TFailingFile&) = delete;

    int Read(std::uint8_t* buffer, int size) override
    {
        const std::int64_t position = std::ftell(file_);
        if (position >= failAt_) {
            return AVERROR(EIO);
        }
        const std::int64_t allowed = std::min<std::int64_t>(size, failAt_ - position);
        return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(allowed), file_));
    }
    int Write(const std::uint8_t*, int) override { return AVERROR(EBADF); }
    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        if (whence == AVSEEK_SIZE) {
            const long here = std::ftell(file_);
            std::fseek(file_, 0, SEEK_END);
            const long size = std::ftell(file_);
            std::fseek(file_, here, SEEK_SET);
            return size;
        }
        return std::fseek(file_, static_cast<long>(offset), whence) == 0 ? std::ftell(file_) : AVERROR(EINVAL);
    }

private:
    std::FILE* file_;
    std::int64_t failAt_;
};

class InputReadErrorTest : public EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        vek::RegisterCustomInput(kPrefix, [](const std::string& name, int, int* error) -> std::unique_ptr<vek::TCustomStream> {
            const std::string rest = name.substr(sizeof kPrefix - 1);
            const size_t colon = rest.find(':');
            std::FILE* file = std::fopen(rest.substr(colon + 1).c_str(), "rb");
            if (!file) {
                *error = AVERROR(ENOENT);
                return nullptr;
            }
            return std::make_unique<TFailingFile>(file, std::stoll(rest.substr(0, colon)));
        });
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg1video";
        media.Audio.Codec = "mp2";
        media.Duration = 4.0;
        source_ = Fixture("source.mpg", media);
    }
    void TearDown() override
    {
        EngineRunTest::TearDown();
        vek::UnregisterCustomInput(kPrefix);
    }

    // The source failing to read from this share of its bytes on.
    std::string FailingName(double share) const
    {
        const auto position = static_cast<std::int64_t>(static_cast<double>(fs::file_size(source_)) * share);
        return kPrefix + std::to_string(position) + ":" + source_.string();
    }

    fs::path source_;
};

struct TReadErrorCase {
    const char* Output;
    const char* VideoCodec; // "copy" for a stream copy
    const char* AudioCodec;
};

const TReadErrorCase kCases[] = {
    {"encoded.mkv", "mpeg4", "mp2"},
    {"encoded.mp4", "mpeg4", "aac"},
    {"encoded.avi", "mpeg4", "mp2"},
    {"copied.mpg", "copy", "copy"},
};

TEST_F(InputReadErrorTest, ReadErrorLateKeepsWhatWasConvertedAndReportsIt)
{
    const TDecoded whole = DecodeAll(source_);
    const int wholeFrames = whole.Streams.at(AVMEDIA_TYPE_VIDEO).Frames;
    ASSERT_EQ(wholeFrames, 100);
    for (const TReadErrorCase& c : kCases) {
        SCOPED_TRACE(c.Output);
        E().InitEngine();
        ClearLog();
        const fs::path output = dir_ / c.Output;
        const std::string problem =
            Convert(FailingName(0.75), {{"vcodec", c.VideoCodec}, {"acodec", c.AudioCodec}}, output);
        EXPECT_TRUE(E().ErrorOccurred);
        EXPECT_NE(E().ErrorMessage.find("I/O error"), std::string::npos) << E().ErrorMessage;
        EXPECT_NE(E().ErrorMessage.find(kPrefix), std::string::npos) << E().ErrorMessage;
        ASSERT_TRUE(fs::exists(output)) << "what was converted is gone: " << problem;

        // Closed with its trailer and index: every packet decodes, the container's duration
        // is that of what it holds, and it holds most of what was read before the failure
        // (the source carries its pictures ahead of its sound).
        const TDecoded part = DecodeAll(output);
        ASSERT_TRUE(part.Streams.count(AVMEDIA_TYPE_VIDEO) && part.Streams.count(AVMEDIA_TYPE_AUDIO));
        const TDecodedStream& video = part.Streams.at(AVMEDIA_TYPE_VIDEO);
        const TDecodedStream& audio = part.Streams.at(AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(video.Errors + audio.Errors, 0);
        EXPECT_GT(video.Frames, wholeFrames / 2);
        EXPECT_LT(video.Frames, wholeFrames);
        EXPECT_GT(audio.Frames, 2 * 44100);
        const double span = std::max(video.EndTime, audio.EndTime) - std::min(video.FirstTime, audio.FirstTime);
        EXPECT_NEAR(part.Duration, span, 0.1);
    }
}

TEST_F(InputReadErrorTest, OutputWithoutAPacketBeforeTheErrorIsRemoved)
{
    // Everything read before the failure lies before the output's start time.
    const fs::path output = dir_ / "nothing.mkv";
    Convert(FailingName(0.3), {{"ss", "3.5"}, {"vcodec", "mpeg4"}, {"acodec", "mp2"}}, output);
    EXPECT_TRUE(E().ErrorOccurred);
    EXPECT_NE(E().ErrorMessage.find("I/O error"), std::string::npos) << E().ErrorMessage;
    EXPECT_FALSE(fs::exists(output));
}

} // namespace
} // namespace vektest
