#pragma once
// A message box that does not wait: it opens window-modal over parent and deletes itself
// when closed. For messages that arrive with the result of work done in the background,
// where a nested event loop would hold up the results behind it.
#include <QMessageBox>
#include <QString>

namespace vek {

QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

} // namespace vek
