// An output that is the input itself, by any path or link, is refused before it is opened:
// the input keeps every byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as one string, so the input's bytes can be compared before and after the
// refused output.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Output is called once per test, after the fixture exists, because some cases create a directory
// or link beside the input.
struct TSameFileCase {
    const char* Name;
    // The output's name made from the input's path (the link cases make their link).
    fs::path (*Output)(const fs::path& input);
};

void PrintTo(const TSameFileCase& c, std::ostream* os) { *os << c.Name; }

class SameFileOutputTest : public EngineRunTest, public ::testing::WithParamInterface<TSameFileCase> {};

TEST_P(SameFileOutputTest, IsRefusedAndTheInputKeepsItsBytes)
{
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Audio.Codec = "mp2";
    const fs::path input = Fixture("in.mkv", media);
    const std::string before = Bytes(input);
    // A real, non-trivial fixture, so a truncation or overwrite would show in the byte comparison.
    ASSERT_GT(before.size(), 1000u);
    const fs::path output = GetParam().Output(input);

    // The input is opened first, so OpenOutputFile has an input to compare the output's path
    // against.
    ASSERT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
    E().SetOption("vcodec", "mpeg4");
    EXPECT_EQ(E().OpenOutputFile(output.string(), false), -1);
    // The message repeats the output path as given, so the "file:" case keeps its prefix in the
    // text.
    EXPECT_EQ(E().LastError, output.string() + ": the output is the same file as the input " + input.string() +
                                 "; choose another output name");
    EXPECT_EQ(E().OutputCount, 0);
    E().CloseAll();
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both byte strings.
    EXPECT_TRUE(Bytes(input) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SameFileOutputTest,
    ::testing::Values(
        TSameFileCase{"SameName", [](const fs::path& in) { return in; }},
        TSameFileCase{"OtherSpelling",
                      [](const fs::path& in) {
                          fs::create_directory(in.parent_path() / "sub");
                          // "sub/../." leads back to the input's directory, so only the text
                          // differs; sub is created so the path can be resolved.
                          return in.parent_path() / "sub" / ".." / "." / in.filename();
                      }},
        TSameFileCase{"FileProtocol", [](const fs::path& in) { return fs::path("file:" + in.string()); }},
        TSameFileCase{"SymbolicLink",
                      [](const fs::path& in) {
                          const fs::path link = in.parent_path() / "link.mkv";
                          fs::create_symlink(in, link);
                          return link;
                      }},
        TSameFileCase{"HardLink",
                      [](const fs::path& in) {
                          const fs::path link = in.parent_path() / "hard.mkv";
                          // A hard link has no target to follow: both names are the same file.
                          fs::create_hard_link(in, link);
                          return link;
                      }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A copy of the input is another file: it is written over as any existing output is.
TEST_F(EngineRunTest, AnOutputBesideTheInputIsWritten)
{
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Audio.Present = false;
    const fs::path input = Fixture("in.mkv", media);
    const fs::path copy = dir_ / "copy.mkv";
    // The copy exists before the run, so the output is an existing file that is not the input.
    fs::copy_file(input, copy);
    // The new 80x60 size shows the file was rewritten rather than left as the copied input.
    ASSERT_EQ(Convert(input, {{"vcodec", "mpeg4"}, {"s", "80x60"}}, copy), "");
    const TFixtureProbe probe = ProbeMediaFixture(copy);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->Width, 80);
}

} // namespace
} // namespace vektest
