#pragma once
// The first size of a window on a small or scaled screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QMainWindow;
class QWidget;

namespace vek {

// wanted, made no larger than what fits in available together with the window frame.
QSize FitWindowSize(const QSize& wanted, const QRect& available, const QMargins& frame);

// The frame the desktop draws around window: its real one once shown, else an allowance
// for a title bar and borders.
QMargins ExpectedFrame(const QWidget& window);

// Sizes window to wanted, fitted to its screen's free area. When even its smallest layout
// is larger than that, its central widget moves into a scroll area first, so that the
// window fits and all of it can still be reached. Returns whether it did.
bool FitMainWindow(QMainWindow& window, const QSize& wanted);

} // namespace vek
