/*
 * Does the crop dialog's geometry. AspectFit letterboxes or pillarboxes the source inside the
 * preview, and StoreCrop scales the view margins to source pixels on the record. TCropView keeps
 * the rect tracker inside the picture rectangle given by SetVideoView and reads the four margins
 * back from the tracker's bounds. margins_ holds the margins being shown and last_ the last
 * accepted ones; updating_ marks a drag rewrite, during which SpinChanged ignores its input.
 * SetVideoView must come before PlaceFor, since every placement is relative to the view rectangle.
 */
#include "app/core/CropGeometry.h"

#include "app/core/picture/RoundHalfEven.h"

namespace vek {

TTrackerRect AspectFit(int sw, int sh, const TTrackerRect& d)
{
    TTrackerRect r = d;
    const int dw = d.Width();
    const int dh = d.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
        return r;
    }
    const double a = static_cast<double>(sw) / dw;
    const double b = static_cast<double>(sh) / dh;
    // a >= b means the source is relatively wider than the box, so the width fills and equal
    // margins go top and bottom. Example: 720x480 into 400x400 gives a=1.8 and b=1.2, so the
    // margin is (400-266.67)/2 = 66.67, which rounds to 67.
    if (a >= b) {
        const int m = static_cast<int>(RoundHalfEven((dh - sh / a) / 2));
        r.Top = d.Top + m;
        r.Bottom = d.Bottom - m;
    } else {
        const int m = static_cast<int>(RoundHalfEven((dw - sw / b) / 2));
        r.Left = d.Left + m;
        r.Right = d.Right - m;
    }
    return r;
}

TCropMargins ViewMarginsOf(const TlvFilesRecord& record)
{
    return {record.CropUpView, record.CropDownView, record.CropLeftView, record.CropRightView};
}

void StoreCrop(const TCropMargins& view, int viewWidth, int viewHeight, int sourceWidth, int sourceHeight,
               TlvFilesRecord& record)
{
    record.CropUpView = view.Up;
    record.CropLeftView = view.Left;
    record.CropDownView = view.Down;
    record.CropRightView = view.Right;
    double u = view.Up;
    double d = view.Down;
    double l = view.Left;
    double r = view.Right;
    // Each axis is scaled only when its sizes differ and the view side is positive. Example: a
    // view height of 240 over a source height of 480 turns Up 10 into 20.
    if (viewHeight != sourceHeight && viewHeight > 0) {
        u = u * sourceHeight / viewHeight;
        d = d * sourceHeight / viewHeight;
    }
    if (viewWidth != sourceWidth && viewWidth > 0) {
        l = l * sourceWidth / viewWidth;
        r = r * sourceWidth / viewWidth;
    }
    auto even = [](double v) { return static_cast<std::int32_t>(2 * (RoundHalfEven(v) / 2)); };
    record.CropTop = even(u);
    record.CropBottom = even(d);
    record.CropLeft = even(l);
    record.CropRight = even(r);
}

int ZoomIndexOf(const std::string& zoomMode)
{
    if (zoomMode == "lbox") {
        return 1;
    }
    if (zoomMode == "orig") {
        return 2;
    }
    if (zoomMode == "cent") {
        return 3;
    }
    return 0;
}

std::string ZoomModeOf(int index, const std::string& current)
{
    switch (index) {
    case 0:
        return "full";
    case 1:
        return "lbox";
    // Positions 2 and 3 return current unchanged, so a stored "orig" or "cent" survives a round
    // trip through the list.
    default:
        return current;
    }
}

void TCropView::SetVideoView(int left, int top, int width, int height)
{
    vx_ = left;
    vy_ = top;
    w_ = width;
    h_ = height;
}

void TCropView::SetBoundsKeeping(int left, int top, int width, int height)
{
    tracker_.SetBounds(left, top, width, height);
}

void TCropView::PlaceFor(const TCropMargins& m)
{
    margins_ = m;
    last_ = m;
    // The bounds are the view rectangle shrunk by the margins. Example: a view at (10,20) of
    // 400x300 with Up 5, Down 5, Left 8, Right 8 gives (18,25) at 384x290.
    SetBoundsKeeping(vx_ + m.Left, vy_ + m.Up, w_ - m.Right - m.Left, h_ - m.Down - m.Up);
    anchorTop_ = vy_ + m.Up;
    anchorLeft_ = vx_ + m.Left;
}

void TCropView::Reset() { PlaceFor({}); }

void TCropView::TrackerMouseDown()
{
    // The drag-start top-left is what the right/bottom overshoot clamps below return to.
    anchorTop_ = tracker_.Bounds().Top;
    anchorLeft_ = tracker_.Bounds().Left;
}

