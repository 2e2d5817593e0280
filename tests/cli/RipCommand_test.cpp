// The rip command of the real program on the authored test disc.
#include <gtest/gtest.h>

#include <string>

#include "platform/IniFile.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

using vektest::Quoted;
using vektest::RunVekrip;
using vektest::TCliRun;

class CliRipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
    std::string Common() const
    {
        return Quoted(vektest::SharedTestDvd().Folder.string()) + " --out " + Quoted((dir_ / "out").string()) +
               " --settings " + Quoted((dir_ / "settings.ini").string());
    }

    vektest::TTempDir dir_{"vekcliprip"};
};

struct TRipCase {
    const char* Name;
    const char* Args;
    double Duration; // seconds the MP4 must last
    // The sound of a range that ends before the title does stops early: the disc muxes it
    // about half a second ahead of the picture, into the next chapter's cell, which the range
    // does not read.
    bool SoundToTheEnd;
};

// Title 1 lasts 3 s with chapters starting at 0, 1 and 2 s.
TEST_F(CliRipTest, ProfileZeroGivesAnMp4ThatPlaysToTheEnd)
{
    const TRipCase cases[] = {
        {"whole title", "--titles 1", 3.0, true},
        {"chapters 2 to 3", "--titles 1 --chapters 2-3", 2.0, true},
        {"chapter 1", "--titles 1 --chapters 1-1", 1.0, false},
        {"chapters 1 to 2", "--titles 1 --chapters 1-2", 2.0, false},
        {"trimmed", "--titles 1 --trim 0.5,1.5", 1.5, true},
        {"trimmed in minutes and seconds", "--titles 1 --trim 00:00.5,0:00:01.500", 1.5, true},
        {"trimmed as a range", "--titles 1 --trim 0:00.5-2", 1.5, true},
    };
    int run = 0;
    for (const TRipCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCliRun rip = RunVekrip("rip " + Common() + " --profile 0 " + c.Args);
        ASSERT_EQ(rip.ExitCode, 0) << rip.Output;
        EXPECT_NE(rip.Output.find("1 of 1 task finished."), std::string::npos) << rip.Output;
        const std::string name = run == 0 ? "DVD Title 1_(new).mp4" : "DVD Title 1_(new_" + std::to_string(run) + ").mp4";
        ++run;
        const std::filesystem::path output = dir_ / "out" / name;
        ASSERT_TRUE(std::filesystem::exists(output)) << rip.Output;
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(output);
        EXPECT_EQ(probe.Container, "mov,mp4,m4a,3gp,3g2,mj2");
        ASSERT_NE(probe.First("video"), nullptr);
        EXPECT_EQ(probe.First("video")->CodecName, "mpeg4");
        EXPECT_EQ(probe.First("audio")->CodecName, "aac");
        EXPECT_NEAR(probe.Duration, c.Duration, 0.5);

        const vektest::TFullDecode decoded = vektest::DecodeWholeFile(output);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.VideoEnd - decoded.Start, c.Duration, 0.5);
        if (c.SoundToTheEnd) {
            EXPECT_NEAR(decoded.AudioEnd - decoded.Start, c.Duration, 0.5);
        } else {
            EXPECT_GT(decoded.AudioEnd - decoded.Start, c.Duration - 0.7);
        }
        // The disc's 25 pictures a second, kept (the iPod plays them): none repeated to make
        // 29.97, give or take the picture at each end of a cut. A trim starts with the picture
        // at its start (read from the key picture before it), not a GOP later.
        EXPECT_LT(decoded.VideoStart - decoded.Start, 0.1);
        EXPECT_NEAR(decoded.VideoFrames, c.Duration * 25, 2);
    }
}

TEST_F(CliRipTest, SeveralTitlesGiveOneFileEach)
{
    const TCliRun rip = RunVekrip("rip " + Common() + " --profile 2800 --titles 2,3");
    ASSERT_EQ(rip.ExitCode, 0) << rip.Output;
    EXPECT_NE(rip.Output.find("2 of 2 tasks finished."), std::string::npos) << rip.Output;
    for (const char* name : {"DVD Title 2_(new).mp3", "DVD Title 3_(new).mp3"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path output = dir_ / "out" / name;
        ASSERT_TRUE(std::filesystem::exists(output));
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(output);
        EXPECT_EQ(probe.CountOf("video"), 0);
        EXPECT_NEAR(probe.Duration, 2.0, 0.5);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "DVD Title 1_(new).mp3"));
}

// -o names the output of one title; more titles need the folder.
TEST_F(CliRipTest, OutputFileForOneTitle)
{
    const std::string disc = Quoted(vektest::SharedTestDvd().Folder.string()) + " --settings " +
                             Quoted((dir_ / "settings.ini").string()) + " --profile 2800";
    const std::filesystem::path named = dir_ / "second title.mp3";
    TCliRun rip = RunVekrip("rip " + disc + " --titles 2 -o " + Quoted(named.string()));
    ASSERT_EQ(rip.ExitCode, 0) << rip.Output;
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(named);
    EXPECT_NEAR(probe.Duration, 2.0, 0.5);

    rip = RunVekrip("rip " + disc + " -o " + Quoted((dir_ / "all.mp3").string()));
    EXPECT_EQ(rip.ExitCode, 2) << rip.Output;
    EXPECT_NE(rip.Output.find("-o FILE names the output of a single source; this run has 3 (choose one title with "
                              "--titles)"),
              std::string::npos)
        << rip.Output;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "all.mp3"));
}

