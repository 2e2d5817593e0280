#pragma once
// The optical drives the Add DVD menu offers. The window reads them through this interface
// so that tests can hand it drives of their own.
#include <string>
#include <vector>

#include "platform/OpticalDriveList.h"

namespace vek {

inline constexpr const char* NoDriveText = "No optical drive found";

class TDriveListing {
public:
    virtual ~TDriveListing() = default;
    virtual std::vector<TOpticalDrive> OpticalDrives() = 0;
    // Whether a disc is in the drive now (the drive is looked up again).
    bool DiscPresent(const std::string& device);
};

// The kernel's list of the machine's drives.
class TSystemDriveListing : public TDriveListing {
public:
    explicit TSystemDriveListing(TOpticalDriveSources sources = {}) : sources_(std::move(sources)) {}
    std::vector<TOpticalDrive> OpticalDrives() override;

private:
    TOpticalDriveSources sources_;
};

// The drive's menu caption: the device, ":" and the disc's volume label ("/dev/sr0:MOVIE").
std::string DriveCaption(const TOpticalDrive& drive);

} // namespace vek
