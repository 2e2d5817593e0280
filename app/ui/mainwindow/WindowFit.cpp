/*
 * Sizes a main window to fit its screen. FitMainWindow clamps the wanted size with FitWindowSize
 * to the screen's available area minus ExpectedFrame. If the window's minimumSizeHint still
 * exceeds that, it wraps the central widget in a scroll area before resizing.
 */
#include "app/ui/mainwindow/WindowFit.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vek {

QSize FitWindowSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    // Example: wanted 1200x900, available 1280x800, fallback frame {4,32,4,4} give room of
    // 1272x764, so 1200x764. max(1, …) keeps each side at least 1 when the frame exceeds the area.
    return {std::max(1, std::min(wanted.width(), width)), std::max(1, std::min(wanted.height(), height))};
}

QMargins ExpectedFrame(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle()) {
        // A null margin set means no real frame is known yet, so the fixed allowance is used
        // instead.
        if (const QMargins frame = handle->frameMargins(); !frame.isNull()) {
            return frame;
        }
    }
    return {4, 32, 4, 4};
}

bool FitMainWindow(QMainWindow& window, const QSize& wanted)
{
    const QSize fitted = FitWindowSize(wanted, window.screen()->availableGeometry(), ExpectedFrame(window));
    const QSize smallest = window.minimumSizeHint();
    // Scrolling is needed when either side of the smallest layout exceeds the fitted size.
    const bool scroll = smallest.width() > fitted.width() || smallest.height() > fitted.height();
    if (scroll && window.centralWidget()) {
        QWidget* content = window.takeCentralWidget();
        auto* area = new QScrollArea(&window);
        area->setObjectName(QStringLiteral("scrCentral"));
        area->setFrameShape(QFrame::NoFrame);
        // With a resizable widget, the content grows to fill the area and scrolls only when the
        // area is smaller than the content.
        area->setWidgetResizable(true);
        area->setWidget(content);
        window.setCentralWidget(area);
        // The smaller smallest size holds before the window is sized.
        if (QLayout* layout = window.layout()) {
            layout->activate();
        }
    }
    window.resize(fitted);
    return scroll;
}

} // namespace vek
