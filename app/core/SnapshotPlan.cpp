/*
 * Plans one snapshot click. It resolves the output folder, falling back to the default folder with
 * a warning, then reads the size and format switches. The click's number is one above the highest
 * that SnapshotNumber finds among the folder's file names. It builds up to four paths in a fixed
 * order, and NumberedName formats each name.
 */
#include "app/core/SnapshotPlan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/UserFolders.h"

namespace vek {

namespace {

// One above the highest number of the folder's snapshot files.
int NextNumber(const std::string& folder)
{
    int highest = 0;
    std::error_code ec;
    // The error_code form ends the loop without throwing on a missing or unreadable folder, so the
    // number then becomes 1.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        highest = std::max(highest, SnapshotNumber(it->path().filename().string()));
    }
    return highest + 1;
}

std::string NumberedName(const char* stem, int number, const char* extension)
{
    char text[64];
    // %04d pads to four digits, so 12 gives "Snapshot_full_0012.bmp"; numbers above 9999 simply
    // take more digits.
    std::snprintf(text, sizeof text, "%s_%04d.%s", stem, number, extension);
    return text;
}

} // namespace

int SnapshotNumber(const std::string& fileName)
{
    std::string_view name(fileName);
    for (const std::string_view stem : {"Snapshot_full_", "Snapshot_small_"}) {
        if (!name.starts_with(stem)) {
            continue;
        }
        std::string_view rest = name.substr(stem.size());
        const auto dot = rest.find('.');
        // Between 1 and 9 digits are allowed; nine digits peak at 999,999,999, which fits in an
        // int.
        if (dot == std::string_view::npos || dot == 0 || dot > 9) {
            return 0;
        }
        // The extension is everything from the first dot, so "Snapshot_full_0012.jpg.bak" gives
        // ".jpg.bak" and the result 0.
        const std::string_view extension = rest.substr(dot);
        if (extension != ".bmp" && extension != ".jpg") {
            return 0;
        }
        int number = 0;
        // For example, "Snapshot_small_0012.jpg" leaves "0012" before the dot, which gives 12.
        for (const char c : rest.substr(0, dot)) {
            if (c < '0' || c > '9') {
                return 0;
            }
            number = number * 10 + (c - '0');
        }
        return number;
    }
    return 0;
}

TSnapshotPlan PlanSnapshot(TAppSettings& settings, TOutputNameWarning& warning)
{
    TSnapshotPlan plan;
    std::string folder = settings.SnapOutPutDir();
    // An empty setting or a folder that cannot be created shows the warning, and the default
    // folder is stored in its place.
    if (folder.empty() || !EnsureFolder(folder)) {
        warning.ShowWarning(OutputFolderWarningCaption, OutputFolderWarningText(folder));
        folder = DefaultOutputFolder();
        EnsureFolder(folder);
        settings.SetSnapOutPutDir(folder);
    }
    // A trailing slash is added so that each file name can be appended directly.
    if (folder.back() != '/') {
        folder += '/';
    }
    plan.Folder = folder;
    plan.JpegQuality = settings.JpgCmp();
    // A switch counts as on only when its value is exactly 1.
    const bool full = settings.SnapFullSize() == 1;
    const bool small = settings.SnapSmallSize() == 1;
    const bool bmp = settings.SnapBmp() == 1;
    const bool jpg = settings.SnapJpg() == 1;
    // All of this click's files share one number, so the full and small pictures of a click pair
    // up by name.
    const int n = NextNumber(folder);
    plan.Number = n;
    if (full && bmp) {
        plan.Files.push_back({folder + NumberedName("Snapshot_full", n, "bmp"), true, false});
    }
    if (small && bmp) {
        plan.Files.push_back({folder + NumberedName("Snapshot_small", n, "bmp"), false, false});
    }
    if (full && jpg) {
        plan.Files.push_back({folder + NumberedName("Snapshot_full", n, "jpg"), true, true});
    }
    if (small && jpg) {
        plan.Files.push_back({folder + NumberedName("Snapshot_small", n, "jpg"), false, true});
    }
    return plan;
}

} // namespace vek
