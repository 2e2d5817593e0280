// The profiles, set-param and convert commands of the real program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/IniFile.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/ProgramsStream.h"

namespace {

using vektest::Quoted;
using vektest::RunVekrip;
using vektest::TCliRun;

// "*  2108  HD MPEG2-TS Video (*.ts)  [.ts]": a mark or blank, the code, the name, the extension.
bool IsProfileLine(const std::string& line)
{
    // A profile line starts with a blank or "*" mark and ends with "]"; anything else is rejected
    // at once.
    if (line.empty() || (line[0] != ' ' && line[0] != '*') || line.back() != ']') {
        return false;
    }
    // The code starts at the first non-blank after the mark; in "*  2108  HD MPEG2-TS Video (*.ts)
    // [.ts]" that is position 3.
    const size_t code = line.find_first_not_of(' ', 1);
    // The first non-digit after the code ends it; in the example that is position 7.
    const size_t end = line.find_first_not_of("0123456789", code);
    // At least one digit, then two blanks, and "  [." somewhere on the line; a line with no code
    // has code == npos, so end is npos too and the line fails.
    return code != std::string::npos && end != code && end != std::string::npos &&
           line.compare(end, 2, "  ") == 0 && line.rfind("  [.") != std::string::npos;
}

// Each test gets its own temporary folder and settings file, so stored profile choices never leak
// between tests.
class CliProfileTest : public ::testing::Test {
protected:
    std::string Settings() const { return (dir_ / "settings.ini").string(); }
    std::string SettingsArg() const { return " --settings " + Quoted(Settings()); }
    // Reads one key back from the test's settings file; "(absent)" tells a missing key from an
    // empty value.
    std::string Key(const std::string& section, const std::string& key) const
    {
        return vek::TIniFile(Settings()).ReadString(section, key, "(absent)");
    }
    // Writes a Matroska clip of MPEG-4 video and MP2 sound with the given length and picture size,
    // and returns its path.
    std::filesystem::path Clip(const std::string& name, double seconds = 2.0, int width = 176, int height = 144)
    {
        const std::filesystem::path path = dir_ / name;
        vektest::TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "mpeg4";
        media.Video.Width = width;
        media.Video.Height = height;
        media.Audio.Codec = "mp2";
        media.Duration = seconds;
        vektest::WriteMediaFixture(path, media);
        return path;
    }

