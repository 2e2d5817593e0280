#pragma once
// Which snapshot pictures one click writes and where: the folder "SnapOutPutDir" and the
// switches "snapFullSize", "snapSmallSize", "snapBmp", "snapJpg" with the quality "jpgCmp".
// The names are fixed, so every snapshot replaces the previous one.
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/OutputName.h"

namespace vek {

struct TSnapshotFile {
    std::string Path;  // folder + "Snapshot_full.bmp" ...
    bool Full = true;  // the frame at its own size; false: the picture as shown
    bool Jpeg = false; // false: a bitmap file
};

struct TSnapshotPlan {
    std::string Folder; // ends with "/"
    int JpegQuality = 30;
    std::vector<TSnapshotFile> Files; // full BMP, small BMP, full JPG, small JPG, as switched on
};

// Reads the settings and makes sure the folder exists (with its parents). A folder that
// cannot be created gets the "Warning" of the output folder, the default folder is created
// and stored as "SnapOutPutDir", and this click's pictures go there too, so none is lost.
TSnapshotPlan PlanSnapshot(TAppSettings& settings, TOutputNameWarning& warning);

} // namespace vek
