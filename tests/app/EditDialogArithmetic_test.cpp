// The toolkit-free arithmetic of the trim, crop and watermark dialogs: time and name texts,
// the trim that OK stores, the rectangle tracker, the crop view and the watermark preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CropGeometry.h"
#include "app/core/EditDialogTexts.h"
#include "app/core/RectTracker.h"
#include "app/core/TrimChoice.h"
#include "app/core/WatermarkPreview.h"

namespace vek {
namespace {

// Times are in microseconds, so 83456789 is 1 min 23.456 s. The long text truncates to
// milliseconds (999 shows .000 and 1000 shows .001). The column text drops the fraction.
TEST(EditDialogTexts, TimesAsTheDialogsShowThem)
{
    struct TCase {
        std::int64_t Time;
        const char* Long;
        const char* Column;
    };
    // The column text keeps exactly three leading spaces, even before a two-digit hour, so it is a
    // fixed prefix and not right-alignment to a width.
    const TCase cases[] = {
        {83456789, "00:01:23.456", "   0:01:23"},
        {0, "00:00:00.000", "   0:00:00"},
        {999, "00:00:00.000", "   0:00:00"},
        {1000, "00:00:00.001", "   0:00:00"},
        {60000000, "00:01:00.000", "   0:01:00"},
        {(25 * 3600 + 2 * 60 + 3) * 1000000LL + 4000, "25:02:03.004", "   25:02:03"}, // hours not wrapped
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LongTimeText(c.Time), c.Long) << c.Time;
        EXPECT_EQ(ColumnTimeText(c.Time), c.Column) << c.Time;
    }
    // ClockText takes whole seconds: 3725 = 1 h 2 min 5 s. A negative value shows as zero.
    EXPECT_EQ(ClockText(3725), "1:02:05");
    EXPECT_EQ(ClockText(-5), "0:00:00");
    // 12345678 µs is 12.345678 s; the text keeps three decimals and drops the rest without
    // rounding.
    EXPECT_EQ(LengthSecondsText(12345678), "12.345 Seconds");
}

// Names of up to 50 characters stay as they are. A longer name keeps its first 44 characters, then
// "..." and the extension, then two trailing spaces.
TEST(EditDialogTexts, LongSourceNamesAreShortenedByCharacters)
{
    const std::string fifty(50, 'a');
    EXPECT_EQ(ShortSourceName(fifty + ""), fifty);
    EXPECT_FALSE(SourceNameShortened(fifty));
    // 18 + 40 + 4 = 62 characters, which is over the limit.
    const std::string longName = "/home/user/videos/" + std::string(40, 'b') + ".mpg";
    EXPECT_TRUE(SourceNameShortened(longName));
    EXPECT_EQ(ShortSourceName(longName), longName.substr(0, 44) + "...mpg  ");
    // ".." then the extension with its dot. Two-byte characters count once and are never cut in half.
    std::string umlauts;
    // 60 two-byte characters make 120 bytes. The 88-byte prefix below is exactly 44 characters, so
    // the cut lands between characters.
    for (int i = 0; i < 60; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_EQ(ShortSourceName(umlauts + ".avi"), umlauts.substr(0, 88) + "...avi  ");
    // A short name follows "Water Mark" after two spaces.
    EXPECT_EQ(WatermarkCaption("/v/a.avi"), "Water Mark  /v/a.avi");
    // 60 characters. The caption keeps 50 of them, not 44, and puts three spaces after "Water
    // Mark".
    const std::string sixty = std::string(56, 'c') + ".avi";
    EXPECT_EQ(WatermarkCaption(sixty), "Water Mark   " + sixty.substr(0, 50) + "...avi  ");
}

// Each row gives the chosen start and end, the source duration, what OK stores, and whether and to
// what the length column changes.
TEST(TrimChoice, OkStoresStartAndLengthAsTheCasesSay)
{
    // One second in the microsecond units that TrimFromChoice takes.
    constexpr std::int64_t s = 1000000;
    struct TCase {
        const char* Name;
        std::int64_t Start, End, Duration;
        std::int64_t TrimStart, TrimLength;
        bool Column;
        std::int64_t ColumnLength;
    };
    // A stored length of 0 appears for the whole source, for an end 0.5 ms short of the duration,
    // for a reversed span, for an end past the duration and for a span under a millisecond. In the
    // reversed and too-long rows the column shows the full duration; otherwise it shows end minus
    // start.
    const TCase cases[] = {
        {"10 s to 70 s of 100 s", 10 * s, 70 * s, 100 * s, 10 * s, 60 * s, true, 60 * s},
        {"the whole source", 0, 100 * s, 100 * s, 0, 0, true, 100 * s},
        {"end 0.5 ms before the end", 0, 100 * s - 500, 100 * s, 0, 0, true, 100 * s - 500},
        {"reversed keeps the start", 50 * s, 20 * s, 100 * s, 50 * s, 0, true, 100 * s},
        {"beyond the duration", 10 * s, 120 * s, 100 * s, 10 * s, 0, true, 100 * s},
        {"shorter than a millisecond", 10 * s, 10 * s + 999, 100 * s, 10 * s, 0, true, 999},
        {"nothing opened", 0, 0, 0, 0, 0, false, 0},
    };
    for (const TCase& c : cases) {
        const TTrimStore store = TrimFromChoice(c.Start, c.End, c.Duration);
        EXPECT_EQ(store.TrimStart, c.TrimStart) << c.Name;
        EXPECT_EQ(store.TrimLength, c.TrimLength) << c.Name;
        EXPECT_EQ(store.ColumnChanged, c.Column) << c.Name;
        EXPECT_EQ(store.ColumnLength, c.ColumnLength) << c.Name;
    }
    // The 60 s length of the first row reads as one minute in the column format.
    EXPECT_EQ(ColumnTimeText(TrimFromChoice(10 * s, 70 * s, 100 * s).ColumnLength), "   0:01:00");
}

TEST(TrimChoice, ShowingMarksAndSeeks)
{
    TlvFilesRecord record;
    record.TrimStart = 2000000;
    record.TrimLength = 3000000;
    EXPECT_EQ(ShownTrimStart(record), 2000000);
    // The end mark is start plus length: 2 s + 3 s = 5 s.
    EXPECT_EQ(ShownTrimEnd(record, 10000000), 5000000);
    record.TrimLength = 0;
    // With length 0 the end mark falls back to the duration passed in.
    EXPECT_EQ(ShownTrimEnd(record, 10000000), 10000000);
    record.TrimStart = -4;
    // A negative stored start shows as 0.
    EXPECT_EQ(ShownTrimStart(record), 0);
    // The mark scales time to track width: 300 * 2.5 s / 10 s = 75.
    EXPECT_EQ(TrackMark(300, 2500000, 10000000), 75);
    // A zero duration gives mark 0 instead of dividing by it.
    EXPECT_EQ(TrackMark(300, 5, 0), 0);
    // TrackTime is the inverse: 75 / 300 of 10 s is 2.5 s.
    EXPECT_EQ(TrackTime(75, 300, 10000000), 2500000);
    EXPECT_EQ(TrackTime(1, 3, 10000000), 3333333); // truncated
}

// Corner handles are 5-pixel squares at the corners (0..4 and 60..64). Points outside the 2-pixel
// inset track rectangle that hit no handle, such as (1, 20), or (29, 1) and (35, 1) just beside
// the top handle, give tzNone.
TEST(RectTracker, HitTestZonesInTheirOrder)
{
    TCustomRectTracker t; // 65 x 65: the side handles at 30..34
    struct TCase {
        int X, Y;
        TTrackerZone Zone;
        TTrackerCursor Cursor;
    };
    const TCase cases[] = {
        {0, 0, tzTopLeft, tcSizeNWSE},     {4, 4, tzTopLeft, tcSizeNWSE},   {62, 62, tzBottomRight, tcSizeNWSE},
        {2, 62, tzBottomLeft, tcSizeNESW}, {62, 2, tzTopRight, tcSizeNESW}, {2, 32, tzLeft, tcSizeWE},
        {62, 30, tzRight, tcSizeWE},       {32, 2, tzTop, tcSizeNS},        {30, 62, tzBottom, tcSizeNS},
        {20, 20, tzMove, tcSizeAll},       {5, 5, tzMove, tcSizeAll},       {1, 20, tzNone, tcDefault},
        {63, 20, tzNone, tcDefault},       {29, 1, tzNone, tcDefault},      {35, 1, tzNone, tcDefault},
    };
    // Corners map to the diagonal cursors, left and right to WE, top and bottom to NS, the inside
    // to SizeAll and tzNone to the default cursor.
    for (const TCase& c : cases) {
        EXPECT_EQ(t.HitTest(c.X, c.Y), c.Zone) << c.X << "," << c.Y;
        EXPECT_EQ(TCustomRectTracker::CursorOf(c.Zone), c.Cursor);
    }
    // An odd size puts the side handles one pixel further: 66 / 2 - 3 = 30, 67 / 2 - 3 + 1 = 31.
    t.SetBounds(0, 0, 67, 66);
    EXPECT_EQ(t.HandleRect(tzTop).Left, 31);
    EXPECT_EQ(t.HandleRect(tzLeft).Top, 30);
    // TrackRect holds edges as left, top, right, bottom: the bounds 67 x 66 inset by 2 give right
    // 65 and bottom 64.
    EXPECT_EQ(t.TrackRect(), (TTrackerRect{2, 2, 65, 64}));
}

// Bounds are left, top, width, height; mouse points are in the tracker's own pixels. For example,
// the top-left drag moves by (10, 5), which shifts the origin by (10, 5) and shrinks 65 x 65 to 55
// x 60. Width and height stop at 10. When one axis is blocked, the other axis still moves.
TEST(RectTracker, DragsByZone)
{
    struct TCase {
        const char* Name;
        TTrackerBounds Start;
        int DownX, DownY, MoveX, MoveY;
        TTrackerBounds End;
    };
    const TCase cases[] = {
        {"move", {100, 50, 65, 65}, 30, 30, 40, 25, {110, 45, 65, 65}},
        {"right edge", {100, 50, 65, 65}, 62, 32, 72, 40, {100, 50, 75, 65}},
        {"left edge", {100, 50, 65, 65}, 2, 32, -8, 40, {90, 50, 75, 65}},
        {"top edge", {100, 50, 65, 65}, 32, 2, 40, 12, {100, 60, 65, 55}},
        {"bottom edge", {100, 50, 65, 65}, 32, 62, 40, 52, {100, 50, 65, 55}},
        {"top-left", {100, 50, 65, 65}, 2, 2, 12, 7, {110, 55, 55, 60}},
        {"top-right", {100, 50, 65, 65}, 62, 2, 52, 12, {100, 60, 55, 55}},
        {"bottom-left", {100, 50, 65, 65}, 2, 62, 12, 72, {110, 50, 55, 75}},
        {"bottom-right", {100, 50, 65, 65}, 62, 62, 72, 52, {100, 50, 75, 55}},
        {"left edge at the minimum", {100, 50, 10, 65}, 1, 32, 6, 32, {100, 50, 10, 65}},
        {"top edge at the minimum", {100, 50, 65, 10}, 32, 1, 32, 6, {100, 50, 65, 10}},
        {"top-left at the minimum width moves only vertically", {100, 50, 10, 65}, 1, 1, 6, 5, {100, 54, 10, 61}},
        {"right edge stops at the minimum", {100, 50, 65, 65}, 62, 32, 2, 32, {100, 50, 10, 65}},
        {"outside: nothing", {100, 50, 65, 65}, 1, 20, 30, 30, {100, 50, 65, 65}},
    };
    for (const TCase& c : cases) {
        // A fresh tracker per case, so no drag state carries over between rows.
        TCustomRectTracker t;
        t.SetBounds(c.Start);
        int changes = 0;
        TTrackerRect changed;
        // Counts change events and keeps the last reported rectangle; each row makes one move, so
        // at most one event is expected.
        t.OnChange = [&](TCustomRectTracker&, const TTrackerRect& r) {
            ++changes;
            changed = r;
        };
        t.MouseDown(c.DownX, c.DownY);
        t.MouseMove(c.MoveX, c.MoveY);
        EXPECT_EQ(t.Bounds(), c.End) << c.Name;
        t.MouseUp();
        // MouseUp ends the drag and clears the active zone, whatever the row did.
        EXPECT_FALSE(t.Dragging());
        EXPECT_EQ(t.ActiveZone(), tzNone);
        // An event fires only when the bounds really change, as in the blocked and outside rows.
        EXPECT_EQ(changes, c.End == c.Start ? 0 : 1) << c.Name;
        if (changes) {
            EXPECT_EQ(changed, t.TrackRect()) << c.Name;
        }
    }
}

TEST(RectTracker, AResizeInStepsFollowsThePointer)
{
    TCustomRectTracker t;
    t.SetBounds(0, 0, 100, 100);
    t.MouseDown(97, 97); // bottom-right: the anchor follows the pointer
    t.MouseMove(100, 99);
    t.MouseMove(110, 104);
    // Two steps add up to the whole pointer travel from the press: 110 - 97 = 13 and 104 - 97 = 7,
    // giving 113 x 107.
    EXPECT_EQ(t.Bounds(), (TTrackerBounds{0, 0, 113, 107}));
    t.MouseUp();
    // Moving without a button only reports the cursor.
    EXPECT_EQ(t.MouseMove(50, 50), tcSizeAll);
    EXPECT_EQ(t.Bounds(), (TTrackerBounds{0, 0, 113, 107}));
}

// 720 / 576 = 1.25, so a height of 253 gives a width of 316 (316.25 truncated). (370 - 316) / 2 =
// 27 pixels sit on each side, so the picture spans x = 240 to 556.
TEST(CropGeometry, AspectFitFillsOneSide)
{
    // A 720 x 576 source in the 370 x 253 preview at (213, 66): 316 x 253, margins of 27.
    const TTrackerRect fitted = AspectFit(720, 576, {213, 66, 583, 319});
    EXPECT_EQ(fitted, (TTrackerRect{240, 66, 556, 319}));
    EXPECT_EQ(fitted.Width(), 316);
    // A wide picture fills the width.
    EXPECT_EQ(AspectFit(320, 100, {0, 0, 320, 200}), (TTrackerRect{0, 50, 320, 150}));
    // A zero source width returns the area unchanged.
    EXPECT_EQ(AspectFit(0, 100, {0, 0, 320, 200}), (TTrackerRect{0, 0, 320, 200}));
}

// Margins are given as up, down, left, right. Each one is scaled by source over view size,
// rounded, then rounded down to even. For example, the top margin 10 * 576 / 253 = 22.77 becomes
// 23 and then 22. The view margins are kept too, for ViewMarginsOf.
TEST(CropGeometry, OkConvertsViewMarginsToEvenSourcePixels)
{
    struct TCase {
        TCropMargins View;
        int W, H, SW, SH;
        int Top, Bottom, Left, Right;
    };
    const TCase cases[] = {
        {{10, 11, 0, 0}, 316, 253, 720, 576, 22, 24, 0, 0},
        {{0, 0, 27, 5}, 316, 253, 720, 576, 0, 0, 62, 10}, // 61.52 -> 62; 11.39 -> 11 -> 10
        {{7, 9, 3, 5}, 160, 120, 160, 120, 6, 8, 2, 4},     // same size: only made even
        {{0, 0, 0, 0}, 316, 253, 720, 576, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TlvFilesRecord r;
        StoreCrop(c.View, c.W, c.H, c.SW, c.SH, r);
        EXPECT_EQ(ViewMarginsOf(r), c.View);
        EXPECT_EQ(r.CropTop, c.Top);
        EXPECT_EQ(r.CropBottom, c.Bottom);
        EXPECT_EQ(r.CropLeft, c.Left);
        EXPECT_EQ(r.CropRight, c.Right);
    }
    // The four known names index 0 to 3; an unknown name gives 0.
    EXPECT_EQ(ZoomIndexOf("full"), 0);
    EXPECT_EQ(ZoomIndexOf("lbox"), 1);
    EXPECT_EQ(ZoomIndexOf("orig"), 2);
    EXPECT_EQ(ZoomIndexOf("cent"), 3);
    EXPECT_EQ(ZoomIndexOf("pan"), 0);
    EXPECT_EQ(ZoomModeOf(0, "pan"), "full");
    EXPECT_EQ(ZoomModeOf(1, "pan"), "lbox");
    // Index -1 keeps the current mode text.
    EXPECT_EQ(ZoomModeOf(-1, "pan"), "pan");
}

class CropViewTest : public ::testing::Test {
protected:
    // The same placement that AspectFit gives a 720 x 576 source in the preview above.
    void SetUp() override { view_.SetVideoView(240, 66, 316, 253); }
    TCustomRectTracker tracker_;
    // Declared after tracker_ so the tracker is constructed before the view takes its reference.
    TCropView view_{tracker_};
};

TEST_F(CropViewTest, PlacesTheTrackerForTheStoredMargins)
{
    view_.PlaceFor({10, 20, 30, 40});
    // Left 240 + 30, top 66 + 10, width 316 - 30 - 40 = 246, height 253 - 10 - 20 = 223.
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{270, 76, 246, 223}));
    view_.Reset();
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{240, 66, 316, 253}));
    EXPECT_EQ(view_.Margins(), TCropMargins{});
}

