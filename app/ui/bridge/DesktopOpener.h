#pragma once
// Opens a folder or a web address with the desktop's own program; when there is none (no
// file manager, no browser) a warning over parent says so instead of nothing happening.
#include <QUrl>

#include <functional>

class QWidget;

namespace vek {

// How addresses reach the desktop: QDesktopServices by default; tests put a stand-in here.
using TDesktopOpen = std::function<bool(const QUrl&)>;
void SetDesktopOpen(TDesktopOpen open);
// True when the desktop took the address.
bool DesktopOpen(const QUrl& url);

// The warning's text for an address that could not be opened.
QString OpenFailureText(const QUrl& url);

// True when the desktop took the address; false after the warning (which does not wait).
bool OpenOnDesktop(QWidget* parent, const QUrl& url);

} // namespace vek