void TCropView::TrackerMouseMove(int x, int y)
{
    // While this flag is set, SpinChanged hands values back untouched, so the spin boxes' echo of
    // the rewritten margins cannot move the tracker again.
    updating_ = true;
    // Every step reads the bounds the step before left.
    auto b = [this] { return tracker_.Bounds(); };
    auto r = [this] { return tracker_.TrackRect(); };
    auto set = [this](int l, int t, int w, int h) { SetBoundsKeeping(l, t, w, h); };
    // A track rect that comes within 3 pixels of the view's left edge goes back to the current
    // left margin. The top edge, by contrast, snaps to the view's very top.
    if (r().Left < vx_ + 3) {
        set(vx_ + margins_.Left, b().Top, b().Width, b().Height);
    }
    if (r().Top < vy_ + 3) {
        set(b().Left, vy_, b().Width, b().Height);
    }
    if (r().Right > w_ && x >= w_ - (b().Left - vx_)) {
        set(b().Left, b().Top, w_ - (b().Left - vx_) - margins_.Right, b().Height);
    }
    if (b().Width > w_) {
        set(b().Left, b().Top, w_ - (b().Left - vx_), b().Height);
    }
    if (r().Bottom > h_ && y >= h_ - (b().Top - vy_)) {
        set(b().Left, b().Top, b().Width, h_ - (b().Top - vy_));
    }
    if (b().Height > h_) {
        set(b().Left, b().Top, b().Width, h_ - (b().Top - vy_));
    }
    // When both right and bottom overshoot, the rectangle returns to the drag-start anchor and
    // reaches exactly to the view's right and bottom edges.
    if (r().Right - vx_ > w_ && r().Bottom - vy_ > h_) {
        set(anchorLeft_, anchorTop_, w_ - (anchorLeft_ - vx_), h_ - (anchorTop_ - vy_));
    }
    if (r().Right - vx_ > w_) {
        set(anchorLeft_, b().Top, w_ - (anchorLeft_ - vx_), b().Height);
    }
    if (r().Bottom - vy_ > h_) {
        set(b().Left, anchorTop_, b().Width, h_ - (anchorTop_ - vy_));
    }
    // The margins are derived from the final bounds and clamped at 0. last_ takes them as the new
    // accepted values for SpinChanged to compare against.
    auto atLeast0 = [](int v) { return v < 0 ? 0 : v; };
    const TTrackerBounds f = b();
    margins_.Up = atLeast0(f.Top - vy_);
    margins_.Down = atLeast0(h_ - f.Height - (f.Top - vy_));
    margins_.Left = atLeast0(f.Left - vx_);
    margins_.Right = atLeast0(w_ - f.Width - (f.Left - vx_));
    last_ = margins_;
    updating_ = false;
}

int TCropView::SpinChanged(TSide side, int value)
{
    if (updating_) {
        return value;
    }
    const bool vertical = side == sdUp || side == sdDown;
    const TTrackerBounds now = tracker_.Bounds();
    const int size = vertical ? now.Height : now.Width;
    const int lastValue = side == sdUp ? last_.Up : side == sdDown ? last_.Down : side == sdLeft ? last_.Left : last_.Right;
    // Example: with the height already at MinSize, Up going 10 to 11 is refused and returns 10,
    // while 10 to 9 is allowed because it gives room back.
    if (size <= TCustomRectTracker::MinSize && value >= lastValue) {
        // At its minimum the rectangle cannot give its room to a margin.
        return lastValue;
    }
    if (value < 0) {
        value = 0;
    }
    switch (side) {
    case sdUp:
        margins_.Up = value;
        break;
    case sdDown:
        margins_.Down = value;
        break;
    case sdLeft:
        margins_.Left = value;
        break;
    case sdRight:
        margins_.Right = value;
        break;
    }
    // Only the changed axis is rebuilt. The other axis keeps the tracker's current position and
    // size, and this axis's anchor moves to the new margin.
    if (vertical) {
        const int top = vy_ + margins_.Up;
        SetBoundsKeeping(now.Left, top, now.Width, h_ - margins_.Down - (top - vy_));
        last_.Up = margins_.Up;
        last_.Down = margins_.Down;
        anchorTop_ = margins_.Up + vy_;
    } else {
        const int left = vx_ + margins_.Left;
        SetBoundsKeeping(left, now.Top, w_ - margins_.Right - (left - vx_), now.Height);
        last_.Left = margins_.Left;
        last_.Right = margins_.Right;
        anchorLeft_ = margins_.Left + vx_;
    }
    return value;
}

} // namespace vek
