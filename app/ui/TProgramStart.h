#pragma once
// The program's start: the cover, the application's title, the main window, the event loop.
#include <QStringList>

#include <string>

namespace vek {

struct TProgramArguments {
    std::string SettingsPath; // --settings FILE: another settings file than the edition's
    QStringList Files;        // the files named on the command line
    QString Error;            // not empty: what is wrong with the command line
};

// vekrip-gui [--settings FILE] [FILE...]; arguments[0] is the program.
TProgramArguments ParseProgramArguments(const QStringList& arguments);

class TProgramStart {
public:
    explicit TProgramStart(TProgramArguments arguments) : arguments_(std::move(arguments)) {}

    // Shows the cover, sets the application title, makes and shows the main window and
    // runs the event loop; returns its exit status. With VEK_QUIT_AFTER_START=1 in the
    // environment the program prints "first paint" once the main window has been painted
    // and quits.
    int Run();

private:
    TProgramArguments arguments_;
};

} // namespace vek
