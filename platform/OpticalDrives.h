#pragma once
// Which folders lie on an optical disc: the mount table tells the device and the file
// system of the mount that holds a path.
#include <string>

namespace vek {

struct TMountEntry {
    std::string Device;
    std::string MountPoint;
    std::string FileSystem;
};

// The mount that holds path (the longest mount point that contains it), read from the
// mount table file mountsFile. Empty fields when the table cannot be read.
TMountEntry MountHolding(const std::string& path, const std::string& mountsFile = "/proc/mounts");

// True for a CD/DVD drive's device (/dev/srN, /dev/scdN, or a link to one such as
// /dev/cdrom) or a disc file system (iso9660, udf).
bool IsOpticalMount(const TMountEntry& mount);

// True when path lies on a mounted optical disc.
bool PathOnOpticalDrive(const std::string& path, const std::string& mountsFile = "/proc/mounts");

} // namespace vek
