// What the program says when a file or folder cannot be used: the failure in words and the
// path it concerns, never a bare error number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TErrorCase {
    const char* Name;
    std::string Args;    // CLIP, FILE (a plain file), DIR (a folder), SETTINGS stand for paths
    std::string Message; // the same words, expected in the output
};

TEST(ErrorMessagesTest, SayWhatFailedAndWhere)
{
    TTempDir dir("vekerrors");
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    const fs::path clip = dir / "clip.mpg";
    WriteMediaFixture(clip, media);
    const fs::path file = dir / "plain.txt";
    std::ofstream(file) << "text";
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    // Root may write everywhere else; sysfs refuses new files to everyone.
    const std::string unwritable = "/sys";

    const TErrorCase cases[] = {
        {"output folder not writable", "transcode -i CLIP " + unwritable + "/vekrip-out.mkv",
         unwritable + "/vekrip-out.mkv: Permission denied"},
        {"output folder is a file", "transcode -i CLIP FILE/out.mkv", "FILE/out.mkv: Not a directory"},
        {"input is a folder", "transcode -i DIR out.mkv", "DIR: Is a directory"},
        {"probe of a folder", "probe DIR", "DIR: Is a directory"},
        {"convert into a folder not writable", "convert CLIP --profile 2800 --settings SETTINGS --out " + unwritable,
         unwritable + "/clip_(new).mp3: Permission denied"},
        {"convert into a file", "convert CLIP --profile 2800 --settings SETTINGS --out FILE",
         "FILE: the output folder cannot be made: Not a directory"},
    };
    auto expand = [&](std::string text) {
        const std::pair<std::string, std::string> names[] = {
            {"CLIP", clip.string()}, {"FILE", file.string()}, {"DIR", folder.string()},
            {"SETTINGS", (dir / "settings.ini").string()}};
        for (const auto& [key, value] : names) {
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    };
    for (const TErrorCase& c : cases) {
        const TCliRun run = RunVekrip(expand(c.Args));
        EXPECT_EQ(run.ExitCode, 1) << c.Name << "\n" << run.Output;
        EXPECT_NE(run.Output.find(expand(c.Message)), std::string::npos) << c.Name << "\n" << run.Output;
        EXPECT_EQ(run.Output.find("Error number"), std::string::npos) << c.Name << "\n" << run.Output;
    }
}

} // namespace
} // namespace vektest
