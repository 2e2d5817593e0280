/*
 * Asks in a blocking QMessageBox, with Yes as the default button and No chosen by Escape.
 */
#include "app/ui/bridge/AskQuestion.h"

#include <QMessageBox>

namespace vek {

bool AskQuestion(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace vek
