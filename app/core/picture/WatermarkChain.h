#pragma once
// The fixed chain of picture operations run on every hooked frame: adjustment, exposure,
// text and image, in an order set by the two "process" flags.
#include <array>
#include <string>

#include "app/core/picture/BitmapFile.h"
#include "app/core/picture/ExposureCurve.h"
#include "app/core/picture/PictureAdjust.h"
#include "app/core/picture/TextRenderer.h"
#include "app/core/picture/WatermarkSettings.h"
#include "platform/Bitmap.h"

namespace vek {

enum TWatermarkStep { wsAdjust, wsExposure, wsText, wsImage };
using TWatermarkOrder = std::array<TWatermarkStep, 4>;

// The order of the steps for the two flags.
TWatermarkOrder WatermarkOrder(bool processText, bool processImage);

// One chain per thread that hooks frames (or calls serialised by the caller). It keeps its
// lookup tables while the settings stay the same and reuses its image buffers, so a warm
// chain allocates nothing per frame; the image file itself is read anew for every frame.
class TWatermarkChain {
public:
    // Without a renderer the text step draws nothing.
    explicit TWatermarkChain(TTextRenderer* textRenderer = nullptr) : textRenderer_(textRenderer) {}

    void SetTextRenderer(TTextRenderer* textRenderer) { textRenderer_ = textRenderer; }

    // Runs the chain on frame in place. The caller holds the frame's canvas lock for the
    // whole call. A watermark image that cannot be read is left out (see LastImageError).
    void Run(TBitmap& frame, const TWatermarkSettings& settings);

    // Why the last image step drew nothing; empty when it drew (or there was no image).
    const std::string& LastImageError() const { return lastImageError_; }

private:
    void Adjust(TBitmap& frame, const TWatermarkSettings& settings);
    void Exposure(TBitmap& frame, const TWatermarkSettings& settings);
    void Text(TBitmap& frame, const TWatermarkSettings& settings);
    void Image(TBitmap& frame, const TWatermarkSettings& settings);

    TTextRenderer* textRenderer_;
    TAdjustTables adjustTables_;
    TExposureTable exposureTable_;
    TBitmapFileReader imageReader_;
    TBitmap image_;
    std::string lastImageError_;
};

} // namespace vek
