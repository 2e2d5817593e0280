#pragma once
// The still snapshots of the shown picture: "Snapshot_full" and "Snapshot_small", as BMP
// and JPEG, in the snapshot folder of the settings (the preview and the progress dialog).
#include <QImage>
#include <QString>

#include <string>

namespace vek {

class TAppSettings;
class TOutputNameWarning;

// The snapshot folder "SnapOutPutDir", created when missing, with a trailing "/". When it
// cannot be created: the warning (caption "Warning"), the default folder is created, stored
// and returned (the snapshot is not lost in a folder that does not exist).
std::string SnapshotFolder(TAppSettings& settings, TOutputNameWarning& warning);

// "Cannot create output directory:<folder>.It will create default directory <default>!"
std::string SnapshotFolderWarningText(const std::string& folder);

// Writes the files that "snapFullSize", "snapSmallSize", "snapBmp" and "snapJpg" ask for
// (JPEG quality "jpgCmp") into folder, replacing files of the same names. False with the
// reason in error when a file could not be written (the others are still tried).
bool SaveSnapshotFiles(const TAppSettings& settings, const std::string& folder, const QImage& full,
                       const QImage& small, QString& error);

} // namespace vek
