/*
 * Wraps a TCustomRectTracker in a widget. The tracker holds the geometry and picks cursors; the
 * widget copies its bounds as its own geometry, paints the frame and handles, and forwards
 * presses, moves and releases to it. Changes come back through the OnBoundsChanged and OnChange
 * callbacks set in the constructor: the first re-places the widget and any ac control, the second
 * emits changed. The ac control is kept 5 pixels inside the bounds.
 */
#include "app/ui/widgets/TRectTracker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace vek {

namespace {

// Unknown cursor kinds give the arrow.
Qt::CursorShape ShapeOf(TTrackerCursor cursor)
{
    switch (cursor) {
    case tcSizeNWSE:
        return Qt::SizeFDiagCursor;
    case tcSizeNESW:
        return Qt::SizeBDiagCursor;
    case tcSizeWE:
        return Qt::SizeHorCursor;
    case tcSizeNS:
        return Qt::SizeVerCursor;
    case tcSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// TTrackerRect stores edges; QRect wants a position and a size.
QRect ToQRect(const TTrackerRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

} // namespace

TRectTracker::TRectTracker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RectTracker"));
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    tracker_.OnBoundsChanged = [this] { FollowBounds(); };
    tracker_.OnChange = [this](TCustomRectTracker&, const TTrackerRect& r) { emit changed(ToQRect(r)); };
    // Places the widget at the tracker's initial bounds.
    FollowBounds();
}

QRect TRectTracker::Bounds() const
{
    const TTrackerBounds& b = tracker_.Bounds();
    return QRect(b.Left, b.Top, b.Width, b.Height);
}

QRect TRectTracker::TrackRect() const { return ToQRect(tracker_.TrackRect()); }

void TRectTracker::FollowBounds()
{
    setGeometry(Bounds());
    // Skipped while SetAcControl is reading the control's geometry into the tracker, so the
    // control is not resized during that step.
    if (acControl_ && !settingAcControl_) {
        const TTrackerBounds& b = tracker_.Bounds();
        // Example: bounds 100, 100, 200 x 150 put the control at 105, 105, 190 x 140.
        acControl_->setGeometry(b.Left + 5, b.Top + 5, b.Width - 10, b.Height - 10);
    }
    update();
}

void TRectTracker::SetAcControl(QWidget* control)
{
    // The tracker cannot be its own control; nullptr only clears the stored pointer.
    if (control == this) {
        return;
    }
    acControl_ = control;
    if (control) {
        settingAcControl_ = true;
        const QRect g = control->geometry();
        // The inverse of FollowBounds: the control's rectangle grown by 5 on every side.
        tracker_.SetBounds(g.x() - 5, g.y() - 5, g.width() + 10, g.height() + 10);
        settingAcControl_ = false;
    }
}

void TRectTracker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A dotted frame that stays visible on dark and light pictures: white under black dots.
    const QRect frame(2, 2, width() - 4, height() - 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    // Four corners and four edge midpoints; the tracker supplies each handle's rectangle.
    static constexpr TTrackerZone handles[] = {tzTopLeft, tzTopRight, tzBottomLeft, tzBottomRight,
                                               tzLeft,    tzRight,    tzTop,        tzBottom};
    for (const TTrackerZone zone : handles) {
        painter.fillRect(ToQRect(tracker_.HandleRect(zone)), Qt::black);
    }
}

void TRectTracker::mousePressEvent(QMouseEvent* event)
{
    // Only the left button reaches the tracker, and other buttons emit nothing.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    tracker_.MouseDown(p.x(), p.y());
    emit mouseDown(p.x(), p.y());
}

void TRectTracker::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // MouseMove returns the cursor for the zone under the pointer, so the cursor updates even with
    // no button held.
    setCursor(ShapeOf(tracker_.MouseMove(p.x(), p.y())));
    emit mouseMoved(p.x(), p.y());
}

void TRectTracker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    // Only the left button's release ends the tracker's drag, matching mousePressEvent.
    tracker_.MouseUp();
    emit mouseUp(p.x(), p.y());
}

} // namespace vek
