#include "app/ui/mainwindow/WindowFit.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vek {

QSize FitWindowSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    return {std::max(1, std::min(wanted.width(), width)), std::max(1, std::min(wanted.height(), height))};
}

QMargins ExpectedFrame(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle()) {
        if (const QMargins frame = handle->frameMargins(); !frame.isNull()) {
            return frame;
        }
    }
    return {4, 32, 4, 4};
}

} // namespace vek