TEST_F(CropViewTest, DraggingAnEdgeInwardsShowsTheMargins)
{
    view_.Reset();
    // The view is told of the press before the tracker and reads the tracker's new bounds after it
    // has moved; each step below keeps that order.
    view_.TrackerMouseDown();
    // In tracker pixels: 316 - 3 = 313 lies on the right handle. Dragging 20 to the left leaves a
    // 296-wide tracker and a right margin of 20.
    tracker_.MouseDown(313, 128); // right handle
    tracker_.MouseMove(293, 128);
    view_.TrackerMouseMove(293, 128);
    tracker_.MouseUp();
    EXPECT_EQ(view_.Margins(), (TCropMargins{0, 0, 0, 20}));
    view_.TrackerMouseDown();
    tracker_.MouseDown(147, 2); // the top handle of a 296-wide tracker starts at 145
    tracker_.MouseMove(147, 17);
    view_.TrackerMouseMove(147, 17);
    tracker_.MouseUp();
    EXPECT_EQ(view_.Margins(), (TCropMargins{15, 0, 0, 20}));
}

TEST_F(CropViewTest, RightHandlePastThePictureKeepsThePreviousRightMargin)
{
    // Width 296, so the right handle sits around x = 293. A 50-pixel drag would end at 240 + 346 =
    // 586, past the picture's right edge at 556.
    view_.PlaceFor({0, 0, 0, 20});
    view_.TrackerMouseDown();
    tracker_.MouseDown(293, 126);
    ASSERT_EQ(tracker_.ActiveZone(), tzRight);
    tracker_.MouseMove(343, 126);
    view_.TrackerMouseMove(343, 126);
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{240, 66, 296, 253}));
    EXPECT_EQ(view_.Margins(), (TCropMargins{0, 0, 0, 20}));
}

