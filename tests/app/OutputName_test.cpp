#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/OutputName.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
namespace fs = std::filesystem;

namespace {

class TRecordedWarnings : public TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        shown.push_back(caption + "|" + text);
    }
    std::vector<std::string> shown;
};

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class OutputNameTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fallback folder lives under $HOME: keep it inside the test's folder.
        if (const char* home = std::getenv("HOME")) {
            savedHome = home;
            hadHome = true;
        }
        ::setenv("HOME", (temp / "home").c_str(), 1);
        fs::create_directories(temp / "home");
        out = (temp / "out").string();
        settings.SetOutPutDir(out);
    }

    void TearDown() override
    {
        if (hadHome) {
            ::setenv("HOME", savedHome.c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }

    // As a start names in the saved folder: read from the settings, a stand-in stored there.
    std::string Name(const std::string& source, const std::string& suffix, TOutputNameReservations* batch = nullptr)
    {
        std::string folder = settings.OutPutDir();
        return MakeOutputName(folder, source, suffix, warnings, batch, Save());
    }

    std::function<void(const std::string&)> Save()
    {
        return [this](const std::string& folder) { settings.SetOutPutDir(folder); };
    }

    vektest::TTempDir temp{"vekoutname"};
    TAppSettings settings{(temp / "settings.ini").string()};
    TRecordedWarnings warnings;
    std::string out;
    std::string savedHome;
    bool hadHome = false;
};

TEST_F(OutputNameTest, NamesFollowTheSourceAndSuffix)
{
    struct TCase {
        const char* Source;
        const char* Suffix;
        const char* Expected; // inside the output folder
    };
    const TCase cases[] = {
        {"/videos/clip.avi", "_ipod.mp4", "clip_(new)_ipod.mp4"},
        {"DVD Title 3", ".avi", "DVD Title 3_(new).avi"},
        {"/videos/archive.tar.gz", ".mp4", "archive.tar_(new).mp4"},
        {"/videos/with.dot/noext", ".mp4", "noext_(new).mp4"},
        {"/videos/.hidden", ".mkv", ".hidden_(new).mkv"},
        {"relative/name.mpg", ".flv", "name_(new).flv"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Name(c.Source, c.Suffix), out + "/" + c.Expected) << c.Source;
    }
    EXPECT_TRUE(warnings.shown.empty());
    EXPECT_TRUE(fs::is_directory(out)); // created on the way
}

TEST_F(OutputNameTest, ExistingFilesAreNeverReused)
{
    fs::create_directories(out);
    Touch(fs::path(out) / "clip_(new).mp4");
    Touch(fs::path(out) / "clip_(new_1).mp4");
    EXPECT_EQ(Name("/src/clip.avi", ".mp4"), out + "/clip_(new_2).mp4");

    // A gap is filled; a folder or a dangling link counts as taken as well.
    Touch(fs::path(out) / "clip_(new_3).mp4");
    fs::create_directory(fs::path(out) / "clip_(new_2).mp4");
    fs::create_symlink(temp / "nowhere", fs::path(out) / "clip_(new_4).mp4");
    EXPECT_EQ(Name("/src/clip.avi", ".mp4"), out + "/clip_(new_5).mp4");
    // Another suffix is another name.
    EXPECT_EQ(Name("/src/clip.avi", ".avi"), out + "/clip_(new).avi");
}

TEST_F(OutputNameTest, TrailingSeparatorIsNotDoubled)
{
    settings.SetOutPutDir(out + "/nested/deeper/");
    EXPECT_EQ(Name("/src/clip.avi", ".mp4"), out + "/nested/deeper/clip_(new).mp4");
    EXPECT_TRUE(fs::is_directory(out + "/nested/deeper"));
}

TEST_F(OutputNameTest, OneBatchNeverHandsOutTheSameNameTwice)
{
    fs::create_directories(out);
    Touch(fs::path(out) / "clip_(new).mp4");
    TOutputNameReservations batch;
    // Two sources that share a name, before any output exists on disk.
    EXPECT_EQ(Name("/a/clip.avi", ".mp4", &batch), out + "/clip_(new_1).mp4");
    EXPECT_EQ(Name("/b/clip.mkv", ".mp4", &batch), out + "/clip_(new_2).mp4");
    EXPECT_TRUE(batch.Contains(out + "/clip_(new_2).mp4"));
    // Without the batch only the disk counts.
    EXPECT_EQ(Name("/c/clip.mov", ".mp4"), out + "/clip_(new_1).mp4");
    // A new batch starts afresh.
    batch.Clear();
    EXPECT_FALSE(batch.Contains(out + "/clip_(new_2).mp4"));
    EXPECT_EQ(Name("/a/clip.avi", ".mp4", &batch), out + "/clip_(new_1).mp4");
}

// What the list shows before a start is what the start names: the same names for the checked
// rows, in order; an unchecked row shows the name it would take and keeps it from no one.
// Planning creates nothing.
TEST_F(OutputNameTest, ThePlanIsWhatTheStartNames)
{
    const std::string folder = out + "/not yet";
    const std::vector<TPlannedOutput> rows = {
        {"/a/clip.avi", true}, {"/b/clip.mkv", false}, {"/c/clip.mov", true}, {"/d/other.avi", true}};
    EXPECT_EQ(PlanOutputNames(folder, ".mp4", rows),
              (std::vector<std::string>{folder + "/clip_(new).mp4", folder + "/clip_(new_1).mp4",
                                        folder + "/clip_(new_1).mp4", folder + "/other_(new).mp4"}));
    EXPECT_FALSE(fs::exists(folder));

    fs::create_directories(folder);
    Touch(fs::path(folder) / "clip_(new).mp4");
    const std::vector<std::string> plan = PlanOutputNames(folder, ".mp4", rows);
    TOutputNameReservations batch;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].Checked) {
            std::string given = folder;
            EXPECT_EQ(MakeOutputName(given, rows[r].SourceName, ".mp4", warnings, &batch), plan[r]) << r;
        }
    }
    EXPECT_EQ(plan[0], folder + "/clip_(new_1).mp4");
    EXPECT_EQ(plan[1], folder + "/clip_(new_2).mp4");
    EXPECT_EQ(plan[2], folder + "/clip_(new_2).mp4");
}

