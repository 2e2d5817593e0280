/*
 * Holds the tracker's bounds and derives three rectangles from them: the track rectangle, inset by
 * 2 in the parent's coordinates, and the inner and handle rectangles in the tracker's own
 * coordinates. MouseDown records the bounds, the pointer anchor and the zone it hit. MouseMove
 * turns pointer movement into new bounds through SetBounds, which enforces the minimum size and
 * raises OnBoundsChanged. MouseUp ends the drag and raises OnChange only when the bounds differ
 * from those at MouseDown.
 */
#include "app/core/RectTracker.h"

#include <algorithm>

namespace vek {

void TCustomRectTracker::SetBounds(int left, int top, int width, int height)
{
    // Sizes are clamped before the comparison, so asking for width 5 on bounds already 10 wide
    // changes nothing and raises no event.
    const TTrackerBounds next{left, top, std::max(width, MinSize), std::max(height, MinSize)};
    if (next == bounds_) {
        return;
    }
    bounds_ = next;
    if (OnBoundsChanged) {
        OnBoundsChanged();
    }
}

TTrackerRect TCustomRectTracker::TrackRect() const
{
    // With the default 65 x 65 bounds at (0, 0), the track rectangle is (2, 2) to (63, 63).
    return {bounds_.Left + Inset, bounds_.Top + Inset, bounds_.Left + bounds_.Width - Inset,
            bounds_.Top + bounds_.Height - Inset};
}

TTrackerRect TCustomRectTracker::InnerRect() const
{
    return {Inset, Inset, bounds_.Width - Inset, bounds_.Height - Inset};
}

TTrackerRect TCustomRectTracker::HandleRect(TTrackerZone zone) const
{
    const int w = bounds_.Width;
    const int h = bounds_.Height;
    const int s = HandleSize;
    // Each handle is a HandleSize square whose top-left corner is at (x, y).
    auto square = [s](int x, int y) { return TTrackerRect{x, y, x + s, y + s}; };
    switch (zone) {
    case tzTopLeft:
        return square(0, 0);
    case tzBottomRight:
        return square(w - s, h - s);
    case tzBottomLeft:
        return square(0, h - s);
    case tzTopRight:
        return square(w - s, 0);
    case tzLeft:
        // Side handles sit near the middle; for a height of 65, MidY is 32 - 3 + 1 = 30, giving a
        // square from 30 to 35.
        return square(0, MidY());
    case tzRight:
        return square(w - s, MidY());
    case tzTop:
        return square(MidX(), 0);
    case tzBottom:
        return square(MidX(), h - s);
    default:
        return {};
    }
}

TTrackerZone TCustomRectTracker::HitTest(int x, int y) const
{
    // Corners are tested before sides because they overlap on small trackers; at MinSize, the left
    // side square spans y 2 to 7 and the top-left corner spans 0 to 5, so the corner wins.
    static constexpr TTrackerZone order[] = {tzTopLeft, tzBottomRight, tzBottomLeft, tzTopRight,
                                             tzLeft,    tzRight,       tzTop,        tzBottom};
    for (const TTrackerZone zone : order) {
        if (HandleRect(zone).Contains(x, y)) {
            return zone;
        }
    }
    // The 2-pixel frame outside the handles is neither a handle nor inside, so it gives tzNone.
    return InnerRect().Contains(x, y) ? tzMove : tzNone;
}

TTrackerCursor TCustomRectTracker::CursorOf(TTrackerZone zone)
{
    switch (zone) {
    case tzTopLeft:
    case tzBottomRight:
        return tcSizeNWSE;
    case tzTopRight:
    case tzBottomLeft:
        return tcSizeNESW;
    case tzLeft:
    case tzRight:
        return tcSizeWE;
    case tzTop:
    case tzBottom:
        return tcSizeNS;
    case tzMove:
        return tcSizeAll;
    default:
        return tcDefault;
    }
}

void TCustomRectTracker::MouseDown(int x, int y)
{
    // downBounds_ is kept so that MouseUp can tell whether this drag changed anything.
    downBounds_ = bounds_;
    anchorX_ = x;
    anchorY_ = y;
    activeZone_ = HitTest(x, y);
}

TTrackerCursor TCustomRectTracker::MouseMove(int x, int y)
{
    // dx and dy are measured from the anchor. The right and bottom edges, which leave the own
    // origin in place, move the anchor to the pointer. The move zone keeps the anchor because the
    // origin moves with the tracker.
    if (Dragging() && activeZone_ != tzNone) {
        const int dx = x - anchorX_;
        const int dy = y - anchorY_;
        TTrackerBounds b = bounds_;
        // Moving the left or top edge inwards stops at the minimum size; the own
        // coordinates move with the edge, so the anchor stays where it is.
        auto moveLeft = [&] {
            // At width 10 (MinSize), dragging the left edge right by 3 is refused, while dragging
            // it left by 3 gives width 13.
            if (b.Width > MinSize || dx <= 0) {
                b.Left += dx;
                b.Width -= dx;
                return true;
            }
            return false;
        };
        auto moveTop = [&] {
            // This is the same test as the tzTop case, written negated.
            if (!(b.Height <= MinSize && dy > 0)) {
                b.Top += dy;
                b.Height -= dy;
            }
        };
        switch (activeZone_) {
        case tzLeft:
            moveLeft();
            break;
        case tzRight:
            b.Width += dx;
            anchorX_ = x;
            break;
        case tzTop:
            if (b.Height > MinSize || dy <= 0) {
                b.Top += dy;
                b.Height -= dy;
            }
            break;
        case tzBottom:
            b.Height += dy;
            anchorY_ = y;
            break;
        case tzTopLeft:
            moveLeft();
            moveTop();
            break;
        case tzTopRight:
            moveTop();
            b.Width += dx;
            anchorX_ = x;
            break;
        case tzBottomLeft:
            moveLeft();
            b.Height += dy;
            anchorY_ = y;
            break;
        case tzBottomRight:
            b.Width += dx;
            b.Height += dy;
            anchorX_ = x;
            anchorY_ = y;
            break;
        case tzMove:
            b.Left += dx;
            b.Top += dy;
            break;
        default:
            break;
        }
        // SetBounds clamps the size and notifies the widget. The returned cursor comes from
        // hit-testing at the new bounds.
        SetBounds(b);
    }
    return CursorOf(HitTest(x, y));
}

void TCustomRectTracker::MouseUp()
{
    // An anchor of -1 makes Dragging() false, so later moves only update the cursor.
    anchorX_ = -1;
    anchorY_ = -1;
    activeZone_ = tzNone;
    // Any SetBounds call made since MouseDown also counts as a change. OnChange receives the track
    // rectangle in the parent's coordinates.
    if (!(bounds_ == downBounds_)) {
        downBounds_ = bounds_;
        if (OnChange) {
            OnChange(*this, TrackRect());
        }
    }
}

} // namespace vek