TEST_F(CropViewTest, MovingPastTheBottomGoesBackToTheTopAtButtonDown)
{
    // The tracker starts at top 76 with height 233. Moving 50 down would put its bottom at 359,
    // past the picture's bottom at 66 + 253 = 319. The test expects the top back at 76 and the
    // down margin to read 0.
    view_.PlaceFor({10, 10, 0, 0});
    view_.TrackerMouseDown();
    tracker_.MouseDown(150, 100);
    tracker_.MouseMove(150, 150);
    view_.TrackerMouseMove(150, 150);
    EXPECT_EQ(tracker_.Bounds().Top, 76);
    EXPECT_EQ(tracker_.Bounds().Left, 240);
    EXPECT_EQ(view_.Margins().Up, 10);
    EXPECT_EQ(view_.Margins().Down, 0);
}

TEST_F(CropViewTest, MovingPastTheRightEdgeGoesBackToTheLeftAtButtonDown)
{
    // Left 260, width 296, height 213. Moving 60 to the right would end at 616, past 556, so the
    // bounds go back to their state at the press.
    view_.PlaceFor({0, 40, 20, 0});
    view_.TrackerMouseDown();
    tracker_.MouseDown(150, 100);
    tracker_.MouseMove(210, 100);
    view_.TrackerMouseMove(210, 100);
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{260, 66, 296, 213}));
    EXPECT_EQ(view_.Margins(), (TCropMargins{0, 40, 20, 0}));
}

