#pragma once
// The watermark dialog without its controls: the values its controls hold, what OK stores
// from them, and the preview hook that runs the picture chain with them on every shown frame.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/core/LvFilesRecord.h"
#include "app/core/picture/WatermarkChain.h"
#include "app/core/picture/WatermarkFont.h"
#include "platform/Bitmap.h"

namespace vek {

// The dialog's control values. Positions are slider percentages.
struct TWatermarkControls {
    std::string Text;
    TWatermarkFont Font;
    int TextHorizPos = 0;
    int TextVertPos = 0;
    std::string Image;
    int ImageHorizPos = 0;
    int ImageVertPos = 0;
    int ImageAlpha = 168;
    int TransparentStyle = 1;
    int Brightness = 255;
    int Contrast = 0;
    int Saturation = 255;
    int Exposure = 0;
    bool ProcessText = false;
    bool ProcessImage = false;
};

// The pixel position of a percentage of a frame's size: Trunc(size * percent / 100).
int PercentPosition(int size, int percent);

// What the record holds, as the dialog's controls show it (positions 0 when not > 0; the
// alpha 0 when not > 0; style 1 or 2).
TWatermarkControls ControlsOf(const TlvFilesRecord& record);

// OK: the control values and the pixel positions of the last preview frame (a negative pixel
// position stores 0 for both the pixel and the percentage).
struct TPreviewPositions {
    int TextX = 0;
    int TextY = 0;
    int ImageX = 0;
    int ImageY = 0;
};
void StoreWatermark(const TWatermarkControls& controls, const TPreviewPositions& positions, TlvFilesRecord& record);

// A solid green (RGB 0,128,0) outline 2 pixels wide from (left + 1, top + 1) to (width -
// right - 2, height - bottom - 2): the crop area on the preview.
void DrawCropOutline(TBitmap& frame, int top, int left, int bottom, int right);

// The preview hook. The window thread sets the control values on every change; the picture
// thread runs Process on every shown frame with a consistent copy of them.
class TWatermarkPreview {
public:
    explicit TWatermarkPreview(TTextRenderer* textRenderer = nullptr) : chain_(textRenderer) {}

    void SetControls(const TWatermarkControls& controls);
    void SetCrop(int top, int left, int bottom, int right);

    // Runs the chain on frame (the caller holds its canvas lock), then outlines the crop.
    void Process(TBitmap& frame);

    // Positions computed for the last processed frame; 0 before the first.
    TPreviewPositions Positions() const;
    // Forgets the computed positions of one kind (Clear Text, Clear Image).
    void ClearTextPosition();
    void ClearImagePosition();
    // Frames processed so far.
    std::int64_t FramesProcessed() const { return frames_; }

private:
    mutable std::mutex mutex_;
    TWatermarkControls controls_;     // guarded by mutex_
    TWatermarkControls frameControls_; // the picture thread's copy; its buffers are reused
    int cropTop_ = 0, cropLeft_ = 0, cropBottom_ = 0, cropRight_ = 0;
    TPreviewPositions positions_;     // guarded by mutex_
    TWatermarkChain chain_;
    std::atomic<std::int64_t> frames_{0};
};

} // namespace vek
