/*
 * Opens a window-modal Ok box and returns at once; the caller gets the pointer, but the box
 * deletes itself when closed.
 */
#include "app/ui/bridge/OpenMessageBox.h"

namespace vek {

QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent); // parented, deletes itself
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace vek
