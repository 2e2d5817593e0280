#pragma once
// The first size of a window on a small or scaled screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vek {

// wanted, made no larger than what fits in available together with the window frame.
QSize FitWindowSize(const QSize& wanted, const QRect& available, const QMargins& frame);

// The frame the desktop draws around window: its real one once shown, else an allowance
// for a title bar and borders.
QMargins ExpectedFrame(const QWidget& window);

} // namespace vek
