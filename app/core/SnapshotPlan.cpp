#include "app/core/SnapshotPlan.h"

#include <filesystem>
#include <system_error>

namespace vek {

namespace {

bool EnsureFolder(const std::string& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    std::filesystem::create_directories(folder, ec);
    return !ec && std::filesystem::is_directory(folder, ec);
}

} // namespace

TSnapshotPlan PlanSnapshot(TAppSettings& settings, TOutputNameWarning& warning)
{
    TSnapshotPlan plan;
    std::string folder = settings.SnapOutPutDir();
    if (folder.empty() || !EnsureFolder(folder)) {
        warning.ShowWarning(OutputFolderWarningCaption, OutputFolderWarningText(folder));
        folder = DefaultOutputFolder();
        EnsureFolder(folder);
        settings.SetSnapOutPutDir(folder);
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    plan.Folder = folder;
    plan.JpegQuality = settings.JpgCmp();
    const bool full = settings.SnapFullSize() == 1;
    const bool small = settings.SnapSmallSize() == 1;
    const bool bmp = settings.SnapBmp() == 1;
    const bool jpg = settings.SnapJpg() == 1;
    if (full && bmp) {
        plan.Files.push_back({folder + "Snapshot_full.bmp", true, false});
    }
    if (small && bmp) {
        plan.Files.push_back({folder + "Snapshot_small.bmp", false, false});
    }
    if (full && jpg) {
        plan.Files.push_back({folder + "Snapshot_full.jpg", true, true});
    }
    if (small && jpg) {
        plan.Files.push_back({folder + "Snapshot_small.jpg", false, true});
    }
    return plan;
}

} // namespace vek
