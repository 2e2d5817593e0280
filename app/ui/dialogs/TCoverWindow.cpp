/*
 * Shows a frameless picture of fixed size centred on the primary screen, then checks once a second
 * and closes when the main window is visible or has been deleted. The window is sized from the
 * picture's device-independent size, so a high-DPI pixmap keeps its logical size.
 */
#include "app/ui/dialogs/TCoverWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "app/ui/skin/ProgramPictures.h"

namespace vek {

TCoverWindow::TCoverWindow(const std::string& programFolder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(CoverPicture(DesignSize()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QString folder = QString::fromStdString(programFolder);
    // A missing trailing slash is added so the file names join into a path; an empty folder leaves
    // the names relative to the working directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    for (const char* name : {"skin/dvdavicover.jpg", "skin/dvdswfcover.jpg"}) {
        QPixmap file;
        if (file.load(folder + QLatin1String(name))) {
            picture_ = file;
        }
    }
    // The window takes the picture's size, which is 399 x 239 for the drawn cover.
    setFixedSize(picture_.deviceIndependentSize().toSize());
}

void TCoverWindow::CloseWhenShowing(QWidget* mainWindow)
{
    mainWindow_ = mainWindow;
    // The first check comes a second after this call; calling Tick directly does the same check at
    // once.
    timer_.start(1000, this);
}

void TCoverWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}

void TCoverWindow::showEvent(QShowEvent* event)
{
    setFixedSize(picture_.deviceIndependentSize().toSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        // The window is centred on the screen's available area, which leaves out panels and docks.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void TCoverWindow::timerEvent(QTimerEvent* event)
{
    // Only the cover's own timer leads to Tick; any other timer event goes to the base class.
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    Tick();
}

void TCoverWindow::Tick()
{
    // A main window that is already gone leaves nothing to wait for.
    if (!mainWindow_ || mainWindow_->isVisible()) {
        timer_.stop();
        close();
    }
}

} // namespace vek
