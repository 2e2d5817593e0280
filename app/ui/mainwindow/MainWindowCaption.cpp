/*
 * Builds the main window caption from the product name and version text, then sets it as both the
 * window title and the application display name.
 */
#include "app/ui/mainwindow/MainWindowCaption.h"

#include <QGuiApplication>
#include <QWidget>

#include "app/core/GlobalObject.h"

namespace vek {

QString MainWindowCaption(const TGlobalObject& global)
{
    const QString version = QString::fromStdString(global.VersionText()).trimmed();
    const QString product = QString::fromStdString(global.ProductName()).trimmed();
    // An empty version gives the bare product name, with no trailing blank.
    return version.isEmpty() ? product : product + QLatin1Char(' ') + version;
}

void ShowMainWindowCaption(QWidget& window, const QString& caption)
{
    QGuiApplication::setApplicationDisplayName(caption);
    window.setWindowTitle(caption);
}

} // namespace vek
