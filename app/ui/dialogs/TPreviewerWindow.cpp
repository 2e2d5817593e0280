/*
 * Shows the latest picture of a running conversion in a topmost tool window. ShowPicture keeps the
 * image, writes its time into the caption and repaints; the first non-null picture also sizes,
 * centres and shows the window, and later calls only repaint. closeEvent sets the atomic flag that
 * other threads read, and the three mouse handlers move the window by the offset taken at the
 * press.
 */
#include "app/ui/dialogs/TPreviewerWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "app/core/EditDialogTexts.h"

namespace vek {

TPreviewerWindow::TPreviewerWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PreviewerWindow"));
    // paintEvent fills the whole window with black before drawing, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewerWindow::ShowPicture(const QImage& picture, std::int64_t pts)
{
    picture_ = picture;
    setWindowTitle(QString::fromStdString(LongTimeText(pts)));
    // placed_ stays false until a non-null picture arrives, so a null picture never sizes the
    // window to 0 by 0.
    if (!placed_ && !picture_.isNull()) {
        placed_ = true;
        resize(picture_.size());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(picture_.width() / 2, picture_.height() / 2));
        }
        show();
    }
    update();
}

void TPreviewerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black shows around a picture smaller than the window, since the window keeps the size of the
    // first picture.
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(QPoint(0, 0), picture_);
}

void TPreviewerWindow::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    event->accept();
}

void TPreviewerWindow::mousePressEvent(QMouseEvent* event)
{
    // A press on the picture takes the window, as its caption would.
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The offset from the window's corner: a press at global (300,200) on a window at
        // (100,150) keeps (200,50), and each move places the window at the cursor minus it.
        dragOffset_ = event->globalPosition().toPoint() - pos();
    }
}

void TPreviewerWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
    }
}

void TPreviewerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

} // namespace vek
