// Audio containers carry the sound of a video source and no pictures, unless a video codec is
// asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Options are passed to Convert as given. Video says whether the output must hold a video stream.
struct TAudioOutputCase {
    const char* Name;
    const char* FileName;
    TOptions Options;
    bool Video; // a video stream asked for
};

// Makes gtest print only the case name in failure messages, rather than the struct's bytes.
void PrintTo(const TAudioOutputCase& c, std::ostream* os) { *os << c.Name; }

class AudioOnlyOutputTest : public EngineRunTest, public ::testing::WithParamInterface<TAudioOutputCase> {};

TEST_P(AudioOnlyOutputTest, CarriesTheSoundAndPicturesOnlyWhenAsked)
{
    const TAudioOutputCase& c = GetParam();
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    const fs::path output = dir_ / c.FileName;
    // Convert must return an empty string; any other text fails the test and is printed by the
    // assertion.
    ASSERT_EQ(Convert(Fixture("in.mpg", media), c.Options, output), "");

    const TFixtureProbe probe = ProbeMediaFixture(output);
    EXPECT_EQ(probe.CountOf("audio"), 1);
    EXPECT_EQ(probe.CountOf("video"), c.Video ? 1 : 0);
    // The total stream count rules out any extra stream beyond the one audio stream and the
    // optional video stream.
    EXPECT_EQ(probe.Streams.size(), c.Video ? 2u : 1u);
    const TDecoded decoded = DecodeAll(output);
    ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_AUDIO));
    const TDecodedStream& audio = decoded.Streams.at(AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(audio.Errors, 0);
    // For audio, Frames counts samples per channel, so dividing by SampleRate gives seconds; for
    // example, 48000 samples at 48000 Hz is 1.0 s. Anything from 0.9 to 1.1 s passes.
    EXPECT_NEAR(static_cast<double>(audio.Frames) / audio.SampleRate, 1.0, 0.1);
    if (c.Video) {
        // Pictures are counted only when a video stream is expected; 25 are required in every such
        // case, whether encoded or copied.
        EXPECT_EQ(ReadFixtureFrames(output).size(), 25u);
    }
}

// The last argument names each instance after its Name field, so the names must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Containers, AudioOnlyOutputTest,
    ::testing::Values(TAudioOutputCase{"mp3", "a.mp3", {}, false}, TAudioOutputCase{"m4a", "a.m4a", {}, false},
                      TAudioOutputCase{"aac", "a.aac", {}, false}, TAudioOutputCase{"ogg", "a.ogg", {}, false},
                      TAudioOutputCase{"oga", "a.oga", {}, false}, TAudioOutputCase{"flac", "a.flac", {}, false},
                      TAudioOutputCase{"wav", "a.wav", {}, false}, TAudioOutputCase{"ac3", "a.ac3", {}, false},
                      TAudioOutputCase{"mka", "a.mka", {}, false}, TAudioOutputCase{"wma", "a.wma", {}, false},
                      TAudioOutputCase{"UpperCaseExtension", "A.MP3", {}, false},
                      // By the format's name, whatever the file is called.
                      TAudioOutputCase{"FormatMp3", "a.snd", {{"f", "mp3"}}, false},
                      TAudioOutputCase{"FormatFlac", "a.snd", {{"f", "flac"}}, false},
                      TAudioOutputCase{"FormatOgg", "a.snd", {{"f", "ogg"}}, false},
                      TAudioOutputCase{"FormatAdts", "a.snd", {{"f", "adts"}}, false},
                      // Asked for: pictures too.
                      TAudioOutputCase{"OggWithTheora", "v.ogg", {{"vcodec", "libtheora"}}, true},
                      TAudioOutputCase{"MkaWithMpeg4", "v.mka", {{"vcodec", "mpeg4"}}, true},
                      TAudioOutputCase{"MkaWithVideoCopy", "c.mka", {{"vcodec", "copy"}}, true},
                      // Video containers keep their default video codec.
                      TAudioOutputCase{"Mp4", "v.mp4", {}, true}, TAudioOutputCase{"Ogv", "v.ogv", {}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest
