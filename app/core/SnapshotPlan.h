#pragma once
// Which snapshot pictures one click writes and where: the folder "SnapOutPutDir" and the
// switches "snapFullSize", "snapSmallSize", "snapBmp", "snapJpg" with the quality "jpgCmp".
// Each click gets the next number ("Snapshot_full_0001.jpg", "Snapshot_small_0001.jpg"), one
// above the highest the folder holds, so no snapshot replaces another.
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/OutputName.h"

namespace vek {

struct TSnapshotFile {
    std::string Path;  // folder + "Snapshot_full_0001.bmp" ...
    bool Full = true;  // the frame at its own size; false: the picture as shown
    bool Jpeg = false; // false: a bitmap file
};

struct TSnapshotPlan {
    std::string Folder; // ends with "/"
    int JpegQuality = 30;
    int Number = 1; // this click's number, shared by its files
    std::vector<TSnapshotFile> Files; // full BMP, small BMP, full JPG, small JPG, as switched on
};

// Reads the settings and makes sure the folder exists (with its parents). A folder that
// cannot be created gets the "Warning" of the output folder, the default folder is created
// and stored as "SnapOutPutDir", and this click's pictures go there too, so none is lost.
TSnapshotPlan PlanSnapshot(TAppSettings& settings, TOutputNameWarning& warning);

// The number of a snapshot file name ("Snapshot_full_0012.jpg" gives 12); 0 for any other name.
int SnapshotNumber(const std::string& fileName);

} // namespace vek
