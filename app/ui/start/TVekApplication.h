#pragma once
// The program's application object. An exception that escapes an event handler would
// otherwise unwind through Qt's event loop; here it goes to the installed handler and the
// program keeps running.
#include <QApplication>

#include <exception>
#include <functional>

namespace vek {

class TVekApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(std::exception_ptr)>;

    TVekApplication(int& argc, char** argv);

    // Until a handler is installed, an escaping exception is rethrown (and ends the program).
    void SetExceptionHandler(TExceptionHandler handler);
    bool HasExceptionHandler() const { return static_cast<bool>(handler_); }

    // The running application when it is a TVekApplication, else nullptr.
    static TVekApplication* Instance();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TExceptionHandler handler_;
};

} // namespace vek