TEST_F(CropViewTest, SpinsMoveTheTrackerAndStopAtTheMinimumSize)
{
    view_.Reset();
    // SpinChanged returns the value it accepted. An up margin of 100 moves the top to 166 and
    // leaves 253 - 100 = 153 pixels.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdUp, 100), 100);
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{240, 166, 316, 153}));
    // 253 - 100 - 143 leaves exactly the minimum height of 10.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdDown, 143), 143);
    EXPECT_EQ(tracker_.Bounds().Height, 10);
    // At 10 pixels high the up arrow changes nothing.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdUp, 101), 100);
    EXPECT_EQ(view_.SpinChanged(TCropView::sdDown, 144), 143);
    EXPECT_EQ(tracker_.Bounds().Height, 10);
    // Giving room back works.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdUp, 99), 99);
    EXPECT_EQ(tracker_.Bounds().Height, 11);
    // A negative margin is accepted as 0.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdLeft, -3), 0);
    // A right margin of 16 leaves a width of 316 - 16 = 300.
    EXPECT_EQ(view_.SpinChanged(TCropView::sdRight, 16), 16);
    EXPECT_EQ(tracker_.Bounds(), (TTrackerBounds{240, 165, 300, 11}));
    EXPECT_EQ(view_.Margins(), (TCropMargins{99, 143, 0, 16}));
}

