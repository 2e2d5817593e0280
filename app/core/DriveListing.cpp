/*
 * Lists the optical drives for the Add DVD menu. DiscPresent re-reads the whole listing on every
 * call and gives false for a device that is not listed.
 */
#include "app/core/DriveListing.h"

namespace vek {

bool TDriveListing::DiscPresent(const std::string& device)
{
    for (const TOpticalDrive& drive : OpticalDrives()) {
        if (drive.Device == device) {
            return drive.HasDisc;
        }
    }
    return false;
}

std::vector<TOpticalDrive> TSystemDriveListing::OpticalDrives() { return ListOpticalDrives(sources_); }

std::string DriveCaption(const TOpticalDrive& drive) { return drive.Device + ":" + drive.Label; }

} // namespace vek
