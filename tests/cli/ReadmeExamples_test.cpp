// Every "vekrip ..." line of the README, run as written by a user who installed the program:
// the program copied into an install tree of its own, a home folder, files named as the
// examples name them. Only the drive is stood in for: the authored test disc takes the place
// of /dev/sr0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// The lines of the README's shell blocks that run the program.
std::vector<std::string> ReadmeExamples()
{
    // VEK_README names the README. If it cannot be opened, getline fails at once and the list
    // comes back empty, which the size assertion in the test then rejects.
    std::ifstream readme(VEK_README);
    std::vector<std::string> examples;
    std::string line;
    bool inShell = false;
    while (std::getline(readme, line)) {
        // Any fence line flips the block state, but a block is entered only on exactly "```sh".
        // For example "```sh" sets inShell to true and the next "```" sets it to false, while a
        // "```" or "```bash" opener leaves it false, so those blocks are never read.
        if (line.rfind("```", 0) == 0) {
            inShell = !inShell && line == "```sh";
            continue;
        }
        // Only lines that begin with the program name and a space count, so prompts, comments and
        // other commands inside the shell block are skipped.
        if (inShell && line.rfind("vekrip ", 0) == 0) {
            examples.push_back(line);
        }
    }
    return examples;
}

// Each test gets one temporary folder holding an install prefix, a home folder and a working
// folder that the examples run in.
class ReadmeExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared test disc needs outside tools; when any are missing the whole test is skipped
        // with the message that MissingDvdTools returns.
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // PREFIX/bin, PREFIX/share/vekrip and PREFIX/lib/vekrip, as an installation lays them out.
        const fs::path build = vek::ProgramFolder();
        fs::create_directories(prefix_ / "bin");
        fs::create_directories(prefix_ / "share" / "vekrip");
        fs::create_directories(prefix_ / "lib" / "vekrip");
        fs::copy_file(build / "vekrip", prefix_ / "bin" / "vekrip");
        fs::copy_file(build / "vekaviformat.ini", prefix_ / "share" / "vekrip" / "vekaviformat.ini");
        fs::copy_file(build / "LibAV" / "libdvddec.so", prefix_ / "lib" / "vekrip" / "libdvddec.so");
        fs::create_directories(home_);
        fs::create_directories(work_);
        // These two media files exist because examples name them: the convert check looks for
        // their "_(new).mp3" results and the transcode check reads clip.mkv beside clip.avi.
        TMediaFixture avi;
        avi.Container = "avi";
        avi.Video.Codec = "mpeg4";
        avi.Audio.Codec = "mp2";
        WriteMediaFixture(work_ / "clip.avi", avi);
        TMediaFixture mkv;
        mkv.Container = "matroska";
        mkv.Video.Codec = "mpeg4";
        mkv.Audio.Codec = "mp2";
        mkv.Duration = 2.0;
        WriteMediaFixture(work_ / "other.mkv", mkv);
    }

    TCliRun RunExample(std::string line)
    {
        const std::string drive = "/dev/sr0";
        const std::string disc = SharedTestDvd().Folder.string();
        // The search resumes past the inserted disc path, so a disc path that itself contained
        // "/dev/sr0" could not be matched again and loop.
        for (size_t at = line.find(drive); at != std::string::npos; at = line.find(drive, at + disc.size())) {
            line.replace(at, drive.size(), disc);
        }
        // Exported first: "~" in the example expands to this home.
        const std::string command = "cd " + Quoted(work_.string()) + " && export HOME=" + Quoted(home_.string()) +
                                    " XDG_CONFIG_HOME= PATH=" + Quoted((prefix_ / "bin").string()) +
                                    ":\"$PATH\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy && " + line + " 2>&1";
        TCliRun run;
        // popen runs the command through the shell, and 2>&1 puts standard error into Output too.
        // When popen fails, the run is returned as default-constructed with no output.
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return run;
        }
        char buffer[4096];
        size_t n;
        // Reading stops at end of file, which comes once the shell and everything it started have
        // closed the pipe.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.Output.append(buffer, n);
        }
        const int status = pclose(pipe);
        // A run ended by a signal gets -1, so it fails the exit-code check like any nonzero
        // status.
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // prefix_, home_ and work_ are initialised from dir_, so dir_ must stay declared before them.
    TTempDir dir_{"vekreadme"};
    fs::path prefix_ = dir_ / "usr";
    fs::path home_ = dir_ / "home";
    fs::path work_ = dir_ / "work";
};

