/*
 * Moves watermark and picture settings between a row record and the dialog's control values, and
 * runs the live preview on each frame. ControlsOf and StoreWatermark are the two directions of
 * that conversion; StoreWatermark also takes the pixel positions from the last preview frame.
 * TWatermarkPreview is shared by two threads. The window thread calls SetControls, SetCrop and the
 * Clear methods. The picture thread calls Process, which snapshots the shared state under mutex_,
 * works out pixel positions from the percentages, runs the chain, draws the crop outline, and
 * publishes the positions for Positions() to read.
 */
#include "app/core/WatermarkPreview.h"

#include <algorithm>
#include <cmath>

#include "app/core/picture/WatermarkSettings.h"

namespace vek {

int PercentPosition(int size, int percent)
{
    // For example, a size of 720 at 33 percent is 237.6, truncated to 237.
    return static_cast<int>(std::trunc(static_cast<double>(size) * percent / 100.0));
}

TWatermarkControls ControlsOf(const TlvFilesRecord& record)
{
    // Both zero and negative stored values show as 0 on the sliders.
    auto positive = [](int v) { return v > 0 ? v : 0; };
    TWatermarkControls c;
    c.Text = record.WatermarkText;
    c.Font = record.WatermarkFont;
    c.TextHorizPos = positive(record.TextHorizPos);
    c.TextVertPos = positive(record.TextVertPos);
    c.Image = record.WatermarkImage;
    c.ImageHorizPos = positive(record.ImageHorizPos);
    c.ImageVertPos = positive(record.ImageVertPos);
    c.ImageAlpha = positive(record.ImageAlpha);
    // Any style other than 1 is shown as 2.
    c.TransparentStyle = record.TransparentStyle == 1 ? 1 : 2;
    c.Brightness = record.Brightness;
    c.Contrast = record.Contrast;
    c.Saturation = record.Saturation;
    c.Exposure = record.Exposure;
    c.ProcessText = record.ProcessText;
    c.ProcessImage = record.ProcessImage;
    return c;
}

void StoreWatermark(const TWatermarkControls& c, const TPreviewPositions& p, TlvFilesRecord& record)
{
    record.WatermarkText = c.Text;
    record.WatermarkFont = c.Font;
    // A negative pixel position, as from a preview that never placed the item, stores 0 for both
    // pixel and percent. Otherwise the percent is stored alongside the pixel.
    auto store = [](int pixel, int percent, std::int32_t& pixelField, std::int32_t& percentField) {
        pixelField = pixel >= 0 ? pixel : 0;
        percentField = pixel >= 0 ? percent : 0;
    };
    store(p.TextX, c.TextHorizPos, record.TextX, record.TextHorizPos);
    store(p.TextY, c.TextVertPos, record.TextY, record.TextVertPos);
    store(p.ImageX, c.ImageHorizPos, record.ImageX, record.ImageHorizPos);
    store(p.ImageY, c.ImageVertPos, record.ImageY, record.ImageVertPos);
    record.WatermarkImage = c.Image;
    record.ImageAlpha = c.ImageAlpha;
    record.TransparentStyle = c.TransparentStyle == 1 ? 1 : 2;
    record.Brightness = c.Brightness;
    record.Contrast = c.Contrast;
    record.Saturation = c.Saturation;
    record.Exposure = c.Exposure;
    record.ProcessText = c.ProcessText;
    record.ProcessImage = c.ProcessImage;
}

void DrawCropOutline(TBitmap& frame, int top, int left, int bottom, int right)
{
    const int x0 = left + 1;
    const int y0 = top + 1;
    // The outline sits inside the crop margins. For example, a width of 720 with a right margin of
    // 8 gives x1 = 710.
    const int x1 = frame.Width() - right - 2;
    const int y1 = frame.Height() - bottom - 2;
    // A crop that leaves no area draws nothing.
    if (x1 < x0 || y1 < y0) {
        return;
    }
    // Fills [xa, xb) x [ya, yb) clipped to the frame.
    auto fill = [&frame](int xa, int ya, int xb, int yb) {
        xa = std::max(xa, 0);
        ya = std::max(ya, 0);
        xb = std::min(xb, frame.Width());
        yb = std::min(yb, frame.Height());
        for (int y = ya; y < yb; ++y) {
            std::uint8_t* row = frame.ScanLine(y);
            for (int x = xa; x < xb; ++x) {
                // Three bytes per pixel are written, with 128 in the middle byte and 0 in the
                // others.
                row[x * 3] = 0;
                row[x * 3 + 1] = 128;
                row[x * 3 + 2] = 0;
            }
        }
    };
    // A 2-pixel pen centred on the outline: one pixel either side of each edge's line.
    fill(x0 - 1, y0 - 1, x1 + 1, y0 + 1); // top
    fill(x0 - 1, y1 - 1, x1 + 1, y1 + 1); // bottom
    fill(x0 - 1, y0 - 1, x0 + 1, y1 + 1); // left
    fill(x1 - 1, y0 - 1, x1 + 1, y1 + 1); // right
}

void TWatermarkPreview::SetControls(const TWatermarkControls& controls)
{
    std::lock_guard lock(mutex_);
    controls_ = controls;
}

void TWatermarkPreview::SetCrop(int top, int left, int bottom, int right)
{
    std::lock_guard lock(mutex_);
    cropTop_ = top;
    cropLeft_ = left;
    cropBottom_ = bottom;
    cropRight_ = right;
}

void TWatermarkPreview::Process(TBitmap& frame)
{
    int top, left, bottom, right;
    {
        std::lock_guard lock(mutex_);
        // Copying under the lock gives the chain one consistent set of values while the window
        // thread may change controls_. frameControls_ is touched only here.
        frameControls_ = controls_; // assignment reuses the copy's string buffers once warm
        top = cropTop_;
        left = cropLeft_;
        bottom = cropBottom_;
        right = cropRight_;
    }
    const TWatermarkControls& c = frameControls_;
    TWatermarkSettings s;
    s.Text = c.Text;
    // The settings point at the member copy's font, so frameControls_ must outlive chain_.Run.
    // That is why it is a member and not a local.
    s.Font = &c.Font;
    s.Image = c.Image;
    s.ImageAlpha = c.ImageAlpha;
    s.TransparentStyle = c.TransparentStyle;
    s.Brightness = c.Brightness;
    s.Contrast = c.Contrast;
    s.Saturation = c.Saturation;
    s.Exposure = c.Exposure;
    s.ProcessText = c.ProcessText;
    s.ProcessImage = c.ProcessImage;
    TPreviewPositions p;
    {
        std::lock_guard lock(mutex_);
        p = positions_;
    }
    // Without text, the previous text position is kept, including zeros set by ClearTextPosition.
    // The image position is always recomputed.
    if (!c.Text.empty()) {
        p.TextX = PercentPosition(frame.Width(), c.TextHorizPos);
        p.TextY = PercentPosition(frame.Height(), c.TextVertPos);
    }
    p.ImageX = PercentPosition(frame.Width(), c.ImageHorizPos);
    p.ImageY = PercentPosition(frame.Height(), c.ImageVertPos);
    s.TextX = p.TextX;
    s.TextY = p.TextY;
    s.ImageX = p.ImageX;
    s.ImageY = p.ImageY;
    chain_.Run(frame, s);
    // The outline is drawn after the chain so the watermark cannot cover it.
    DrawCropOutline(frame, top, left, bottom, right);
    {
        std::lock_guard lock(mutex_);
        // These are the positions that Positions() returns and StoreWatermark stores on OK.
        positions_ = p;
    }
    ++frames_;
}

TPreviewPositions TWatermarkPreview::Positions() const
{
    std::lock_guard lock(mutex_);
    return positions_;
}

void TWatermarkPreview::ClearTextPosition()
{
    std::lock_guard lock(mutex_);
    positions_.TextX = 0;
    positions_.TextY = 0;
}

void TWatermarkPreview::ClearImagePosition()
{
    std::lock_guard lock(mutex_);
    positions_.ImageX = 0;
    positions_.ImageY = 0;
}

} // namespace vek
