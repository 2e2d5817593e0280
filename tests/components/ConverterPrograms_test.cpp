// A file row whose source is a transport stream of two programs, each with its own pictures
// and sound (the second on a clock 10 s ahead), set up as the window sets up a file row: the
// task converts the streams of one program, so 10 s of source give 250 pictures in 10 s (not
// the pictures of one program and the sound of the other over 20 s).
#include <gtest/gtest.h>

#include <string>

#include "tests/components/ConverterTestSupport.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/ProgramsStream.h"

namespace vektest {
namespace {

struct TProgramRowCase {
    const char* Output;
    const char* VideoCodec;
    const char* AudioCodec;
};

TEST_F(ConverterTest, TwoProgramStreamRowConvertsOneProgram)
{
    // The first channel has the larger picture, the second the more sound channels.
    TMediaFixture media;
    media.Container = "mpegts";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Audio.Channels = 1;
    media.Duration = 10.0;
    WriteMediaFixture(dir_ / "first.ts", media);
    media.Video.Width = 96;
    media.Video.Height = 72;
    media.Audio.Channels = 2;
    WriteMediaFixture(dir_ / "second.ts", media);
    const std::filesystem::path source = dir_ / "two.ts";
    WriteProgramsStream({dir_ / "first.ts", dir_ / "second.ts"}, source, 10.0);

    const TProgramRowCase cases[] = {{"row.mp4", "mpeg4", "aac"}, {"row.avi", "mpeg4", "mp2"}, {"row.mkv", "mpeg4", "ac3"}};
    for (const TProgramRowCase& c : cases) {
        SCOPED_TRACE(c.Output);
        // As a file row: the probe names the format, the input starts at its beginning.
        ASSERT_TRUE(C().AVProbe()->LoadFile(source.string())) << C().AVProbe()->LastErrMsg();
        vek::TInputOptions input;
        vek::TConverterComponent::InitInputOptions(input);
        input.FileName = source.string();
        input.FileFormat = C().AVProbe()->FormatName();
        input.StartTime = 0;
        C().AVProbe()->Close();
        vek::TOutputOptions output;
        vek::TConverterComponent::InitOutputOptions(output);
        output.VideoCodec = c.VideoCodec;
        output.AudioCodec = c.AudioCodec;
        output.FrameSize = "320x240";
        const std::filesystem::path out = dir_ / c.Output;
        const int task = C().AddTask(source.string(), &input);
        ASSERT_GE(task, 0) << C().LastErrMsg();
        ASSERT_TRUE(C().SetOutputFile(task, out.string(), &output)) << C().LastErrMsg();
        C().StartTask(1);
        ASSERT_TRUE(WaitForFinal());
        const auto events = Terminates();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(events[0].Finished);
        EXPECT_FALSE(events[0].ErrorOccurred) << events[0].ErrorMessage;
        ASSERT_TRUE(WaitUntil([this] { return C().Idle(); }));
        C().ClearTasks();
        {
            std::lock_guard lock(mutex_);
            terminates_.clear();
        }

        const TFixtureProbe probe = ProbeMediaFixture(out, true);
        ASSERT_NE(probe.First("video"), nullptr);
        EXPECT_EQ(probe.First("video")->PacketCount, 250);
        EXPECT_NEAR(probe.Duration, 10.0, 0.1);
    }
}

} // namespace
} // namespace vektest