TEST_F(CliRipTest, ChoicesTheTitleDoesNotHaveAreRefused)
{
    const struct {
        const char* Args;
        const char* Message;
    } cases[] = {
        {"--titles 4", "--titles: the disc has 3 title(s)"},
        {"--titles 1 --chapters 2-5", "DVD Title 1 has 3 chapter(s)"},
        {"--titles 1 --chapters 3-2", "--chapters: give A-B with 1 <= A <= B"},
        {"--titles 1 --audio 200", "DVD Title 1 has no audio stream 200; its audio streams are:\n"
                                   "  192 (0xC0)  en  English\n  193 (0xC1)  de  German\n"},
        {"--titles 1 --audio fra", "DVD Title 1 has no audio stream in 'fr'; its audio streams are:\n"
                                   "  192 (0xC0)  en  English\n  193 (0xC1)  de  German\n"},
        {"--titles 3 --audio klingon", "DVD Title 3 has no audio stream in 'klingon'; its audio streams are:\n"
                                       "  192 (0xC0)  ja  Japanese\n"},
        {"--titles 2 --subtitle 32", "DVD Title 2 has no subtitle stream 32"},
        {"--titles 1 --trim 5,1", "--trim: START 5 s is past the end of DVD Title 1, which lasts 3 s"},
        {"--titles 1 --trim 0:03,1", "--trim: START 3 s is past the end of DVD Title 1, which lasts 3 s"},
        {"--titles 1 --chapters 2-3 --trim 0.5,1",
         "--trim cannot be combined with --chapters: a trim counts from the start of the title"},
        {"--titles x", "--titles: 'x' is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun rip = RunVekrip("rip " + Common() + " --profile 0 " + c.Args);
        EXPECT_EQ(rip.ExitCode, 2) << rip.Output;
        EXPECT_NE(rip.Output.find(c.Message), std::string::npos) << rip.Output;
    }
    const TCliRun notADisc = RunVekrip("rip " + Quoted(dir_.Path().string()) + " --profile 0");
    EXPECT_EQ(notADisc.ExitCode, 1) << notADisc.Output;
    EXPECT_NE(notADisc.Output.find("No DVD title(s) found. Maybe not a valid DVD."), std::string::npos);
}

TEST_F(CliRipTest, TheChosenAudioTrackIsTheOneRipped)
{
    // Title 1 carries a 440 Hz tone in English (0xC0) and a 660 Hz one in German (0xC1).
    const struct {
        const char* Args;
        double ToneHz;
    } cases[] = {{"", 440.0},           {" --audio 192", 440.0}, {" --audio 193 --subtitle 32", 660.0},
                 {" --audio 0xC1", 660.0}, {" --audio de", 660.0},  {" --audio ger", 660.0},
                 {" --audio DEU", 660.0},  {" --audio German", 660.0}, {" --audio eng", 440.0}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun rip = RunVekrip("rip " + Common() + " --profile 2800 --titles 1" + c.Args);
        ASSERT_EQ(rip.ExitCode, 0) << rip.Output;
        const std::string name = run == 0 ? "DVD Title 1_(new).mp3" : "DVD Title 1_(new_" + std::to_string(run) + ").mp3";
        ++run;
        const vektest::TFullDecode decoded = vektest::DecodeWholeFile(dir_ / "out" / name);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.ToneHz, c.ToneHz, 15);
    }
}

// The MKV profile keeps what the disc names: the subtitle as a track with its language (none
// for 0), the chosen audio's language and the range's chapters from 1.
TEST_F(CliRipTest, MatroskaKeepsSubtitleLanguagesAndChapters)
{
    const struct {
        const char* Args;
        int Subtitles;
        const char* AudioLanguage;
        int Chapters;
    } cases[] = {{"", 1, "eng", 3},
                 {" --subtitle 0 --audio 193", 0, "ger", 3},
                 {" --subtitle 32 --chapters 1-2", 1, "eng", 2},
                 // The subpicture's packets lie in chapter 1, but it is on screen until 2.5 s:
                 // a range from chapter 2 still shows it.
                 {" --subtitle 32 --chapters 2-3", 1, "eng", 2}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun rip = RunVekrip("rip " + Common() + " --profile 2500 --titles 1" + c.Args);
        ASSERT_EQ(rip.ExitCode, 0) << rip.Output;
        const std::string name = run == 0 ? "DVD Title 1_(new).mkv" : "DVD Title 1_(new_" + std::to_string(run) + ").mkv";
        ++run;
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(dir_ / "out" / name);
        ASSERT_EQ(probe.CountOf("subtitle"), c.Subtitles);
        if (c.Subtitles > 0) {
            EXPECT_EQ(probe.First("subtitle")->Language, "fre");
        }
        ASSERT_EQ(probe.CountOf("audio"), 1);
        EXPECT_EQ(probe.First("audio")->Language, c.AudioLanguage);
        ASSERT_EQ(static_cast<int>(probe.Chapters.size()), c.Chapters);
        EXPECT_EQ(probe.Chapters.back().Title, "Chapter " + std::to_string(c.Chapters));
    }
}

} // namespace
