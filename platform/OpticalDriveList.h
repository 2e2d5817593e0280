#pragma once
// The machine's CD/DVD drives as the kernel lists them: the device names from
// /proc/sys/dev/cdrom/info (or the sr* entries of /sys/block), the volume label of a disc
// from the links in /dev/disk/by-label, and whether a disc is in from the block size.
#include <string>
#include <vector>

namespace vek {

struct TOpticalDrive {
    std::string Device; // "/dev/sr0"
    std::string Label;  // the disc's volume label; empty without a disc or a label
    bool HasDisc = false;
};

// Where the listing reads; tests point it at folders of their own.
struct TOpticalDriveSources {
    std::string CdromInfo = "/proc/sys/dev/cdrom/info";
    std::string SysBlock = "/sys/block";
    std::string ByLabel = "/dev/disk/by-label";
    std::string DevFolder = "/dev";
};

// Empty on a machine without an optical drive (or where none of the sources can be read).
std::vector<TOpticalDrive> ListOpticalDrives(const TOpticalDriveSources& sources = {});

// A by-label link name with udev's escapes ("\x20") turned back into characters.
std::string UnescapeLabel(const std::string& name);

} // namespace vek
