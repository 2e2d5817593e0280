// A task whose output is its own input is refused when the output is set, with the input
// left as it was: the window's conversions go through here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConverterTest, OutputThatIsTheInputIsRefused)
{
    const fs::path clip = Clip();
    const fs::path link = dir_ / "link.mpg";
    fs::create_symlink(clip, link);
    const std::string before = Bytes(clip);
    vek::TOutputOptions options;
    vek::TConverterComponent::InitOutputOptions(options);
    options.VideoCodec = "mpeg1video";
    options.AudioCodec = "mp2";

    for (const fs::path& output : {clip, link}) {
        const int task = C().AddTask(clip.string());
        ASSERT_GE(task, 0) << C().LastErrMsg();
        EXPECT_FALSE(C().SetOutputFile(task, output.string(), &options)) << output;
        EXPECT_EQ(C().LastErrMsg(), output.string() + ": the output is the same file as the input " +
                                        clip.string() + "; choose another output name");
        EXPECT_FALSE(C().SetOutputFile(task, output.string())) << output; // without a record too
    }
    C().ClearTasks();
    EXPECT_TRUE(Bytes(clip) == before);
    EXPECT_TRUE(fs::is_symlink(link));
}

} // namespace
} // namespace vektest
