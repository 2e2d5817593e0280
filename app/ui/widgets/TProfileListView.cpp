/*
 * Draws the rows of a shared TProfileList in a scroll area and turns mouse and keys into calls on
 * that model. The vertical bar's value is the pixel offset of the viewport's top within the stack
 * of fixed-height rows. RowAt, RowRect, EnsureVisible and paintEvent all convert between row index
 * and pixels through that value. Whenever the row count may change, RowsChanged must follow so the
 * scroll range matches. Presses go through AfterMouseDown, which compares the model's drop-down
 * visibility before and after to tell that a profile was chosen.
 */
#include "app/ui/widgets/TProfileListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "app/ui/widgets/TProfileRowPainter.h"

namespace vek {

namespace {
constexpr int RowHeight = TProfileList::RowHeight;
} // namespace

TProfileListView::TProfileListView(TProfileList& rows, TEdition edition, QWidget* parent)
    : QAbstractScrollArea(parent), rows_(rows), edition_(edition)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(RowHeight);
}

int TProfileListView::RowAt(int y) const
{
    if (y < 0) {
        return -1;
    }
    // Example with 20-pixel rows and the bar at 35: y = 10 gives (10 + 35) / 20 = 2, the third
    // row.
    const int p = (y + verticalScrollBar()->value()) / RowHeight;
    return p < rows_.Count() ? p : -1;
}

QRect TProfileListView::RowRect(int p) const
{
    // The top is the row's offset in the whole list minus the scroll offset, so rows scrolled
    // above the view get negative tops.
    return {0, p * RowHeight - verticalScrollBar()->value(), viewport()->width(), RowHeight};
}

void TProfileListView::RowsChanged()
{
    QScrollBar* bar = verticalScrollBar();
    // The range is the list's full height minus the viewport's, clamped at 0 so a short list does
    // not scroll. Example: 10 rows of 20 pixels in a 150-pixel viewport give a range of 0..50.
    bar->setRange(0, std::max(0, rows_.Count() * RowHeight - viewport()->height()));
    // The page step is at least one row, so paging still moves when the viewport is shorter than a
    // row.
    bar->setPageStep(std::max(RowHeight, viewport()->height()));
    viewport()->update();
}

void TProfileListView::EnsureVisible(int p)
{
    if (p < 0 || p >= rows_.Count()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int top = p * RowHeight;
    // Scrolls only as far as needed: up to put the row at the top, or down to put its bottom at
    // the viewport's bottom.
    if (top < bar->value()) {
        bar->setValue(top);
    } else if (top + RowHeight > bar->value() + viewport()->height()) {
        bar->setValue(top + RowHeight - viewport()->height());
    }
}

// At least 1, so the page keys always move even in a viewport shorter than a row.
int TProfileListView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight); }

void TProfileListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ProfileRowColour::Background);
    // Starts at the row the scroll offset falls in; the loop stops at the first row whose top is
    // below the viewport.
    const int first = std::max(0, verticalScrollBar()->value() / RowHeight);
    for (int p = first; p < rows_.Count(); ++p) {
        const QRect r = RowRect(p);
        if (r.top() >= viewport()->height()) {
            break;
        }
        PaintProfileRow(painter, r, rows_.Row(p), p == rows_.ItemIndex(), font(), edition_);
    }
}

void TProfileListView::AfterMouseDown(int x, int p)
{
    // A visible-to-hidden change of the model's list across MouseDown is what marks a profile as
    // chosen.
    const bool wasVisible = rows_.DropDownVisible();
    rows_.MouseDown(x, p);
    // Runs after MouseDown because a press on a header can open or close it and change the row
    // count.
    RowsChanged();
    if (wasVisible && !rows_.DropDownVisible()) {
        emit profileChosen();
    }
}

void TProfileListView::mousePressEvent(QMouseEvent* event)
{
    // A press makes its row current, as in any list, before the row acts on it.
    const QPoint pos = event->position().toPoint();
    rows_.Hover(RowAt(pos.y()));
    AfterMouseDown(pos.x(), RowAt(pos.y()));
}

// The double-click opens or closes the header under the pointer; its second press is still a
// press, so a double-click on a profile chooses it as a click does.
void TProfileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    rows_.Hover(RowAt(pos.y()));
    // DoubleClick acts on the row just made current by Hover.
    rows_.DoubleClick();
    AfterMouseDown(pos.x(), RowAt(pos.y()));
}

void TProfileListView::mouseMoveEvent(QMouseEvent* event)
{
    const int p = RowAt(event->position().toPoint().y());
    // Skips empty space and the row that is already current, so moving within one row does not
    // repaint.
    if (p >= 0 && p != rows_.ItemIndex()) {
        rows_.Hover(p);
        viewport()->update();
    }
}

void TProfileListView::MoveCurrent(int p)
{
    if (rows_.Count() == 0) {
        return;
    }
    // Clamped so keys near either end stay on the first or last row. Example: with 12 rows,
    // current row 8 and 7 visible rows, PageDown asks for 15 and lands on 11.
    rows_.SetItemIndex(std::clamp(p, 0, rows_.Count() - 1));
    EnsureVisible(rows_.ItemIndex());
    viewport()->update();
}

void TProfileListView::keyPressEvent(QKeyEvent* event)
{
    const int current = rows_.ItemIndex();
    // ItemIndex may lie outside the rows when nothing is current; then Up starts from the last row
    // and Down from the first.
    const bool onRow = current >= 0 && current < rows_.Count();
    const bool onHeader = onRow && rows_.Row(current).Info.IsCategory;
    switch (event->key()) {
    case Qt::Key_Up:
        if (event->modifiers() & Qt::AltModifier) {
            emit closeRequested();
        } else {
            MoveCurrent(onRow ? current - 1 : rows_.Count() - 1);
        }
        return;
    case Qt::Key_Down:
        MoveCurrent(onRow ? current + 1 : 0);
        return;
    case Qt::Key_Home:
        MoveCurrent(0);
        return;
    case Qt::Key_End:
        MoveCurrent(rows_.Count() - 1);
        return;
    case Qt::Key_PageUp:
        MoveCurrent((onRow ? current : 0) - VisibleRows());
        return;
    case Qt::Key_PageDown:
        MoveCurrent((onRow ? current : 0) + VisibleRows());
        return;
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (onHeader) {
            rows_.Expand(current);
            RowsChanged();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (onHeader) {
            rows_.Collapse(current);
            RowsChanged();
        } else if (onRow) {
            int header = current;
            // Walks upward to the nearest header; stops at row 0 if no header lies above.
            while (header > 0 && !rows_.Row(header).Info.IsCategory) {
                --header;
            }
            MoveCurrent(header);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (onHeader) {
            rows_.ToggleCategory(current);
            RowsChanged();
            // Toggling changes the rows below the header; this keeps the header itself in view.
            EnsureVisible(current);
        } else if (onRow) {
            // As a press right of the glyph column.
            AfterMouseDown(TProfileList::GlyphColumnWidth, current);
        }
        return;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        emit closeRequested();
        return;
    default:
        // Other keys get the scroll area's default handling.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TProfileListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range and page step depend on the viewport height.
    RowsChanged();
}

// Painting reads the bar's value directly, so a scroll only needs a repaint.
void TProfileListView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace vek
