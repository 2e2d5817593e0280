/*
 * Tests ReadWholeFile, which loads a whole file into a vector<char>, appends a zero byte and
 * reports the size including that byte. It returns 0 on success and -1 for a missing file, a
 * folder or an empty path. Each test writes into its own temporary folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/ReadWholeFile.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;

namespace {

TEST(ReadWholeFile, ReadsEveryByteAndAddsATerminatingZero)
{
    const vektest::TTempDir dir("readwhole");
    // The cases are text with line breaks, an embedded NUL (which must not end the read) and an
    // empty file (which still yields size 1).
    const std::string contents[] = {std::string("pass log\nline 2\n"), std::string("a\0b", 3), std::string()};
    for (const std::string& text : contents) {
        vektest::WriteBytes(dir / "stats.log", text);
        // Buffer and size start with stale values, so the call must replace them, not append to
        // them.
        std::vector<char> buffer{'x'};
        std::size_t size = 99;
        ASSERT_EQ(ReadWholeFile((dir / "stats.log").string(), buffer, size), 0);
        // For example, the 16-byte first text gives a size of 17, the last byte being the added
        // zero.
        EXPECT_EQ(size, text.size() + 1);
        ASSERT_EQ(buffer.size(), size);
        EXPECT_EQ(std::string(buffer.data(), text.size()), text);
        EXPECT_EQ(buffer.back(), '\0');
    }
}

TEST(ReadWholeFile, MissingFileOrFolderGivesMinusOne)
{
    const vektest::TTempDir dir("readwhole");
    std::vector<char> buffer{'x'};
    std::size_t size = 99;
    EXPECT_EQ(ReadWholeFile((dir / "missing.log").string(), buffer, size), -1);
    // On failure the buffer is emptied and size set to zero rather than left stale.
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(size, 0u);
    // A folder counts as a failure just as a missing file does.
    EXPECT_EQ(ReadWholeFile(dir.Path().string(), buffer, size), -1);
    EXPECT_EQ(ReadWholeFile("", buffer, size), -1);
}

} // namespace
