/*
 * Finds the snapshot folder and writes the full and small snapshot pictures in the formats the
 * settings ask for. SnapshotFolder comes first: it makes sure the folder exists, switches to the
 * default folder when it cannot, and adds the trailing slash that SaveSnapshotFiles relies on when
 * it joins file names to the folder.
 */
#include "app/ui/mainwindow/SnapshotFiles.h"

#include <QImageWriter>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/AppSettings.h"
#include "app/core/OutputName.h"

namespace vek {

namespace {

bool MakeFolder(const std::string& folder)
{
    // An empty setting counts as a folder that cannot be made, so it leads to the fallback.
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Success is judged by whether a directory exists afterwards, so a folder that already existed
    // passes, and a path naming a plain file fails.
    return std::filesystem::is_directory(folder, error);
}

bool Write(const QImage& image, const std::string& path, const char* format, int quality, QString& error)
{
    QImageWriter writer(QString::fromStdString(path), format);
    // Zero keeps the writer's default quality; the BMP writes pass zero.
    if (quality > 0) {
        writer.setQuality(quality);
    }
    if (writer.write(image)) {
        return true;
    }
    // Failures from several files pile up in one text, one per line.
    if (!error.isEmpty()) {
        error += QLatin1Char('\n');
    }
    error += QString::fromStdString(path) + QStringLiteral(": ") + writer.errorString();
    return false;
}

} // namespace

std::string SnapshotFolderWarningText(const std::string& folder) { return OutputFolderWarningText(folder); }

std::string SnapshotFolder(TAppSettings& settings, TOutputNameWarning& warning)
{
    std::string folder = settings.SnapOutPutDir();
    if (!MakeFolder(folder)) {
        warning.ShowWarning(OutputFolderWarningCaption, SnapshotFolderWarningText(folder));
        const std::string fallback = DefaultOutputFolder();
        MakeFolder(fallback);
        settings.SetSnapOutPutDir(fallback);
        // The folder as read cannot hold the files: this snapshot goes where the next ones will.
        folder = fallback;
    }
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool SaveSnapshotFiles(const TAppSettings& settings, const std::string& folder, const QImage& full,
                       const QImage& small, QString& error)
{
    // Each flag counts only when it equals exactly 1.
    const bool fullSize = settings.SnapFullSize() == 1;
    const bool smallSize = settings.SnapSmallSize() == 1;
    const bool bmp = settings.SnapBmp() == 1;
    const bool jpg = settings.SnapJpg() == 1;
    // Example: a stored quality of 0 becomes 1, and 150 becomes 100.
    const int quality = std::clamp(settings.JpgCmp(), 1, 100);
    bool ok = true;
    if (fullSize && bmp) {
        ok &= Write(full, folder + "Snapshot_full.bmp", "bmp", 0, error);
    }
    if (smallSize && bmp) {
        ok &= Write(small, folder + "Snapshot_small.bmp", "bmp", 0, error);
    }
    if (fullSize && jpg) {
        ok &= Write(full, folder + "Snapshot_full.jpg", "jpeg", quality, error);
    }
    if (smallSize && jpg) {
        ok &= Write(small, folder + "Snapshot_small.jpg", "jpeg", quality, error);
    }
    return ok;
}

} // namespace vek