TEST(WatermarkPreview, PositionsFromPercentAndWhatOkStores)
{
    // Percent of a size, truncated: 720 * 50 / 100 = 360.
    EXPECT_EQ(PercentPosition(720, 50), 360);
    EXPECT_EQ(PercentPosition(576, 50), 288);
    EXPECT_EQ(PercentPosition(333, 33), 109); // 109.89 truncated
    TWatermarkControls c;
    c.Text = "(c)";
    c.TextHorizPos = 10;
    c.TextVertPos = 20;
    c.Image = "/tmp/logo.bmp";
    c.ImageHorizPos = 50;
    c.ImageVertPos = 50;
    c.ImageAlpha = 200;
    c.TransparentStyle = 2;
    c.Brightness = 300;
    c.Font.Name = "DejaVu Sans";
    c.Font.Size = 20;
    TlvFilesRecord r;
    // The positions are text x, text y, image x, image y. The record takes the controls' texts,
    // font and styles along with them.
    StoreWatermark(c, {72, 115, 360, 288}, r);
    EXPECT_EQ(r.WatermarkText, "(c)");
    EXPECT_EQ(r.WatermarkFont.Name, "DejaVu Sans");
    EXPECT_EQ(r.TextX, 72);
    EXPECT_EQ(r.TextHorizPos, 10);
    EXPECT_EQ(r.ImageX, 360);
    EXPECT_EQ(r.ImageY, 288);
    EXPECT_EQ(r.ImageHorizPos, 50);
    EXPECT_EQ(r.ImageAlpha, 200);
    EXPECT_EQ(r.TransparentStyle, 2);
    EXPECT_EQ(r.Brightness, 300);
    // A negative text x stores as 0 and also clears the horizontal percent. The vertical percent
    // stays because text y is positive.
    StoreWatermark(c, {-1, 3, 4, 5}, r);
    EXPECT_EQ(r.TextX, 0);
    EXPECT_EQ(r.TextHorizPos, 0);
    EXPECT_EQ(r.TextY, 3);
    EXPECT_EQ(r.TextVertPos, 20);
    // Back into controls: non-positive positions show as 0, styles other than 1 as 2.
    r.ImageHorizPos = -5;
    r.TransparentStyle = 7;
    const TWatermarkControls back = ControlsOf(r);
    EXPECT_EQ(back.ImageHorizPos, 0);
    EXPECT_EQ(back.TransparentStyle, 2);
}

