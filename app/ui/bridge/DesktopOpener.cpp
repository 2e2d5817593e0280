/*
 * Sends addresses to a replaceable opener function or to QDesktopServices. When the desktop
 * refuses an address, a non-blocking warning is shown whose text depends on whether the address is
 * an existing local file, another local path, or a remote address.
 */
#include "app/ui/bridge/DesktopOpener.h"

#include <QFileInfo>

#include <QDesktopServices>

#include "app/ui/bridge/OpenMessageBox.h"

namespace vek {

namespace {

TDesktopOpen& Opener()
{
    // A function-local static, so it exists before any call; while it is empty, QDesktopServices
    // is used.
    static TDesktopOpen open;
    return open;
}

} // namespace

void SetDesktopOpen(TDesktopOpen open) { Opener() = std::move(open); }

bool DesktopOpen(const QUrl& url)
{
    const TDesktopOpen& open = Opener();
    return open ? open(url) : QDesktopServices::openUrl(url);
}

QString OpenFailureText(const QUrl& url)
{
    // A file (the manual) needs a program for its kind; anything else local is a folder.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
        return QStringLiteral("Cannot open ") + url.toLocalFile() +
               QStringLiteral(": no program was found to show it.");
    }
    // Every local path that is not an existing file gets the folder text, including a path that
    // does not exist.
    if (url.isLocalFile()) {
        return QStringLiteral("Cannot open the folder ") + url.toLocalFile() +
               QStringLiteral(": no file manager was found to show it.");
    }
    return QStringLiteral("Cannot open ") + url.toString() + QStringLiteral(": no web browser was found to show it.");
}

bool OpenOnDesktop(QWidget* parent, const QUrl& url)
{
    if (DesktopOpen(url)) {
        return true;
    }
    OpenMessageBox(parent, QMessageBox::Warning, QStringLiteral("Warning"), OpenFailureText(url));
    return false;
}

} // namespace vek
