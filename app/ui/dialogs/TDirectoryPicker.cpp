#include "app/ui/dialogs/TDirectoryPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/OpticalDrives.h"

namespace vek {

QString TDirectoryPicker::Execute(QWidget* parent, const QString& startFolder, const std::string& mountsFile)
{
    QString start = startFolder;
    for (;;) {
        const QString chosen = QFileDialog::getExistingDirectory(parent, QString::fromUtf8(DirectoryPickerCaption),
                                                                 start, QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) {
            return QString();
        }
        if (!PathOnOpticalDrive(chosen.toStdString(), mountsFile)) {
            return chosen;
        }
        QMessageBox::information(parent, QApplication::applicationDisplayName(), QString::fromUtf8(OpticalFolderText));
        start = chosen;
    }
}

} // namespace vek
