#include "app/ui/start/TVekApplication.h"

namespace vek {

TVekApplication::TVekApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TVekApplication::SetExceptionHandler(TExceptionHandler handler) { handler_ = std::move(handler); }

TVekApplication* TVekApplication::Instance() { return qobject_cast<TVekApplication*>(QCoreApplication::instance()); }

bool TVekApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!handler_) {
            throw;
        }
        // A copy: the handler may replace itself while its message box is open.
        const TExceptionHandler handler = handler_;
        handler(std::current_exception());
        return false;
    }
}

} // namespace vek
