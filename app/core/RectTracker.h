#pragma once
// The rubber-band rectangle of the crop dialog, without a toolkit: its bounds in the
// parent's coordinates, its eight handles, hit testing and what a drag does. The window
// program puts a widget around it.
#include <functional>

namespace vek {

struct TTrackerRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TTrackerRect&) const = default;
};

struct TTrackerBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TTrackerBounds&) const = default;
};

// Hit-test zones: the handles, the inside (move) and nothing.
enum TTrackerZone : int {
    tzLeft = 0,
    tzRight = 1,
    tzTop = 2,
    tzBottom = 3,
    tzTopLeft = 4,
    tzTopRight = 5,
    tzBottomLeft = 6,
    tzBottomRight = 7,
    tzMove = 8,
    tzNone = 9
};

enum TTrackerCursor { tcDefault, tcSizeNWSE, tcSizeNESW, tcSizeWE, tcSizeNS, tcSizeAll };

class TCustomRectTracker {
public:
    static constexpr int HandleSize = 5;
    static constexpr int Inset = 2; // the track rectangle lies this far inside the bounds
    static constexpr int MinSize = 10;

    // 65 x 65 at (0, 0).
    TCustomRectTracker() = default;

    const TTrackerBounds& Bounds() const { return bounds_; }
    // Width and height below MinSize become MinSize.
    void SetBounds(int left, int top, int width, int height);
    void SetBounds(const TTrackerBounds& b) { SetBounds(b.Left, b.Top, b.Width, b.Height); }
    // The bounds inset by 2 on every side, in the parent's coordinates.
    TTrackerRect TrackRect() const;
    // The rectangle inside the frame, in the tracker's own coordinates.
    TTrackerRect InnerRect() const;

    // Handle squares in the tracker's own coordinates, for painting (corners, then sides).
    TTrackerRect HandleRect(TTrackerZone zone) const;
    // The zone under a point in the tracker's own coordinates.
    TTrackerZone HitTest(int x, int y) const;
    static TTrackerCursor CursorOf(TTrackerZone zone);

    // The pointer in the tracker's own coordinates. MouseMove returns the cursor for the
    // zone under the pointer after any change.
    void MouseDown(int x, int y);
    TTrackerCursor MouseMove(int x, int y);
    void MouseUp();
    bool Dragging() const { return anchorX_ >= 0; }
    TTrackerZone ActiveZone() const { return activeZone_; }

    // Raised by MouseUp when the bounds changed since MouseDown, with the track rectangle.
    std::function<void(TCustomRectTracker& sender, const TTrackerRect& trackRect)> OnChange;
    // Raised after every SetBounds that changed the bounds (the widget follows).
    std::function<void()> OnBoundsChanged;

private:
    int MidX() const { return bounds_.Width / 2 - 3 + bounds_.Width % 2; }
    int MidY() const { return bounds_.Height / 2 - 3 + bounds_.Height % 2; }

    TTrackerBounds bounds_{0, 0, 65, 65};
    TTrackerBounds downBounds_{};
    int anchorX_ = -1;
    int anchorY_ = -1;
    TTrackerZone activeZone_ = tzNone;
};

} // namespace vek
