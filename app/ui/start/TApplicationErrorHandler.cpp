/*
 * Turns an exception that reached the event loop into a message box. ReportFor rethrows the
 * exception to choose the icon and text, MessageText completes the sentence, Handle shows the box,
 * and Install registers Handle with the application.
 */
#include "app/ui/start/TApplicationErrorHandler.h"

#include <QApplication>

#include <stdexcept>

#include "app/ui/start/TVekApplication.h"
#include "engine/FFmpegException.h"

namespace vek {

QString TApplicationErrorHandler::MessageText(const QString& message)
{
    // The test compares UTF-16 code units. For example, "Failed" ends in 'd' (0x64), which is
    // above '.' (0x2E), so it becomes "Failed.", while "Failed!" ends in 0x21 and stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

TErrorReport TApplicationErrorHandler::ReportFor(std::exception_ptr error)
{
    TErrorReport report;
    try {
        // Rethrowing the stored exception lets the catch clauses below sort it by type.
        std::rethrow_exception(error);
    } catch (const FFmpegException& e) {
        report.Icon = QMessageBox::Warning;
        report.Text = MessageText(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        report.Text = MessageText(QString::fromUtf8(e.what()));
    } catch (...) {
        report.Text = MessageText(QStringLiteral("Unknown exception"));
    }
    return report;
}

void TApplicationErrorHandler::Handle(std::exception_ptr error)
{
    const TErrorReport report = ReportFor(error);
    // The box is modal and parented to the active window, which is null when no window is active.
    QMessageBox box(report.Icon, QApplication::applicationDisplayName(), report.Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void TApplicationErrorHandler::Install()
{
    if (TVekApplication* app = TVekApplication::Instance()) {
        app->SetExceptionHandler(&TApplicationErrorHandler::Handle);
    }
}

} // namespace vek