TEST_F(OutputNameTest, ConcurrentNamingGivesDistinctNames)
{
    TOutputNameReservations batch;
    constexpr int threads = 6;
    constexpr int perThread = 10;
    std::vector<std::vector<std::string>> names(threads);
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                std::string folder = TAppSettings((temp / "settings.ini").string()).OutPutDir();
                TRecordedWarnings quiet;
                for (int i = 0; i < perThread; ++i) {
                    names[t].push_back(MakeOutputName(folder, "/src/clip.avi", ".mp4", quiet, &batch));
                }
            });
        }
        for (auto& w : workers) {
            w.join();
        }
    }
    std::set<std::string> all;
    for (const auto& list : names) {
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(threads * perThread));
    EXPECT_TRUE(all.count(out + "/clip_(new).mp4"));
    EXPECT_TRUE(all.count(out + "/clip_(new_" + std::to_string(threads * perThread - 1) + ").mp4"));
}

TEST_F(OutputNameTest, UncreatableFolderWarnsAndFallsBack)
{
    // A folder under a regular file cannot be made, not even by root.
    Touch(temp / "plain.txt");
    const std::string blocked = (temp / "plain.txt" / "out").string();
    settings.SetOutPutDir(blocked);
    const std::string fallback = (temp / "home" / "Videos").string();

    std::string folder = settings.OutPutDir();
    EXPECT_EQ(MakeOutputName(folder, "/src/clip.avi", ".mp4", warnings, nullptr, Save()), blocked + "/clip_(new).mp4");
    ASSERT_EQ(warnings.shown.size(), 1u);
    EXPECT_EQ(warnings.shown[0],
        "Warning|Cannot create output directory:" + blocked + ".It will create default directory " + fallback + "!");
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_EQ(settings.OutPutDir(), fallback);
    EXPECT_EQ(folder, fallback);

    // The next name of the same start goes into the fallback without a warning, and so does
    // the next start's.
    EXPECT_EQ(MakeOutputName(folder, "/src/clip.avi", ".mp4", warnings, nullptr, Save()), fallback + "/clip_(new).mp4");
    EXPECT_EQ(Name("/src/clip.avi", ".mp4"), fallback + "/clip_(new).mp4");
    EXPECT_EQ(warnings.shown.size(), 1u);
}

TEST_F(OutputNameTest, DefaultFolderIsUsedWhenNoneIsStored)
{
    std::string folder = TAppSettings((temp / "fresh.ini").string()).OutPutDir();
    EXPECT_EQ(MakeOutputName(folder, "/src/clip.avi", ".mp4", warnings, nullptr, Save()),
        (temp / "home" / "Videos" / "clip_(new).mp4").string());
    EXPECT_TRUE(warnings.shown.empty());
}

// A folder for one run names the output there and leaves "OutPutDir" alone, also when
// that folder cannot be made (the caller reports it; no warning, no fallback stored).
TEST_F(OutputNameTest, FolderForOneCallIsNotStored)
{
    const std::string once = (temp / "once" / "deeper").string();
    std::string given = once;
    EXPECT_EQ(MakeOutputName(given, "/videos/clip.avi", ".mp4", warnings), once + "/clip_(new).mp4");
    EXPECT_TRUE(fs::is_directory(once));
    Touch(temp / "plain");
    const std::string bad = (temp / "plain" / "sub").string();
    given = bad;
    EXPECT_EQ(MakeOutputName(given, "/videos/clip.avi", ".mp4", warnings), bad + "/clip_(new).mp4");
    EXPECT_EQ(given, bad);
    EXPECT_TRUE(warnings.shown.empty());
    EXPECT_EQ(settings.OutPutDir(), out);
    EXPECT_EQ(Name("/videos/clip.avi", ".mp4"), out + "/clip_(new).mp4");
}

} // namespace
