// Streams belong to the threads that read them; enumeration may run at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"

namespace {

// Reads until DVDStreamRead returns 0 or a negative code, and either stops the loop. A failed open
// or a read error therefore yields an empty or shorter vector, which no longer equals the
// reference.
std::vector<std::uint8_t> ReadAll(const std::string& name)
{
    std::vector<std::uint8_t> data;
    int error = 0;
    TDVDStream* s = DVDStreamOpen(name.c_str(), &error);
    if (!s) {
        return data;
    }
    std::vector<std::uint8_t> buffer(10000);
    int n;
    while ((n = DVDStreamRead(s, buffer.data(), static_cast<int>(buffer.size()))) > 0) {
        data.insert(data.end(), buffer.begin(), buffer.begin() + n);
    }
    DVDStreamClose(s);
    return data;
}

TEST(DvdStreamThreads, ParallelReadersGetTheSameBytesWhileTitlesAreListed)
{
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::string folder = vektest::SharedTestDvd().Folder.string();
    const std::string names[] = {
        "opendvd:" + folder + "|Title=1,FromChapter=1,ToChapter=3,AudioID=192,SubtitleID=32",
        "opendvd:" + vektest::SharedTestDvd().Iso.string() + "|Title=1,FromChapter=1,ToChapter=3,AudioID=192,SubtitleID=32",
    };
    // The reference is read from the folder before any thread starts. The ISO holds the same disc,
    // so both names must give identical bytes.
    const std::vector<std::uint8_t> reference = ReadAll(names[0]);
    ASSERT_FALSE(reference.empty()) << DVDGetLastError();

    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Threads 0 and 2 read the folder and threads 1 and 3 the ISO, three rounds each: twelve
        // reads in all.
        readers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                if (ReadAll(names[t % 2]) != reference) {
                    ++mismatches;
                }
            }
        });
    }
    // Meanwhile this thread lists titles and changes the default parameters, with FromChapter
    // cycling 0, 1, 2. The readers name every key, so their bytes must not follow these changes.
    for (int round = 0; round < 10; ++round) {
        EXPECT_EQ(DVDEnumTitle(folder.c_str()), 3);
        TDVDTitleInfo info;
        EXPECT_EQ(DVDGetTitle(0, &info), 1);
        const TDVDParams params{1, round % 3, 99, 0xC0, 0, 2, 0};
        DVDSetParam(&params);
    }
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