    vektest::TTempDir dir_{"vekclicmd"};
};

TEST_F(CliProfileTest, ProfilesListsTheCatalogueWithCodesAndChoices)
{
    TCliRun run = RunVekrip("profiles" + SettingsArg());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::istringstream lines(run.Output);
    std::string line;
    int profiles = 0;
    while (std::getline(lines, line)) {
        profiles += IsProfileLine(line) ? 1 : 0;
    }
    // 123 lines must match the profile line pattern, one per profile in the catalogue.
    EXPECT_EQ(profiles, 123);
    // The line of profile code 1 begins with the "*" mark.
    EXPECT_NE(run.Output.find("*    1  iPod Video H.264 (*.mp4)  [.mp4]"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(" 2108  HD MPEG2-TS Video (*.ts)  [.ts]"), std::string::npos);
    EXPECT_NE(run.Output.find("Sony PSP"), std::string::npos);
    // A profile never set shows its format file's defaults; a set one its stored choices.
    EXPECT_NE(run.Output.find("defaults: video MPEG-4 320x240 768 kbit/s as source fps zoom full"), std::string::npos);
    // Storing one choice for profile 0 switches its listing from the defaults line to the
    // stored-choices line.
    ASSERT_EQ(RunVekrip("set-param 0 video-size 480x320" + SettingsArg()).ExitCode, 0);
    run = RunVekrip("profiles" + SettingsArg());
    // The stored line names the encoders (mpeg4, libfaac) and the full audio settings, unlike the
    // defaults line.
    EXPECT_NE(run.Output.find("video mpeg4 480x320 768 kbit/s as source fps zoom full; audio libfaac 44100 Hz 128 kbit/s "
                              "channels 2 volume 256"),
              std::string::npos)
        << run.Output;
}

TEST_F(CliProfileTest, SetParamWritesThePanelsKeys)
{
    // Several name-value pairs go in one run, and a quoted value may hold blanks.
    const TCliRun run =
        RunVekrip("set-param 1 video-size 321x241 volume 125% video-encoder h264 channel 'mono 1 channel' "
                  "audio-bitrate 96.5 zoom pan frame-rate 25" +
                  SettingsArg());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // An odd frame size is refused with the panel's message and replaced by the value it names;
    // the run still exits 0.
    EXPECT_NE(run.Output.find("Input Error! Frame Size must be a multiple of 2.\nThe correct value:320x240"),
              std::string::npos)
        << run.Output;
    const std::string s = "formatInfo1";
    EXPECT_EQ(Key(s, "paraVideoSize"), "320x240");
    EXPECT_EQ(Key(s, "iVideoSize"), "0"); // 320x240 is the list's first item
    // 125% of the default volume 256 is stored as 320.
    EXPECT_EQ(Key(s, "paraVolume"), "320");
    // The typed name "h264" is stored as the encoder libx264.
    EXPECT_EQ(Key(s, "paraVideoEncoder"), "libx264");
    // The channel choice given by its label is stored as 1.
    EXPECT_EQ(Key(s, "paraChannel"), "1");
    // A fractional audio bit rate is kept as typed.
    EXPECT_EQ(Key(s, "paraAudioBitRate"), "96.5");
    EXPECT_EQ(Key(s, "iAudioBitRate"), "-1"); // typed, not an item
    EXPECT_EQ(Key(s, "paraZoom"), "pan");
    EXPECT_EQ(Key(s, "paraFrameRate"), "25");
    // The H.264 extras come from the format file's section.
    const vek::TIniFile format(vek::ProgramFolder() + "vekaviformat.ini");
    // The settings file must hold the same values as the format file's section for this profile.
    EXPECT_EQ(Key(s, "paraLevel"), format.ReadString(s, "paraLevel", "(absent)"));
    EXPECT_EQ(Key(s, "paraGop"), format.ReadString(s, "paraGop", "(absent)"));
    // Keys not named start from the profile's defaults.
    EXPECT_EQ(Key(s, "paraAudioEncoder"), "libfaac");
    EXPECT_EQ(Key(s, "paraSampleRate"), "44100");
    // Nothing else is touched.
    EXPECT_EQ(Key("settings", "FormatCode"), "(absent)");
}

TEST_F(CliProfileTest, SetParamDefaultWritesEveryKeyOfTheProfile)
{
    ASSERT_EQ(RunVekrip("set-param 2800 default" + SettingsArg()).ExitCode, 0);
    // "default" writes the profile's whole key list, in order; this profile has sound keys only.
    const std::vector<std::string> keys = vek::TIniFile(Settings()).ReadSection("formatInfo2800");
    EXPECT_EQ(keys, (std::vector<std::string>{"iAudioEncoder", "paraAudioEncoder", "iAudioBitRate", "paraAudioBitRate",
                                              "iSampleRate", "paraSampleRate", "iChannel", "paraChannel", "iVolume",
                                              "paraVolume"}));
    EXPECT_EQ(Key("formatInfo2800", "paraAudioEncoder"), "libmp3lame");
    EXPECT_EQ(Key("formatInfo2800", "paraVolume"), "256");
}

// One refused set-param run: its arguments, the exit status expected and words its output must
// contain.
struct TBadParam {
    const char* Args;
    int ExitCode;
    const char* Message;
};

TEST_F(CliProfileTest, SetParamRefusesWhatThePanelRefuses)
{
    // Bad values exit with 1; a missing value or an unknown profile code exits with 2, a usage
    // error.
    const TBadParam cases[] = {
        {"0 video-bitrate fast", 1, "Video BitRate is not a valid value!"},
        {"0 sample-rate 44.1", 1, "Audio SampleRate is not a valid value!"},
        {"0 audio-bitrate loud", 1, "Audio BitRate is not a valid value!"},
        {"0 video-size 640x", 1, "Frame Size is not a valid value!"},
        {"0 frame-rate 12345", 1, "\"12345\" is not an item of the list"},
        {"0 zoom sideways", 1, "zoom: \"sideways\" is not one of full, lbox, pan"},
        {"2800 video-size 320x240", 1, "the profile has no such parameter"},
        {"0 colour red", 1, "unknown parameter name 'colour'"},
        {"9999 video-size 320x240", 2, "no profile with the code 9999"},
        {"0 video-size", 2, "usage: vekrip set-param"},
    };
    for (const TBadParam& c : cases) {
        SCOPED_TRACE(c.Args);
        // All cases write to the same settings file, so a refused case must leave it as it found
        // it.
        const TCliRun run = RunVekrip(std::string("set-param ") + c.Args + SettingsArg());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
        // Only the error: not the section's keys.
        EXPECT_EQ(run.Output.find("[formatInfo"), std::string::npos) << run.Output;
        EXPECT_EQ(run.Output.find("paraVideoBitRate="), std::string::npos) << run.Output;
    }
    // A refused value leaves the stored one.
    EXPECT_EQ(Key("formatInfo0", "paraVideoBitRate"), "768");
}

TEST_F(CliProfileTest, ConvertWritesTheProfilesFileAndSelectsTheProfile)
{
    const std::filesystem::path clip = Clip("holiday.mkv");
    const std::filesystem::path out = dir_ / "out";
    const TCliRun run =
        RunVekrip("convert " + Quoted(clip.string()) + " --profile 0 --out " + Quoted(out.string()) + SettingsArg());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("1 of 1 task finished."), std::string::npos) << run.Output;
    // The output is named from the source's stem plus "_(new)" and the profile's extension.
    const std::filesystem::path output = out / "holiday_(new).mp4";
    ASSERT_TRUE(std::filesystem::exists(output)) << run.Output;
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(output);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->CodecName, "mpeg4");
    // The output takes the profile's 320x240 size, not the 176x144 of the source.
    EXPECT_EQ(probe.First("video")->Width, 320);
    EXPECT_EQ(probe.First("video")->Height, 240);
    EXPECT_NEAR(probe.Duration, 2.0, 0.2);
    // As choosing the profile in the window: the selection and the defaults are stored.
    EXPECT_EQ(Key("settings", "FormatCode"), "0");
    EXPECT_EQ(Key("settings", "FormatName"), "iPod Video MPEG-4 (*.mp4)");
    EXPECT_EQ(Key("formatInfo0", "paraVideoEncoder"), "mpeg4");

