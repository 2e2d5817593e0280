/*
 * Finds a start folder that exists, then shows a non-native folder dialog in a loop until the user
 * cancels or picks a folder that is not on an optical drive. A refused folder becomes the next
 * start, so the dialog reopens where the user left it.
 */
#include "app/ui/dialogs/TDirectoryPicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/OpticalDrives.h"

namespace vek {

QString TDirectoryPicker::ExistingFolderFor(const QString& startFolder)
{
    // An empty or relative start goes straight to the home folder, with no disk check.
    if (startFolder.isEmpty() || QDir::isRelativePath(startFolder)) {
        return QDir::homePath();
    }
    // The default folder is only created when something is first written into it.
    QString folder = QDir::cleanPath(startFolder);
    // Climbs parents until one is a directory: with only /a existing, /a/b/c becomes /a/b and then
    // /a. At the root, path() returns the same string, which ends the climb at home.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) {
            return QDir::homePath();
        }
        folder = parent;
    }
    return folder;
}

QString TDirectoryPicker::Execute(QWidget* parent, const QString& startFolder, const std::string& mountsFile)
{
    QString start = ExistingFolderFor(startFolder);
    for (;;) {
        // Qt's own dialog on every desktop, so that the prompt is shown.
        QFileDialog dialog(parent, QString::fromUtf8(DirectoryPickerCaption), start);
        dialog.setObjectName(QStringLiteral("fmDirectory"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8(DirectoryPickerPrompt));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        const QString chosen = dialog.selectedFiles().constFirst();
        if (chosen.isEmpty()) {
            return QString();
        }
        // The mounts table to read is passed through, so a different file can stand in for
        // /proc/mounts.
        if (!PathOnOpticalDrive(chosen.toStdString(), mountsFile)) {
            return chosen;
        }
        QMessageBox::information(parent, QApplication::applicationDisplayName(), QString::fromUtf8(OpticalFolderText));
        // Reopens at the refused folder rather than at the first start.
        start = chosen;
    }
}

} // namespace vek