TEST_F(ReadmeExamplesTest, EveryExampleWorksAsWritten)
{
    const std::vector<std::string> examples = ReadmeExamples();
    // Eight or more examples are required, so a moved README or a changed fence tag that leaves
    // few lines makes the test fail instead of passing on nothing.
    ASSERT_GE(examples.size(), 8u);
    // What each example must have done, by its first words.
    const std::map<std::string, std::function<void(const TCliRun&)>> checks = {
        {"vekrip titles", [](const TCliRun& run) {
             EXPECT_NE(run.Output.find("Title 1  0:00:03  720 x 576"), std::string::npos) << run.Output;
         }},
        {"vekrip profiles", [](const TCliRun& run) {
             EXPECT_NE(run.Output.find(" 2800  MP3 MPEG Layer-3 Audio (*.mp3)  [.mp3]"), std::string::npos);
         }},
        {"vekrip rip /dev/sr0 --profile 0", [this](const TCliRun&) {
             const TFixtureProbe probe = ProbeMediaFixture(home_ / "Videos" / "DVD Title 1_(new).mp4");
             ASSERT_NE(probe.First("video"), nullptr);
             EXPECT_EQ(probe.First("video")->CodecName, "mpeg4");
             EXPECT_NEAR(probe.Duration, 3.0, 0.5);
         }},
        {"vekrip rip /dev/sr0 --profile 2800", [this](const TCliRun&) {
             const TFullDecode decoded = DecodeWholeFile(home_ / "Music" / "title2.mp3");
             EXPECT_EQ(decoded.Error, "");
             EXPECT_NEAR(decoded.ToneHz, 660.0, 60); // the German track's tone, not the English 440 Hz
         }},
        {"vekrip convert", [this](const TCliRun&) {
             for (const char* name : {"clip_(new).mp3", "other_(new).mp3"}) {
                 const TFixtureProbe probe = ProbeMediaFixture(home_ / "Music" / name);
                 EXPECT_EQ(probe.CountOf("audio"), 1) << name;
                 EXPECT_EQ(probe.CountOf("video"), 0) << name;
             }
         }},
        {"vekrip set-param", [this](const TCliRun&) {
             const vek::TIniFile settings((home_ / ".config" / "vek-dvd-ripper" / "vekdvdtoaviconverter.ini").string());
             EXPECT_EQ(settings.ReadString("formatInfo0", "paraVideoSize", ""), "640x480");
             EXPECT_EQ(settings.ReadString("formatInfo0", "paraAudioBitRate", ""), "160");
         }},
        {"vekrip transcode", [this](const TCliRun&) {
             const TFixtureProbe probe = ProbeMediaFixture(work_ / "clip.mkv", true);
             ASSERT_EQ(probe.Streams.size(), 1u);
             EXPECT_EQ(probe.Streams[0].CodecName, "h264");
             EXPECT_EQ(probe.Streams[0].PacketCount, 25);
         }},
        {"vekrip play", [](const TCliRun&) {}}, // played to its end: the exit status says it
        {"vekrip help", [](const TCliRun& run) {
             EXPECT_EQ(run.Output.rfind("usage: vekrip ", 0), 0u) << run.Output;
         }},
    };
    // All examples share one home and working folder and run in README order, so a later example
    // sees the files that earlier ones wrote.
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const TCliRun run = RunExample(example);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        const std::function<void(const TCliRun&)>* check = nullptr;
        size_t longest = 0;
        // RunExample takes its line by value, so example still reads "/dev/sr0" and matches the
        // keys as written. When several keys are prefixes of a line, the longest one wins.
        for (const auto& [start, c] : checks) {
            if (example.rfind(start, 0) == 0 && start.size() > longest) {
                check = &c;
                longest = start.size();
            }
        }
        // A README command without a matching key fails here, so a new example needs a check of
        // its own.
        ASSERT_NE(check, nullptr) << "no check for this example yet";
        (*check)(run);
    }
}

} // namespace
} // namespace vektest