TEST(WatermarkPreview, CropOutlineLiesOnePixelInsideWithoutCrop)
{
    // A 20 x 10 frame with 3 bytes per pixel; the green checked below is the byte triple 0, 128,
    // 0.
    TBitmap frame(20, 10);
    DrawCropOutline(frame, 0, 0, 0, 0);
    auto green = [&frame](int x, int y) {
        const std::uint8_t* p = frame.ScanLine(y) + x * 3;
        return p[0] == 0 && p[1] == 128 && p[2] == 0;
    };
    // The outline runs from (1, 1) to (17, 7) with a 2-pixel pen.
    EXPECT_TRUE(green(0, 0));
    EXPECT_TRUE(green(1, 1));
    EXPECT_TRUE(green(10, 1));
    EXPECT_TRUE(green(17, 5));
    EXPECT_TRUE(green(10, 7));
    // The inside, the last column and the last row stay unpainted.
    EXPECT_FALSE(green(10, 4));
    EXPECT_FALSE(green(19, 5));
    EXPECT_FALSE(green(10, 9));
}

TEST(WatermarkPreview, ProcessRunsTheChainWithTheLatestControls)
{
    TWatermarkPreview preview;
    TWatermarkControls c;
    c.Brightness = 128; // halves
    c.Contrast = 0;
    c.Saturation = 256;
    c.ImageHorizPos = 50;
    c.ImageVertPos = 25;
    preview.SetControls(c);
    preview.SetCrop(2, 2, 2, 2);
    TBitmap frame(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40 * 3; ++x)
            frame.ScanLine(y)[x] = 200;
    preview.Process(frame);
    // Brightness 128 halves the centre pixel: 200 becomes 100.
    EXPECT_EQ(frame.ScanLine(10)[20 * 3], 100);
    // With 2 pixels cropped on each side, the outline covers pixel (3, 3).
    EXPECT_EQ(frame.ScanLine(3)[3 * 3 + 1], 128); // the outline's green
    // The image position is 50% of 40 = 20 across and 25% of 20 = 5 down.
    EXPECT_EQ(preview.Positions().ImageX, 20);
    EXPECT_EQ(preview.Positions().ImageY, 5);
    EXPECT_EQ(preview.Positions().TextX, 0); // no text: no text position
    // Counts frames through Process; one call so far.
    EXPECT_EQ(preview.FramesProcessed(), 1);
    preview.ClearImagePosition();
    EXPECT_EQ(preview.Positions().ImageX, 0);
}

} // namespace
} // namespace vek
