// A first start: no output folder stored. The box shows the user's Videos folder, and no
// folder is made until a conversion writes into it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Points an environment variable elsewhere for the life of the object.
class TEnvironmentValue {
public:
    TEnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~TEnvironmentValue() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FreshStartFoldersTest, TheVideosFolderIsShownAndMadeOnlyByTheFirstConversion)
{
    struct TCase {
        const char* What;
        std::optional<std::string> UserDirs; // user-dirs.dirs, none: no file
        std::string Videos;                  // below the home folder
    };
    const TCase cases[] = {
        {"no user dirs", std::nullopt, "Videos"},
        {"user dirs", "XDG_VIDEOS_DIR=\"$HOME/Eigene Filme\"\n", "Eigene Filme"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TWindowRig rig; // profile 0 with its parameters; the output folder is taken out below
        rig.Settings().Ini().DeleteKey("settings", "OutPutDir");
        const fs::path home = rig.Dir() / "home";
        const fs::path config = rig.Dir() / "config";
        fs::create_directories(home);
        fs::create_directories(config);
        if (c.UserDirs)
            std::ofstream(config / "user-dirs.dirs") << *c.UserDirs;
        TEnvironmentValue homeValue("HOME", home.string());
        TEnvironmentValue configValue("XDG_CONFIG_HOME", config.string());
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg2video";
        media.Video.Width = 160;
        media.Video.Height = 120;
        media.Audio.Codec = "mp2";
        media.Duration = 1.0;
        const fs::path clip = rig.Dir() / "clip.mpg";
        ASSERT_TRUE(WriteMediaFixture(clip, media));

        // Started with a file on its command line, as from a file manager.
        vek::TMainWindow& w = rig.Show({QString::fromStdString(clip.string())});
        ASSERT_TRUE(rig.WaitSources());
        ASSERT_EQ(w.lvFiles().RowCount(), 1);
        const fs::path videos = home / c.Videos;
        EXPECT_EQ(w.OutputArea().edDirectory()->text().toStdString(), videos.string());
        EXPECT_EQ(rig.Settings().Get("OutPutDir"), videos.string());
        EXPECT_EQ(fs::path(w.lvFiles().Row(0)->Record.DestFile).parent_path(), videos);
        // Nothing made in the home folder by starting and adding.
        EXPECT_TRUE(Entries(home).empty()) << Entries(home).front();

        w.btnStartClick();
        ASSERT_TRUE(rig.WaitBatch());
        ASSERT_TRUE(fs::is_directory(videos));
        EXPECT_EQ(Entries(videos), std::vector<std::string>{"clip_(new).mp4"});
        EXPECT_GT(fs::file_size(videos / "clip_(new).mp4"), 0u);
        EXPECT_EQ(Entries(home), std::vector<std::string>{c.Videos});
    }
}

} // namespace
} // namespace vektest
