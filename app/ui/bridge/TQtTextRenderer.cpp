/*
 * Draws watermark text straight into a frame's 24-bit pixels by wrapping them in a QImage and
 * painting on it with QPainter. The renderer caches the last font and text it converted, so frames
 * that repeat the same watermark skip rebuilding the QFont and QString. Because that cache lives
 * in the object, each call may change it.
 */
#include "app/ui/bridge/TQtTextRenderer.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vek {

namespace {

constexpr int DotsPerMeter96 = 3780; // 96 dots per inch: a point size gives the usual pixels

} // namespace

QFont FontOf(const TWatermarkFont& font)
{
    QFont f(QString::fromStdString(font.Name));
    // A size of 0 or less falls back to 8 points.
    f.setPointSize(font.Size > 0 ? font.Size : 8);
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    return f;
}

TWatermarkFont WatermarkFontOf(const QFont& font, std::uint32_t color)
{
    TWatermarkFont f;
    f.Name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels, and that also maps to 8.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    f.Color = color;
    f.Style = static_cast<std::uint8_t>((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                                        (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    return f;
}

void TQtTextRenderer::DrawText(TBitmap& frame, const TWatermarkFont& font, int x, int y, std::string_view text)
{
    if (text.empty() || frame.Width() <= 0 || frame.Height() <= 0) {
        return;
    }
    // The QFont is rebuilt only when the requested font differs from the cached one, or when none
    // has been made yet.
    if (!haveFont_ || !(font == font_)) {
        font_ = font;
        qfont_ = FontOf(font);
        haveFont_ = true;
    }
    // The UTF-8 text is converted only when it differs from the last one drawn.
    if (text != text_) {
        text_.assign(text);
        qtext_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // The image shares the frame's memory, so painting changes the frame itself; each pixel is
    // stored as blue, green, red bytes.
    QImage image(frame.Bits(), frame.Width(), frame.Height(), frame.Stride(), QImage::Format_BGR888);
    image.setDotsPerMeterX(DotsPerMeter96);
    image.setDotsPerMeterY(DotsPerMeter96);
    QPainter painter(&image);
    painter.setFont(qfont_);
    const std::uint32_t c = font.Color;
    // The colour is 0x00BBGGRR; for example, 0x0000FF00 gives red 0, green 255 and blue 0.
    painter.setPen(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
    // The position is the text's top-left corner; the background stays as it is.
    painter.drawText(QPoint(x, y + QFontMetrics(qfont_, &image).ascent()), qtext_);
}

} // namespace vek
