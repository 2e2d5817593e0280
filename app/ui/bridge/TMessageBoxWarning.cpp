/*
 * Shows a core warning in a modal box with one OK button; ShowWarning returns only once the user
 * closes it.
 */
#include "app/ui/bridge/TMessageBoxWarning.h"

#include <QMessageBox>

namespace vek {

void TMessageBoxWarning::ShowWarning(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_.data());
    box.exec();
}

} // namespace vek
