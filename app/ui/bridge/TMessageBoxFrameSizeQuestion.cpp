/*
 * Asks the frame-size question in a modal Yes/No box; only an explicit Yes gives true.
 */
#include "app/ui/bridge/TMessageBoxFrameSizeQuestion.h"

#include <QMessageBox>

namespace vek {

bool TMessageBoxFrameSizeQuestion::UseDefaultFrameSize()
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(FrameSizeQuestionCaption),
                    QString::fromUtf8(FrameSizeQuestionText), QMessageBox::Yes | QMessageBox::No, parent_.data());
    // Closing the box without choosing is not Yes, so it gives false.
    return box.exec() == QMessageBox::Yes;
}

} // namespace vek
