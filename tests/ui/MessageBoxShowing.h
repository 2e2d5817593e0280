#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace vektest {

// Whether a message box is showing now. The program opens its boxes within the call that
// needs them, so right after that call this tells whether one was opened.
inline bool MessageBoxShowing()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace vektest
