#pragma once
// The main window's caption: the product name and the version, each once.
#include <QString>

class QWidget;

namespace vek {

class TGlobalObject;

// ProductName, a blank and VersionText without its surrounding blanks:
// "Vek DVD to AVI Converter 1.400".
QString MainWindowCaption(const TGlobalObject& global);

// Shows caption as the window's title and makes it the application's title too: the
// desktop adds the application's title to every window title that does not already end
// with it, which would name the product twice.
void ShowMainWindowCaption(QWidget& window, const QString& caption);

} // namespace vek
