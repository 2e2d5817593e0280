#pragma once
// The one place where exceptions that reach the event loop are reported: a message box
// captioned with the application's title, and the program goes on.
#include <QMessageBox>
#include <QString>

#include <exception>

namespace vek {

struct TErrorReport {
    QMessageBox::Icon Icon = QMessageBox::Critical;
    QString Text;
};

class TApplicationErrorHandler {
public:
    // The message with a full stop appended when its last character sorts after "." (a
    // letter or digit does; "!", ")" and "." itself do not). An empty message stays empty.
    static QString MessageText(const QString& message);
    // What the box shows for error: engine errors get the warning icon, every other
    // exception the error icon.
    static TErrorReport ReportFor(std::exception_ptr error);
    // Shows the box for error, modal, over the active window.
    static void Handle(std::exception_ptr error);
    // Makes Handle the running TVekApplication's handler (nothing happens under another
    // application object).
    static void Install();
};

} // namespace vek