    // A second run never overwrites: the next name is taken.
    ASSERT_EQ(
        RunVekrip("convert " + Quoted(clip.string()) + " --profile 0 --out " + Quoted(out.string()) + SettingsArg())
            .ExitCode,
        0);
    // An existing "_(new)" output makes the next run write "_(new_1)" beside it.
    EXPECT_TRUE(std::filesystem::exists(out / "holiday_(new_1).mp4"));
}

// --out is for its own run: the saved folder (the window's) is what a run without it uses,
// and says so. -o names the one output and never writes over a file.
TEST_F(CliProfileTest, OutputPlaceIsChosenPerRun)
{
    const std::filesystem::path clip = Clip("walk.mkv", 1.0);
    const std::filesystem::path saved = dir_ / "saved";
    const std::filesystem::path once = dir_ / "once";
    // Stores a saved output folder first, so the run without --out can be told apart from the
    // others.
    vek::TIniFile(Settings()).WriteString("settings", "OutPutDir", saved.string());
    const std::string convert = "convert " + Quoted(clip.string()) + " --profile 2800" + SettingsArg();

    TCliRun run = RunVekrip(convert + " --out " + Quoted(once.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Output folder: " + once.string() + "\n"), std::string::npos) << run.Output;
    EXPECT_TRUE(std::filesystem::exists(once / "walk_(new).mp3"));
    // --out affects its own run only; the saved folder stays as it was.
    EXPECT_EQ(Key("settings", "OutPutDir"), saved.string());

    // A folder that cannot be made fails this run only.
    run = RunVekrip(convert + " --out /sys/no-such-folder");
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("/sys/no-such-folder: the output folder cannot be made: "), std::string::npos)
        << run.Output;
    EXPECT_EQ(Key("settings", "OutPutDir"), saved.string());

    // Without --out the saved folder is used, and the output says so.
    run = RunVekrip(convert);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Output folder: " + saved.string() + " (the saved one"), std::string::npos)
        << run.Output;
    EXPECT_TRUE(std::filesystem::exists(saved / "walk_(new).mp3"));

    const std::filesystem::path named = dir_ / "named.mp3";
    run = RunVekrip(convert + " -o " + Quoted(named.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Output file: " + named.string() + "\n"), std::string::npos) << run.Output;
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(named);
    ASSERT_NE(probe.First("audio"), nullptr);
    EXPECT_EQ(probe.First("audio")->CodecName, "mp3");
    // The size is kept so the refused second run below can be shown to leave the file unchanged.
    const auto size = std::filesystem::file_size(named);

    run = RunVekrip(convert + " -o " + Quoted(named.string()));
    // -o never writes over a file: the run exits 1 and names the file.
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find(named.string() + ": the file exists already; rip and convert never write over a file"),
              std::string::npos)
        << run.Output;
    EXPECT_EQ(std::filesystem::file_size(named), size);

    const struct {
        const char* Args;
        const char* Message;
    } refused[] = {
        {" -o two.mp3 ", "-o FILE names the output of a single source; this run has 2"},
        {" -o one.mp3 --out somewhere ", "give either --out DIR or -o FILE, not both"},
    };
    for (const auto& c : refused) {
        // Each case adds a second source name; the arguments are refused with exit 2 before any
        // file is read.
        run = RunVekrip(convert + c.Args + Quoted(clip.string() + ".again"));
        EXPECT_EQ(run.ExitCode, 2) << run.Output;
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
    }
}

// "as source" with a source of odd size: the encoder gets the even size below it.
TEST_F(CliProfileTest, OddSourceSizeIsMadeEvenForTheEncoder)
{
    // 721x481 gives a source of odd width and height.
    const std::filesystem::path clip = Clip("odd.mkv", 1.0, 721, 481);
    const std::filesystem::path out = dir_ / "out";
    // With profile 2500 set to "as source", the source's size passes to the encoder.
    ASSERT_EQ(RunVekrip("set-param 2500 video-size 'as source'" + SettingsArg()).ExitCode, 0);
    // Both answers to the size question must succeed; their outputs get "_(new)" and then
    // "_(new_1)".
    for (const char* answer : {"--fit", "--keep-size"}) {
        const TCliRun run = RunVekrip("convert " + Quoted(clip.string()) + " --profile 2500 " + answer + " --out " +
                                      Quoted(out.string()) + SettingsArg());
        ASSERT_EQ(run.ExitCode, 0) << answer << "\n" << run.Output;
    }
    for (const char* name : {"odd_(new).mkv", "odd_(new_1).mkv"}) {
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(out / name, true);
        ASSERT_NE(probe.First("video"), nullptr) << name;
        EXPECT_EQ(probe.First("video")->CodecName, "h264");
        // 721 becomes 720 and 481 becomes 480, the even sizes just below.
        EXPECT_EQ(probe.First("video")->Width, 720);
        EXPECT_EQ(probe.First("video")->Height, 480);
        EXPECT_EQ(probe.First("video")->PacketCount, 25); // one second at the source's rate, as the profile says
    }
}

TEST_F(CliProfileTest, AnyFailedSourceMakesTheExitStatusNonZero)
{
    const std::filesystem::path clip = Clip("good.mkv", 1.0);
    const std::filesystem::path out = dir_ / "out";
    // A missing file gets no task; the other converts anyway.
    TCliRun run = RunVekrip("convert " + Quoted(clip.string()) + " " + Quoted((dir_ / "missing.mkv").string()) +
                            " --profile 2800 --out " + Quoted(out.string()) + SettingsArg());
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    // Even though one task finished, the missing file makes the exit status 1.
    EXPECT_NE(run.Output.find("1 of 2 tasks finished."), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("missing.mkv"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(out / "good_(new).mp3"));

    // A task that fails while it runs: a frame size the encoder cannot take.
    ASSERT_EQ(RunVekrip("set-param 0 video-size 16384x16384" + SettingsArg()).ExitCode, 0);
    run = RunVekrip("convert " + Quoted(clip.string()) + " --profile 0" + SettingsArg());
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("failed"), std::string::npos) << run.Output;
    // The failed task is counted as not finished, so the exit status is 1.
    EXPECT_NE(run.Output.find("0 of 1 task finished."), std::string::npos) << run.Output;
}

// A transport stream of two programs, each with its own pictures and sound (the second on a
// clock 10 s ahead): the file's task takes the streams of one program, so 10 s of source give
// 250 pictures in 10 s, not the pictures of one and the sound of the other over 20 s.
TEST_F(CliProfileTest, TwoProgramStreamConvertsOneProgram)
{
    // The first channel has the larger picture, the second the more sound channels.
    vektest::TMediaFixture media;
    // The first channel keeps the fixture's picture size and has 1 sound channel.
    media.Container = "mpegts";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Audio.Channels = 1;
    media.Duration = 10.0;
    vektest::WriteMediaFixture(dir_ / "first.ts", media);
    // The second channel has a smaller picture and 2 sound channels, so the probe can tell which
    // program was taken.
    media.Video.Width = 96;
    media.Video.Height = 72;
    media.Audio.Channels = 2;
    vektest::WriteMediaFixture(dir_ / "second.ts", media);
    // The two files are joined into one transport stream of two programs.
    vektest::WriteProgramsStream({dir_ / "first.ts", dir_ / "second.ts"}, dir_ / "two.ts", 10.0);
    const std::filesystem::path out = dir_ / "out";
    const TCliRun run = RunVekrip("convert " + Quoted((dir_ / "two.ts").string()) + " --profile 0 --out " +
                                  Quoted(out.string()) + SettingsArg());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(out / "two_(new).mp4", true);
    ASSERT_NE(probe.First("video"), nullptr) << run.Output;
    // 10 s of one program at 25 pictures per second gives 250; both programs would give more.
    EXPECT_EQ(probe.First("video")->PacketCount, 250);
    // The output spans 10 s, not the 20 s of streams taken from both clocks.
    EXPECT_NEAR(probe.Duration, 10.0, 0.1);
}

TEST_F(CliProfileTest, ConvertUsageErrors)
{
    // Usage errors exit 2: no source, no profile, both --fit and --keep-size, an unknown option,
    // and profile code 123.
    EXPECT_EQ(RunVekrip("convert --profile 0" + SettingsArg()).ExitCode, 2);
    EXPECT_EQ(RunVekrip("convert a.mkv" + SettingsArg()).ExitCode, 2);
    EXPECT_EQ(RunVekrip("convert a.mkv --profile 0 --fit --keep-size" + SettingsArg()).ExitCode, 2);
    EXPECT_EQ(RunVekrip("convert a.mkv --profile 0 --bogus" + SettingsArg()).ExitCode, 2);
    EXPECT_EQ(RunVekrip("convert a.mkv --profile 123" + SettingsArg()).ExitCode, 2);
}

TEST_F(CliProfileTest, CtrlCStopsTheConversionCleanly)
{
    // A 30 s 640x480 clip gives the encoder enough work that the run is still going when the
    // interrupt comes.
    const std::filesystem::path clip = Clip("long.mkv", 30.0, 640, 480);
    const std::filesystem::path out = dir_ / "out";
    // HD H.264 of a 30 s clip takes far longer than the moment the interrupt comes.
    const vektest::TCliRun run = vektest::InterruptVekrip(
        {"convert", clip.string(), "--profile", "205", "--out", out.string(), "--settings", Settings()},
        out / "long_(new).mp4", 3000, 60000);
    // 130 is 128 plus SIGINT's number 2, the usual status of a program stopped by Ctrl-C.
    EXPECT_EQ(run.ExitCode, 130) << run.Output;
}

} // namespace
