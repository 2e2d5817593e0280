/*
 * Builds the optical drive list from kernel files. Names come from the cdrom info file, or from
 * the sr entries of the sysfs block folder when that gives none, then are sorted and deduplicated.
 * Each name becomes a device path under DevFolder. A disc counts as in when its size file reads
 * above zero, and only then is a label looked up by matching by-label links to the device.
 */
#include "platform/OpticalDriveList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vek {

namespace fs = std::filesystem;

namespace {

// "drive name:\tsr1\tsr0" lists the drives, newest first.
std::vector<std::string> NamesFromCdromInfo(const std::string& file)
{
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    // A missing file leaves the stream failed and the list empty; every matching line adds its
    // names.
    while (std::getline(in, line)) {
        const std::string key = "drive name:";
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::istringstream words(line.substr(key.size()));
        std::string name;
        while (words >> name) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> NamesFromSysBlock(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload turns an unreadable folder into an empty listing instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // A length above 2 skips a bare sr entry.
        if (name.size() > 2 && name.compare(0, 2, "sr") == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// A drive without a disc reports a size of 0 sectors.
bool DiscIn(const std::string& sysBlock, const std::string& name)
{
    std::ifstream in(fs::path(sysBlock) / name / "size");
    long long sectors = 0;
    return static_cast<bool>(in >> sectors) && sectors > 0;
}

std::string LabelOf(const std::string& byLabel, const fs::path& device)
{
    std::error_code ec;
    // Both sides are resolved through their links, so a by-label link matches the device it points
    // at; the first match wins.
    const fs::path target = fs::weakly_canonical(device, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(byLabel, ec)) {
        std::error_code linkError;
        const fs::path resolved = fs::weakly_canonical(e.path(), linkError);
        if (!linkError && resolved == target) {
            return UnescapeLabel(e.path().filename().string());
        }
    }
    return {};
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string UnescapeLabel(const std::string& name)
{
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        // i + 3 < size ensures both hex digits exist; a short or malformed escape is copied as it
        // is. Example: My\x20Disc gives My Disc.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
            HexDigit(name[i + 3]) >= 0) {
            text += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

std::vector<TOpticalDrive> ListOpticalDrives(const TOpticalDriveSources& sources)
{
    std::vector<std::string> names = NamesFromCdromInfo(sources.CdromInfo);
    if (names.empty()) {
        names = NamesFromSysBlock(sources.SysBlock);
    }
    // Sorting is by text, so sr10 comes before sr2 and the list no longer follows the info file's
    // order.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<TOpticalDrive> drives;
    for (const std::string& name : names) {
        TOpticalDrive drive;
        const fs::path device = fs::path(sources.DevFolder) / name;
        drive.Device = device.string();
        drive.HasDisc = DiscIn(sources.SysBlock, name);
        if (drive.HasDisc) {
            drive.Label = LabelOf(sources.ByLabel, device);
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

} // namespace vek
