#pragma once
// Draws watermark texts onto 24-bit frames with the toolkit's text renderer. Safe on a
// worker thread: it paints into an image over the frame's own pixels.
#include <QFont>
#include <QString>

#include <string>

#include "app/core/picture/TextRenderer.h"

namespace vek {

// The toolkit font for a watermark font (point size at 96 dots per inch, as the frames use).
QFont FontOf(const TWatermarkFont& font);
// The watermark font of a toolkit font and a colour (0x00BBGGRR).
TWatermarkFont WatermarkFontOf(const QFont& font, std::uint32_t color);

class TQtTextRenderer : public TTextRenderer {
public:
    void DrawText(TBitmap& frame, const TWatermarkFont& font, int x, int y, std::string_view text) override;

private:
    // Kept while the font and the text stay the same.
    TWatermarkFont font_;
    QFont qfont_;
    bool haveFont_ = false;
    std::string text_;
    QString qtext_;
};

} // namespace vek
