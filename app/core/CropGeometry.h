#pragma once
// The crop dialog's arithmetic: fitting the picture into the preview, keeping the tracker
// inside the picture while it is dragged, the margins it shows, and the margins OK stores.
#include <string>

#include "app/core/LvFilesRecord.h"
#include "app/core/RectTracker.h"

namespace vek {

// A picture of sw x sh fitted into d with its aspect kept and centred (halves round to even).
TTrackerRect AspectFit(int sw, int sh, const TTrackerRect& d);

struct TCropMargins {
    int Up = 0;
    int Down = 0;
    int Left = 0;
    int Right = 0;
    bool operator==(const TCropMargins&) const = default;
};

// The margins of the record as the dialog showed them.
TCropMargins ViewMarginsOf(const TlvFilesRecord& record);
// OK: the view margins as shown, and converted to source pixels (a view of viewWidth x
// viewHeight over a source of sourceWidth x sourceHeight), rounded and made even.
void StoreCrop(const TCropMargins& view, int viewWidth, int viewHeight, int sourceWidth, int sourceHeight,
               TlvFilesRecord& record);

// The hidden zoom list's position for a zoom mode ("full" 0, "lbox" 1, "orig" 2, "cent" 3,
// anything else 0), and the mode a position stores ("full", "lbox"; otherwise current).
int ZoomIndexOf(const std::string& zoomMode);
std::string ZoomModeOf(int index, const std::string& current);

// Where the tracker may go: the picture's rectangle in the tracker's parent, and the margins
// shown in the four spin boxes.
class TCropView {
public:
    enum TSide { sdUp, sdDown, sdLeft, sdRight };

    explicit TCropView(TCustomRectTracker& tracker) : tracker_(tracker) {}

    // The picture's rectangle (left, top, width, height) in the tracker's parent.
    void SetVideoView(int left, int top, int width, int height);
    int ViewLeft() const { return vx_; }
    int ViewTop() const { return vy_; }
    int ViewWidth() const { return w_; }
    int ViewHeight() const { return h_; }

    // Places the tracker for the margins (as a showing does) and shows them.
    void PlaceFor(const TCropMargins& margins);
    // Reset: margins 0, tracker over the whole view.
    void Reset();

    // Tracker mouse down: the corner to go back to when a drag leaves the picture.
    void TrackerMouseDown();
    // After the tracker moved or resized itself with the pointer at (x, y) in its own
    // coordinates: keeps it inside the picture and updates the margins.
    void TrackerMouseMove(int x, int y);
    // A spin box's new value; returns the value the box must show (the old one when the
    // rectangle is at its minimum and cannot give up more room).
    int SpinChanged(TSide side, int value);

    const TCropMargins& Margins() const { return margins_; }
    // True while TrackerMouseMove rewrites the margins (the boxes' own change handlers wait).
    bool TrackerUpdating() const { return updating_; }

private:
    void SetBoundsKeeping(int left, int top, int width, int height);

    TCustomRectTracker& tracker_;
    int vx_ = 0;
    int vy_ = 0;
    int w_ = 0;
    int h_ = 0;
    TCropMargins margins_;
    TCropMargins last_;
    int anchorTop_ = 0;
    int anchorLeft_ = 0;
    bool updating_ = false;
};

} // namespace vek
