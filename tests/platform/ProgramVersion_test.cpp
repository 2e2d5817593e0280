#include "platform/ProgramVersion.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

TEST(ProgramVersionTest, IsTheProjectVersion)
{
    EXPECT_EQ(ProgramVersion(), "1.4.0.0");
    const TProgramVersion v = ProgramVersionNumbers();
    EXPECT_EQ(v.Major, 1);
    EXPECT_EQ(v.Minor, 4);
    EXPECT_EQ(v.Release, 0);
    EXPECT_EQ(v.Build, 0);
    EXPECT_EQ(ProgramVersion(), std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                                    std::to_string(v.Release) + "." + std::to_string(v.Build));
}

} // namespace
} // namespace vek
