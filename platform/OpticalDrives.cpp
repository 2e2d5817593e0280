#include "platform/OpticalDrives.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vek {

namespace {

// The mount table writes blanks, tabs, new lines and backslashes as octal escapes (\040).
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool Contains(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/") {
        return !path.empty() && path.front() == '/';
    }
    return path == mountPoint || (path.size() > mountPoint.size() && path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                                  path[mountPoint.size()] == '/');
}

bool OpticalDeviceName(const std::string& name)
{
    for (const char* prefix : {"sr", "scd"}) {
        const std::string p(prefix);
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) {
            bool digits = true;
            for (std::size_t i = p.size(); i < name.size(); ++i) {
                digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
            }
            if (digits) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TMountEntry MountHolding(const std::string& path, const std::string& mountsFile)
{
    std::error_code ec;
    std::string full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
    if (ec || full.empty()) {
        full = path;
    }
    if (full.size() > 1 && full.back() == '/') {
        full.pop_back();
    }
    TMountEntry best;
    std::ifstream table(mountsFile);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        TMountEntry entry;
        std::string device, mountPoint, fileSystem;
        if (!(fields >> device >> mountPoint >> fileSystem)) {
            continue;
        }
        entry.Device = Unescape(device);
        entry.MountPoint = Unescape(mountPoint);
        entry.FileSystem = fileSystem;
        // A later mount over the same point hides the earlier one, hence ">=".
        if (Contains(entry.MountPoint, full) && entry.MountPoint.size() >= best.MountPoint.size()) {
            best = entry;
        }
    }
    return best;
}

bool IsOpticalMount(const TMountEntry& mount)
{
    if (mount.FileSystem == "iso9660" || mount.FileSystem == "udf") {
        return true;
    }
    if (mount.Device.rfind("/dev/", 0) != 0) {
        return false;
    }
    std::error_code ec;
    std::filesystem::path device(mount.Device);
    const std::filesystem::path resolved = std::filesystem::canonical(device, ec);
    if (!ec) {
        device = resolved;
    }
    return OpticalDeviceName(device.filename().string());
}

bool PathOnOpticalDrive(const std::string& path, const std::string& mountsFile)
{
    const TMountEntry mount = MountHolding(path, mountsFile);
    return !mount.MountPoint.empty() && IsOpticalMount(mount);
}

} // namespace vek
