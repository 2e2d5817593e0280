#include "app/ui/TProgramStart.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/ui/bridge/TLogindPowerOff.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/dialogs/TWindowPreviewer.h"
#include "app/ui/dialogs/TCoverWindow.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "platform/ProgramFolder.h"

namespace vek {

TProgramArguments ParseProgramArguments(const QStringList& arguments)
{
    TProgramArguments parsed;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--settings")) {
            if (i + 1 >= arguments.size()) {
                parsed.Error = QStringLiteral("--settings needs a file name");
                break;
            }
            parsed.SettingsPath = arguments[++i].toStdString();
        } else {
            parsed.Files.push_back(argument);
        }
    }
    return parsed;
}

int TProgramStart::Run()
{
    const std::shared_ptr<TQtMainThreadDispatcher> dispatcher = TQtMainThreadDispatcher::Install();
    // Conversions that preview show their pictures in a window of their own.
    InstallWindowPreviewer();

    auto cover = std::make_unique<TCoverWindow>(ProgramFolder());
    cover->show();
    QCoreApplication::processEvents(); // drawn before the main window takes the time it takes
    QApplication::setApplicationDisplayName(QStringLiteral("Vek dvd ripper"));

    TMainWindowSetup setup;
    setup.SettingsPath = arguments_.SettingsPath;
    setup.Files = arguments_.Files;
    // Only the program itself is given the real power-off; nothing calls it before the
    // end of a batch with the box checked.
    setup.PowerOff = std::make_shared<TLogindPowerOff>();
    auto window = std::make_unique<TMainWindow>(std::move(setup));
    // For the tests that start the program: "1" quits after the first paint, "geometry" also
    // says how large the window is and how much room its screen has.
    const char* quit = std::getenv("VEK_QUIT_AFTER_START");
    if (quit && (std::string(quit) == "1" || std::string(quit) == "geometry")) {
        const bool geometry = std::string(quit) == "geometry";
        TMainWindow* shown = window.get();
        QObject::connect(
            shown, &TMainWindow::firstPainted, qApp,
            [shown, geometry] {
                std::fputs("first paint\n", stdout);
                if (geometry) {
                    const QRect room = shown->screen()->availableGeometry();
                    const QRect frame = shown->frameGeometry();
                    std::printf("window %dx%d, with its frame %dx%d, screen %dx%d\n", shown->width(), shown->height(),
                                frame.width(), frame.height(), room.width(), room.height());
                }
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    window->show();
    cover->CloseWhenShowing(window.get());
    const int status = QApplication::exec();
    window.reset();
    cover.reset();
    UninstallWindowPreviewer();
    SetMainThreadDispatcher(nullptr);
    return status;
}

} // namespace vek
