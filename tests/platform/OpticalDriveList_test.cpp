// The optical drive listing on a made-up kernel view: the drive list file, the block
// devices' sizes and the by-label links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/OpticalDriveList.h"
#include "tests/platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders, then writes the text, replacing any earlier file.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class OpticalDriveListTest : public ::testing::Test {
protected:
    // Points all four kernel sources into the temp folder, so the listing reads only the made-up
    // view.
    vek::TOpticalDriveSources Sources() const
    {
        vek::TOpticalDriveSources s;
        s.CdromInfo = (temp_.Path() / "cdrom-info").string();
        s.SysBlock = (temp_.Path() / "block").string();
        s.ByLabel = (temp_.Path() / "by-label").string();
        s.DevFolder = (temp_.Path() / "dev").string();
        return s;
    }
    // A drive: its device node, its size in sectors (0: no disc) and its label link.
    void Drive(const std::string& name, long long sectors, const std::string& labelLink = "")
    {
        // Reported Device values are paths of these nodes in the dev folder.
        Write(temp_.Path() / "dev" / name, "");
        Write(temp_.Path() / "block" / name / "size", std::to_string(sectors) + "\n");
        if (!labelLink.empty()) {
            fs::create_directories(temp_.Path() / "by-label");
            // The link is relative, ../dev/name, pointing back at the device node; the link's own
            // name carries the escaped label.
            fs::create_symlink("../dev/" + name, temp_.Path() / "by-label" / labelLink);
        }
    }
    std::string Dev(const std::string& name) const { return (temp_.Path() / "dev" / name).string(); }

    vek::test::TTempFolder temp_;
};

TEST_F(OpticalDriveListTest, NoDriveListsNothing)
{
    EXPECT_TRUE(vek::ListOpticalDrives(Sources()).empty());
    // A drive-name line with no entries and a block device that is not an optical drive still give
    // an empty list.
    Write(temp_.Path() / "cdrom-info", "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\n");
    Write(temp_.Path() / "block" / "sda" / "size", "100\n");
    EXPECT_TRUE(vek::ListOpticalDrives(Sources()).empty());
}

TEST_F(OpticalDriveListTest, DrivesWithAndWithoutDiscs)
{
    // The list names sr1 before sr0, yet the result is expected as sr0 then sr1.
    Write(temp_.Path() / "cdrom-info", "CD-ROM information\n\ndrive name:\t\tsr1\tsr0\ndrive speed:\t\t24\t24\n");
    Drive("sr0", 0);
    // A size of 8388608 sectors marks a disc as present, while size 0 means an empty drive.
    Drive("sr1", 8388608, "MY\\x20MOVIE");
    const std::vector<vek::TOpticalDrive> drives = vek::ListOpticalDrives(Sources());
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].Device, Dev("sr0"));
    EXPECT_FALSE(drives[0].HasDisc);
    EXPECT_EQ(drives[0].Label, "");
    EXPECT_EQ(drives[1].Device, Dev("sr1"));
    EXPECT_TRUE(drives[1].HasDisc);
    EXPECT_EQ(drives[1].Label, "MY MOVIE");
}

TEST_F(OpticalDriveListTest, WithoutTheDriveListTheBlockDevicesAreUsed)
{
    // Without cdrom-info, sr0 is found among the block devices while sda is left out.
    Drive("sr0", 2048);
    Write(temp_.Path() / "block" / "sda" / "size", "100\n");
    const std::vector<vek::TOpticalDrive> drives = vek::ListOpticalDrives(Sources());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].Device, Dev("sr0"));
    EXPECT_TRUE(drives[0].HasDisc);
}

TEST(OpticalDriveLabel, EscapesAreUndone)
{
    const struct {
        const char* Link;
        const char* Label;
    } cases[] = {{"PLAIN", "PLAIN"}, {"A\\x20B", "A B"}, {"x\\x2fy", "x/y"}, {"bad\\x2", "bad\\x2"}, {"\\xzz", "\\xzz"}};
    for (const auto& c : cases)
        EXPECT_EQ(vek::UnescapeLabel(c.Link), c.Label) << c.Link;
}

} // namespace
