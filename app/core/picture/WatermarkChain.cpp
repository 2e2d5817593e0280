/*
 * Runs the four picture steps on a frame in the order WatermarkOrder picks from the two process
 * flags, and each step returns early when its setting asks for nothing. The adjustment and
 * exposure tables live in the chain and are only prepared again per frame. The image file is
 * loaded into the reused image_ buffer on every call, and a failed read is recorded in
 * lastImageError_, which Run clears first.
 */
#include "app/core/picture/WatermarkChain.h"

#include "app/core/picture/ImageBlend.h"

namespace vek {

// A step whose flag is set goes before adjust and exposure, so the colour operations also change
// what it drew; an unset step goes after them. For example, text only gives text, adjust,
// exposure, image.
TWatermarkOrder WatermarkOrder(bool processText, bool processImage)
{
    if (processText && processImage) {
        return {wsText, wsImage, wsAdjust, wsExposure};
    }
    if (processText) {
        return {wsText, wsAdjust, wsExposure, wsImage};
    }
    if (processImage) {
        return {wsImage, wsAdjust, wsExposure, wsText};
    }
    return {wsAdjust, wsExposure, wsText, wsImage};
}

void TWatermarkChain::Run(TBitmap& frame, const TWatermarkSettings& settings)
{
    // Cleared before the steps so that an error from an earlier frame does not remain after a
    // frame whose image loaded or had no path.
    lastImageError_.clear();
    for (TWatermarkStep step : WatermarkOrder(settings.ProcessText, settings.ProcessImage)) {
        switch (step) {
        case wsAdjust:
            Adjust(frame, settings);
            break;
        case wsExposure:
            Exposure(frame, settings);
            break;
        case wsText:
            Text(frame, settings);
            break;
        case wsImage:
            Image(frame, settings);
            break;
        }
    }
}

void TWatermarkChain::Adjust(TBitmap& frame, const TWatermarkSettings& settings)
{
    // The stored "no change" (255, 0, 255) is skipped here, although the tables would still alter
    // the frame slightly for it.
    if (IsNeutralAdjustment(settings.Brightness, settings.Contrast, settings.Saturation)) {
        return;
    }
    adjustTables_.Prepare(settings.Brightness, settings.Contrast, settings.Saturation);
    adjustTables_.Apply(frame);
}

void TWatermarkChain::Exposure(TBitmap& frame, const TWatermarkSettings& settings)
{
    if (settings.Exposure == 0) {
        return;
    }
    exposureTable_.Prepare(static_cast<float>(settings.Exposure));
    exposureTable_.Apply(frame);
}

void TWatermarkChain::Text(TBitmap& frame, const TWatermarkSettings& settings)
{
    if (settings.Text.empty() || !textRenderer_) {
        return;
    }
    // Built on first use, shared by every chain and only read.
    static const TWatermarkFont defaultFont;
    textRenderer_->DrawText(frame, settings.Font ? *settings.Font : defaultFont, settings.TextX, settings.TextY,
        settings.Text);
}

void TWatermarkChain::Image(TBitmap& frame, const TWatermarkSettings& settings)
{
    if (settings.Image.empty()) {
        return;
    }
    // On a failed load the frame is left without the image.
    if (!imageReader_.Load(settings.Image, image_)) {
        lastImageError_ = imageReader_.LastError();
        return;
    }
    BlendImage(frame, image_, settings.ImageX, settings.ImageY, settings.ImageAlpha, settings.TransparentStyle);
}

} // namespace vek
