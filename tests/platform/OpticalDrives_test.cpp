/*
 * Checks how a path is matched to its mount in a mount table file, and whether that mount is a
 * disc drive. MountHolding is expected to pick the entry whose mount point is the longest one
 * containing the path. PathOnOpticalDrive applies IsOpticalMount to that entry, and IsOpticalMount
 * judges one entry by its device name or file system type. SetUp writes the table into a fresh
 * temporary folder, and every call is given that table, so no system mounts are read.
 */
#include "platform/OpticalDrives.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vek {
namespace {

// A mount table written for the test: the root, a home partition, a disc drive mounted by
// device, one by file system only, and a mount point with a blank in its name.
class OpticalDrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table and the queried paths both use the folder's canonical form, so a symlink in
        // the temporary folder's path cannot make the two disagree.
        root_ = std::filesystem::canonical(folder_.Path()).string();
        table_ = folder_.File("mounts");
        // "\\040" is the octal escape mount tables use for a blank; the cases expect it to match
        // "My Disc". /dev/scd1 has type auto, so only its device name can mark it as a disc. The
        // tmpfs at /home/cdrom has a disc-like name but is not a disc.
        test::WriteBytes(table_, "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                                 "/dev/nvme0n1p3 " + root_ + "/home ext4 rw 0 0\n"
                                 "/dev/sr0 " + root_ + "/media/cdrom0 udf ro 0 0\n"
                                 "/dev/sr1 " + root_ + "/media/My\\040Disc iso9660 ro 0 0\n"
                                 "/dev/sdb1 " + root_ + "/media/stick vfat rw 0 0\n"
                                 "/dev/scd1 " + root_ + "/media/old auto ro 0 0\n"
                                 "tmpfs " + root_ + "/home/cdrom tmpfs rw 0 0\n");
    }

    test::TTempFolder folder_;
    std::string root_;
    std::string table_;
};

TEST_F(OpticalDrivesTest, ThePathsMountIsTheLongestMountPointHoldingIt)
{
    struct TCase {
        std::string Path;
        std::string Device;
        bool Optical;
    };
    // "/media/cdrom01" falls back to the root mount because "cdrom0" matches only as a whole path
    // component. The ".." case expects /dev/sdb1, so the path is resolved before matching.
    const TCase cases[] = {
        {root_ + "/media/cdrom0", "/dev/sr0", true},
        {root_ + "/media/cdrom0/VIDEO_TS", "/dev/sr0", true},
        {root_ + "/media/My Disc/a/b", "/dev/sr1", true},
        {root_ + "/media/old/x", "/dev/scd1", true},
        {root_ + "/media/cdrom01", "/dev/nvme0n1p2", false}, // a name that only starts alike
        {root_ + "/media/stick/films", "/dev/sdb1", false},
        {root_ + "/home/user/mivora", "/dev/nvme0n1p3", false},
        {root_ + "/home/cdrom", "tmpfs", false},
        {root_ + "/media/cdrom0/../stick", "/dev/sdb1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(MountHolding(c.Path, table_).Device, c.Device);
        EXPECT_EQ(PathOnOpticalDrive(c.Path, table_), c.Optical);
    }
}

TEST_F(OpticalDrivesTest, AnUnreadableTableKnowsNoMountAndNoDisc)
{
    // A missing table gives an entry with an empty mount point rather than an error.
    EXPECT_TRUE(MountHolding(root_ + "/media/cdrom0", folder_.File("missing")).MountPoint.empty());
    EXPECT_FALSE(PathOnOpticalDrive(root_ + "/media/cdrom0", folder_.File("missing")));
}

TEST_F(OpticalDrivesTest, DiscFileSystemsAndDiscDevicesCount)
{
    // A loop device counts as a disc through its iso9660 type. "/dev/srx" lacks the drive number.
    // "server:/sr0" contains "sr0" but is no device path.
    EXPECT_TRUE(IsOpticalMount({"/dev/loop3", "/mnt/iso", "iso9660"}));
    EXPECT_TRUE(IsOpticalMount({"/dev/sr12", "/mnt/x", "auto"}));
    EXPECT_FALSE(IsOpticalMount({"/dev/sda1", "/mnt/x", "ext4"}));
    EXPECT_FALSE(IsOpticalMount({"/dev/srx", "/mnt/x", "ext4"}));
    EXPECT_FALSE(IsOpticalMount({"server:/sr0", "/mnt/x", "nfs"}));
}

} // namespace
} // namespace vek
