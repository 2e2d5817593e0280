/*
 * Paints the category header icons as vector glyphs in a 20-unit square. Four helpers do the
 * shared drawing: Body draws an outlined shell with a vertical gradient, Screen draws a
 * diagonal-gradient panel with a gloss triangle, Dot draws a plain disc and Label draws bold
 * centred text. Each glyph painter calls these back to front and resets the pen or brush where
 * needed, because the QPainter keeps them between calls. kGlyphs maps header text to a painter,
 * and CategoryIconForHeader picks one and hands it to PaintedIcon.
 */
#include "app/ui/skin/CategoryIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/skin/DiscPainter.h"
#include "app/ui/skin/PaintedIconEngine.h"

namespace vek {

namespace {

// Glyphs are drawn in a 20-unit square.
constexpr qreal kDesign = 20;

// Draws a rounded shell with a 0.8-unit outline. Device bodies, ear cups, the set-top box and the
// disc label strips all use it, and the pen and brush it leaves set carry over to the caller's
// next step.
void Body(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
          const QColor& outline)
{
    // The gradient runs from r's top edge straight down to its bottom edge, so the colour changes
    // only with height.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Unlike Body, it draws no outline and its gradient runs corner to corner. Most callers pass a
// radius of 0.3 or 0.4 instead of the 0.6 default.
void Screen(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, qreal radius = 0.6)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    // Glass reflection on the upper left.
    QPainterPath gloss;
    // The gloss triangle runs 60% along the top edge and 55% down the left edge. For a 6.8 by 5.6
    // screen at (6.6, 3.1), its corners are (6.6, 3.1), (10.68, 3.1) and (6.6, 6.18).
    gloss.moveTo(r.topLeft());
    gloss.lineTo(r.left() + r.width() * 0.6, r.top());
    gloss.lineTo(r.left(), r.top() + r.height() * 0.55);
    gloss.closeSubpath();
    // Alpha 60 of 255 lays the white at about 24% opacity, so the screen's gradient still shows
    // through.
    p.fillPath(gloss, QColor(255, 255, 255, 60));
}

void Dot(QPainter& p, const QPointF& c, qreal r, const QColor& colour)
{
    // With no pen, the disc's radius is exactly r, with no outline widening it. The brush colour
    // stays set for whatever the caller draws next.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

void Label(QPainter& p, const QRectF& r, const QString& text, qreal pixelSize, const QColor& colour)
{
    // Qt's font matching substitutes another family when this one is not installed.
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is truncated to whole units, so 9 stays 9 and 6.5 would become 6. It is in design
    // units like the rest of the glyph, so the painter's transform scales it.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

const QColor kOutline(0x3A, 0x40, 0x4A);
// Several device glyphs share this screen gradient, so changing it recolours all those screens.
const QColor kBlueTop(0x8F, 0xD3, 0xFF);
const QColor kBlueBottom(0x1F, 0x5F, 0xC8);

// Portable player with a click wheel, white.
void Ipod(QPainter& p)
{
    Body(p, QRectF(5, 1.5, 10, 17), 2.2, QColor(0xFF, 0xFF, 0xFF), QColor(0xD4, 0xD8, 0xDE), QColor(0x70, 0x76, 0x80));
    Screen(p, QRectF(6.6, 3.1, 6.8, 5.6), kBlueTop, kBlueBottom);
    // The wheel is a wide grey disc, then a smaller pale one on the same centre; the later call
    // lands on top to form the centre button.
    Dot(p, QPointF(10, 13.4), 3.4, QColor(0xB8, 0xBE, 0xC8));
    Dot(p, QPointF(10, 13.4), 1.3, QColor(0xF4, 0xF6, 0xF8));
}

// Touch phone: black slab, big screen, round home button.
void Iphone(QPainter& p)
{
    Body(p, QRectF(5.2, 0.8, 9.6, 18.4), 2.2, QColor(0x3A, 0x3D, 0x44), QColor(0x0E, 0x10, 0x14), QColor(0x05, 0x05, 0x08));
    Screen(p, QRectF(6.3, 2.8, 7.4, 12.6), QColor(0x6F, 0xE0, 0xFF), QColor(0x4A, 0x3C, 0xC8), 0.3);
    // The home button sits at y 17.4, in the strip between the screen's bottom at 15.4 and the
    // body's bottom at 19.2.
    Dot(p, QPointF(10, 17.4), 0.9, QColor(0x8A, 0x8E, 0x96));
}

// Television with a small set-top box below.
void AppleTv(QPainter& p)
{
    Body(p, QRectF(1.2, 2, 17.6, 11.6), 1.2, QColor(0x4A, 0x4E, 0x56), QColor(0x1E, 0x20, 0x24), QColor(0x10, 0x10, 0x12));
    Screen(p, QRectF(2.4, 3.2, 15.2, 9.2), kBlueTop, kBlueBottom, 0.3);
    // The stand joins the set's bottom edge at y 13.6 (2 + 11.6) to the box top at 15. The pen is
    // set here because Screen left it off.
    p.setPen(QPen(QColor(0x50, 0x54, 0x5C), 1.2));
    p.drawLine(QPointF(10, 13.6), QPointF(10, 15));
    Body(p, QRectF(5, 15, 10, 3.6), 1.2, QColor(0xF0, 0xF2, 0xF4), QColor(0xB0, 0xB6, 0xBE), QColor(0x6A, 0x70, 0x78));
}

// Phone with a green screen and a trackball.
void Gphone(QPainter& p)
{
    Body(p, QRectF(5, 1, 10, 18), 1.8, QColor(0x58, 0x5E, 0x66), QColor(0x24, 0x28, 0x2E), QColor(0x14, 0x16, 0x1A));
    Screen(p, QRectF(6.3, 2.6, 7.4, 10), QColor(0xC8, 0xF5, 0x9A), QColor(0x3C, 0xA8, 0x32), 0.3);
    // The trackball is centred 3.2 units below the screen's bottom edge at 12.6.
    Dot(p, QPointF(10, 15.8), 1.5, QColor(0x9A, 0xD8, 0x40));
}

// Wide handheld console: screen in the middle, pad left, buttons right.
void Psp(QPainter& p)
{
    Body(p, QRectF(0.8, 5.5, 18.4, 9), 4.2, QColor(0x48, 0x4C, 0x54), QColor(0x12, 0x14, 0x18), QColor(0x05, 0x05, 0x08));
    Screen(p, QRectF(5.4, 7, 9.2, 6), kBlueTop, kBlueBottom, 0.3);
    p.setPen(QPen(QColor(0xC8, 0xCC, 0xD2), 1.1));
    // The two 2-unit lines cross at (3.3, 10) to form the direction pad.
    p.drawLine(QPointF(2.3, 10), QPointF(4.3, 10));
    p.drawLine(QPointF(3.3, 9), QPointF(3.3, 11));
    // Four buttons form a diamond one unit from (16.7, 10): above, below, left and right.
    Dot(p, QPointF(16.7, 9), 0.6, QColor(0x6C, 0xD0, 0x8C));
    Dot(p, QPointF(16.7, 11), 0.6, QColor(0x6C, 0x9C, 0xE8));
    Dot(p, QPointF(15.7, 10), 0.6, QColor(0xE8, 0x8C, 0xC8));
    Dot(p, QPointF(17.7, 10), 0.6, QColor(0xE8, 0x6C, 0x6C));
}

// The pad outline is one closed path mirrored about x = 10: each right-hand point, such as (19.5,
// 13.5), has a twin at (0.5, 13.5). The notch between the grips runs along y = 12.8 from x 6.5 to
// 13.5.
QPainterPath GamepadShape()
{
    QPainterPath pad;
    pad.moveTo(5, 6);
    pad.lineTo(15, 6);
    pad.cubicTo(18.5, 6, 19.8, 10, 19.5, 13.5);
    pad.cubicTo(19.2, 16.5, 16.5, 16.8, 15, 14.5);
    pad.lineTo(13.5, 12.8);
    pad.lineTo(6.5, 12.8);
    pad.lineTo(5, 14.5);
    pad.cubicTo(3.5, 16.8, 0.8, 16.5, 0.5, 13.5);
    pad.cubicTo(0.2, 10, 1.5, 6, 5, 6);
    pad.closeSubpath();
    return pad;
}

// buttons must hold at least four colours, placed around (15, 9.6) in the order top, bottom, left,
// right. The cross is centred at (5, 9.6) and the centre button at (10, 8.6).
void Gamepad(QPainter& p, const QColor& top, const QColor& bottom, const QColor& outline, const QColor& cross,
             const QColor buttons[4], const QColor& centre)
{
    // The gradient is fixed in design units from y 6, the pad's top edge, to y 16, near the bottom
    // of its grips.
    QLinearGradient fill(0, 6, 0, 16);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(fill);
    p.drawPath(GamepadShape());
    p.setPen(QPen(cross, 1.2));
    p.drawLine(QPointF(3.4, 9.6), QPointF(6.6, 9.6));
    p.drawLine(QPointF(5, 8), QPointF(5, 11.2));
    Dot(p, QPointF(15, 8.3), 0.75, buttons[0]);
    Dot(p, QPointF(15, 10.9), 0.75, buttons[1]);
    Dot(p, QPointF(13.7, 9.6), 0.75, buttons[2]);
    Dot(p, QPointF(16.3, 9.6), 0.75, buttons[3]);
    Dot(p, QPointF(10, 8.6), 1.1, centre);
}

// Home console: black pad with coloured face buttons.
void Ps3(QPainter& p)
{
    // The colours follow Gamepad's order: top, bottom, left, right.
    const QColor buttons[4] = {QColor(0x5C, 0xD6, 0x9A), QColor(0x6C, 0x9C, 0xFF), QColor(0xFF, 0x8A, 0xD0), QColor(0xFF, 0x6A, 0x6A)};
    Gamepad(p, QColor(0x4A, 0x4E, 0x56), QColor(0x10, 0x12, 0x16), QColor(0x04, 0x04, 0x06), QColor(0xC0, 0xC4, 0xCC),
            buttons, QColor(0x9A, 0x9E, 0xA6));
}

// Home console: white pad with a green guide button.
void Xbox(QPainter& p)
{
    const QColor buttons[4] = {QColor(0xF2, 0xC2, 0x1C), QColor(0x3C, 0xB0, 0x3C), QColor(0x2E, 0x6C, 0xE0), QColor(0xE0, 0x3A, 0x2E)};
    Gamepad(p, QColor(0xFF, 0xFF, 0xFF), QColor(0xC4, 0xCA, 0xD2), QColor(0x6A, 0x70, 0x7A), QColor(0x4A, 0x4E, 0x56),
            buttons, QColor(0x3C, 0xC0, 0x28));
}

// Motion remote: white stick with a cross pad and a big button.
void Wii(QPainter& p)
{
    Body(p, QRectF(6.6, 0.8, 6.8, 18.4), 2.6, QColor(0xFF, 0xFF, 0xFF), QColor(0xCC, 0xD2, 0xDA), QColor(0x70, 0x76, 0x80));
    p.setPen(QPen(QColor(0x50, 0x54, 0x5C), 1.1));
    p.drawLine(QPointF(8.6, 4.4), QPointF(11.4, 4.4));
    p.drawLine(QPointF(10, 3), QPointF(10, 5.8));
    Dot(p, QPointF(10, 8.8), 1.3, QColor(0x8A, 0x90, 0x9A));
    Dot(p, QPointF(10, 12.4), 0.6, QColor(0x8A, 0x90, 0x9A));
    Dot(p, QPointF(10, 14.2), 0.6, QColor(0x8A, 0x90, 0x9A));
    // The dots sit at x 8.5, 9.5, 10.5 and 11.5, a row centred on the stick's middle at x 10.
    for (int i = 0; i < 4; ++i)
        Dot(p, QPointF(8.5 + i, 17.4), 0.35, QColor(0x2E, 0x9C, 0xFF));
}

// Player with a square touch pad, brown.
void Zune(QPainter& p)
{
    Body(p, QRectF(5, 1.5, 10, 17), 2.6, QColor(0x9A, 0x62, 0x38), QColor(0x5A, 0x34, 0x1A), QColor(0x3A, 0x20, 0x10));
    Screen(p, QRectF(6.4, 3, 7.2, 7.2), QColor(0xFF, 0xB0, 0x5A), QColor(0xD0, 0x30, 0x60), 0.4);
    p.setPen(QPen(QColor(0xE8, 0xC8, 0xA8), 0.9));
    // Screen left its gradient brush set; without NoBrush, this square would be filled instead of
    // outlined.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7.8, 12.2, 4.4, 4.4), 1.4, 1.4);
}

// Headphones with orange ear cups.
void Walkman(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4A, 0x50, 0x5A), 2.6, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree, so 0 to 180 * 16 is the upper half of the 14-unit
    // circle, the headband. The thinner light arc from 10 to 170 degrees lies on it as a
    // highlight.
    p.drawArc(QRectF(3, 2, 14, 14), 0 * 16, 180 * 16);
    p.setPen(QPen(QColor(0xA8, 0xB0, 0xBC), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(3, 2, 14, 14), 10 * 16, 160 * 16);
    Body(p, QRectF(1.5, 9, 4.2, 7.5), 1.6, QColor(0xFF, 0x9A, 0x3C), QColor(0xD8, 0x5A, 0x10), QColor(0x80, 0x30, 0x08));
    Body(p, QRectF(14.3, 9, 4.2, 7.5), 1.6, QColor(0xFF, 0x9A, 0x3C), QColor(0xD8, 0x5A, 0x10), QColor(0x80, 0x30, 0x08));
    p.setPen(QPen(QColor(0x4A, 0x50, 0x5A), 1.0));
    // The cables hang from the cups' bottom edge at y 16.5 (9 + 7.5).
    p.drawLine(QPointF(3.6, 16.5), QPointF(3.6, 18.5));
    p.drawLine(QPointF(16.4, 16.5), QPointF(16.4, 18.5));
}

// Wide silver media tablet with a stand.
void Archos(QPainter& p)
{
    // The stand is drawn before the body so the body covers its upper end: the line starts at y 15
    // and the body reaches down to 15.5.
    p.setPen(QPen(QColor(0x70, 0x76, 0x80), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 15), QPointF(16, 18.5));
    Body(p, QRectF(0.8, 3.5, 18.4, 12), 1.8, QColor(0xF2, 0xF4, 0xF6), QColor(0xB4, 0xBA, 0xC2), QColor(0x62, 0x68, 0x72));
    Screen(p, QRectF(2.4, 5, 15.2, 9), QColor(0x3A, 0x4A, 0x6A), QColor(0x0E, 0x16, 0x2A), 0.3);
    QPainterPath play;
    // A right-pointing play triangle, its tip at y 9.5, midway between 7.4 and 11.6.
    play.moveTo(8.6, 7.4);
    play.lineTo(12.2, 9.5);
    play.lineTo(8.6, 11.6);
    play.closeSubpath();
    p.fillPath(play, QColor(0x9A, 0xD8, 0xFF));
}

// Black player with a large colour screen and a touch strip.
void CreativeZen(QPainter& p)
{
    Body(p, QRectF(4.2, 1.5, 11.6, 17), 1.6, QColor(0x40, 0x44, 0x4C), QColor(0x10, 0x12, 0x16), QColor(0x04, 0x04, 0x06));
    Screen(p, QRectF(5.6, 3, 8.8, 8.4), QColor(0xFF, 0xD8, 0x4A), QColor(0x2A, 0xA0, 0xE0), 0.3);
    // Three touch-strip dots 2.6 apart, at x 7.4, 10 and 12.6, centred on x 10.
    for (int i = 0; i < 3; ++i)
        Dot(p, QPointF(7.4 + i * 2.6, 14.6), 0.9, QColor(0x5A, 0xB8, 0xFF));
}

// Slim white player with a red joystick.
void Iriver(QPainter& p)
{
    Body(p, QRectF(5.8, 0.8, 8.4, 18.4), 1.4, QColor(0xFF, 0xFF, 0xFF), QColor(0xD6, 0xDA, 0xE0), QColor(0x70, 0x76, 0x80));
    Screen(p, QRectF(7, 2.2, 6, 7.4), QColor(0xFF, 0x9A, 0x8A), QColor(0xB0, 0x18, 0x28), 0.3);
    // The red knob is drawn first, then a smaller pale dot on the same centre.
    Dot(p, QPointF(10, 13.6), 2, QColor(0xD0, 0x20, 0x30));
    Dot(p, QPointF(10, 13.6), 0.8, QColor(0xFF, 0xC8, 0xC8));
}

// Dark player with a red wheel ring.
void Sansa(QPainter& p)
{
    Body(p, QRectF(5, 1.5, 10, 17), 1.8, QColor(0x5A, 0x60, 0x6A), QColor(0x26, 0x2A, 0x30), QColor(0x10, 0x12, 0x16));
    Screen(p, QRectF(6.5, 3, 7, 5.4), QColor(0xB8, 0xF0, 0xFF), QColor(0x2A, 0x8C, 0xC8), 0.3);
    // The ring is the ellipse's 1.6-wide pen around a dark brush fill, so one call draws both.
    p.setPen(QPen(QColor(0xE8, 0x2C, 0x2C), 1.6));
    p.setBrush(QColor(0x1A, 0x1C, 0x20));
    p.drawEllipse(QPointF(10, 13.2), 3, 3);
}

// Candy-bar phone: silver, small screen, keypad.
void MobilePhone(QPainter& p)
{
    Body(p, QRectF(5.2, 1, 9.6, 18), 2, QColor(0xEE, 0xF0, 0xF2), QColor(0xA4, 0xAA, 0xB2), QColor(0x5A, 0x60, 0x6A));
    Screen(p, QRectF(6.6, 2.6, 6.8, 5.6), QColor(0xD8, 0xF4, 0xB8), QColor(0x7A, 0xB0, 0x48), 0.3);
    // A 3 by 3 keypad with columns at x 7.6, 10 and 12.4 and rows at y 10.8, 13.2 and 15.6, inside
    // the body's 5.2 to 14.8 width.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Dot(p, QPointF(7.6 + col * 2.4, 10.8 + row * 2.4), 0.75, QColor(0x4A, 0x50, 0x5A));
}

// Phone with a full keyboard below a wide screen.
void BlackBerry(QPainter& p)
{
    Body(p, QRectF(3.8, 1.5, 12.4, 17), 2, QColor(0x3E, 0x42, 0x4A), QColor(0x0C, 0x0E, 0x12), QColor(0x02, 0x02, 0x04));
    Screen(p, QRectF(5.2, 3, 9.6, 6.2), kBlueTop, kBlueBottom, 0.3);
    // Four rows of five keys on a 1.9 by 1.8 pitch: the last column starts at 5.4 + 4 * 1.9 = 13
    // and the last row at 10.6 + 3 * 1.8 = 16, so the grid ends at 14.3 by 17.1, inside the body.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            p.fillRect(QRectF(5.4 + col * 1.9, 10.6 + row * 1.8, 1.3, 1.1), QColor(0xC8, 0xCC, 0xD4));
}

// Blue candy-bar phone with a navigation key.
void Nokia(QPainter& p)
{
    Body(p, QRectF(5.2, 1, 9.6, 18), 3, QColor(0x4A, 0x86, 0xE0), QColor(0x14, 0x3C, 0x90), QColor(0x0A, 0x22, 0x5A));
    Screen(p, QRectF(6.6, 3, 6.8, 6), QColor(0xF4, 0xF8, 0xFF), QColor(0xA8, 0xC4, 0xE8), 0.3);
    p.setPen(QPen(QColor(0xE8, 0xF0, 0xFF), 0.9));
    p.setBrush(Qt::NoBrush);
    // The navigation key is only an outline, because the brush was cleared just before.
    p.drawEllipse(QPointF(10, 12), 1.6, 1.2);
    for (int col = 0; col < 3; ++col) {
        // Two rows of three keys share each column's x.
        p.fillRect(QRectF(6.9 + col * 2.3, 14.6, 1.6, 0.9), QColor(0xE8, 0xF0, 0xFF));
        p.fillRect(QRectF(6.9 + col * 2.3, 16.3, 1.6, 0.9), QColor(0xE8, 0xF0, 0xFF));
    }
}

// Pocket computer with a stylus.
void WindowsMobile(QPainter& p)
{
    p.setPen(QPen(QColor(0x6A, 0x70, 0x7A), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17.2, 3), QPointF(18.8, 17.5));
    Body(p, QRectF(2.5, 1, 12.4, 18), 1.6, QColor(0x6A, 0x74, 0x84), QColor(0x2A, 0x32, 0x40), QColor(0x14, 0x18, 0x20));
    Screen(p, QRectF(3.9, 2.6, 9.6, 11), QColor(0xE8, 0xF2, 0xFF), QColor(0x5A, 0x8C, 0xD8), 0.3);
    // A bar over the screen's top 1.4 units, drawn on top of its gloss.
    p.fillRect(QRectF(3.9, 2.6, 9.6, 1.4), QColor(0x1E, 0x4E, 0xA8));
    for (int i = 0; i < 3; ++i)
        Dot(p, QPointF(5.6 + i * 3.1, 16.3), 0.9, QColor(0xB8, 0xC0, 0xCC));
}

// A clock face: time-based movie.
void QuickTime(QPainter& p)
{
    QLinearGradient fill(0, 1, 0, 19);
    fill.setColorAt(0, QColor(0x7C, 0xC8, 0xFF));
    fill.setColorAt(1, QColor(0x14, 0x58, 0xC0));
    p.setPen(QPen(QColor(0x0C, 0x34, 0x78), 0.9));
    p.setBrush(fill);
    // The face gradient spans y 1 to 19, slightly beyond the circle's 1.2 to 18.8.
    p.drawEllipse(QPointF(10, 10), 8.8, 8.8);
    Dot(p, QPointF(10, 10), 5.6, QColor(0xF6, 0xFA, 0xFF));
    p.setPen(QPen(QColor(0x14, 0x3C, 0x80), 1.1, Qt::SolidLine, Qt::RoundCap));
    // One hand points 4 units straight up from the centre, the other down and to the right.
    p.drawLine(QPointF(10, 10), QPointF(10, 6));
    p.drawLine(QPointF(10, 10), QPointF(13, 11.6));
}

// Red tile with a lightning bolt.
void FlashVideo(QPainter& p)
{
    Body(p, QRectF(1.2, 1.2, 17.6, 17.6), 3.2, QColor(0xF2, 0x4A, 0x3A), QColor(0xA0, 0x10, 0x14), QColor(0x68, 0x08, 0x0C));
    QPainterPath bolt;
    // The bolt is one closed six-point outline, filled with no stroke.
    bolt.moveTo(11.8, 3);
    bolt.lineTo(5.6, 11);
    bolt.lineTo(9.6, 11);
    bolt.lineTo(7.8, 17);
    bolt.lineTo(14.4, 8.6);
    bolt.lineTo(10.4, 8.6);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(bolt, QColor(0xFF, 0xF4, 0xC8));
}

// Landscape player: screen left, round pad right.
void Gigabeat(QPainter& p)
{
    Body(p, QRectF(1, 4.5, 18, 11), 2.2, QColor(0xF4, 0xF6, 0xF8), QColor(0xA8, 0xAE, 0xB8), QColor(0x5A, 0x60, 0x6A));
    Screen(p, QRectF(2.6, 6, 9.8, 8), QColor(0xA0, 0xF0, 0xF0), QColor(0x10, 0x88, 0xA0), 0.3);
    p.setPen(QPen(QColor(0xF0, 0x8A, 0x1C), 1.2));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    // A white disc with an orange ring, centred at x 15.6 between the screen's edge at 12.4 and
    // the body's edge at 19.
    p.drawEllipse(QPointF(15.6, 10), 2.1, 2.1);
}

// Wide screen showing "HD".
void HdVideo(QPainter& p)
{
    Body(p, QRectF(0.8, 3, 18.4, 12.4), 1.4, QColor(0x3A, 0x3E, 0x46), QColor(0x10, 0x12, 0x16), QColor(0x04, 0x04, 0x06));
    Screen(p, QRectF(2, 4.2, 16, 10), QColor(0x2A, 0x6A, 0xE0), QColor(0x0C, 0x24, 0x70), 0.3);
    // The text rectangle is the screen's shifted 0.2 units down, which moves the centred letters
    // by the same amount.
    Label(p, QRectF(2, 4.4, 16, 10), QStringLiteral("HD"), 9, Qt::white);
    // A foot bar just below the set's bottom edge at 15.4.
    p.fillRect(QRectF(7, 16.2, 6, 1.4), QColor(0x4A, 0x4E, 0x56));
}

// A disc with a coloured label naming the format.
void DiscWithLabel(QPainter& p, const QColor& face, const QColor& label, const QString& text)
{
    // The disc's look (face colour, Detail off, HoleRatio 0.2) goes to PaintDisc with centre (10,
    // 9) and radius 8.6, so the disc spans y 0.4 to 17.6.
    TDiscLook look;
    look.Face = face;
    look.Detail = false;
    look.HoleRatio = 0.2;
    PaintDisc(p, QPointF(10, 9), 8.6, look);
    // The strip from y 12.6 to 19.2 covers the disc's lower part. It is shaded from
    // label.lighter(125) down to label and outlined with label.darker(160), so each format needs
    // only one colour.
    Body(p, QRectF(1.5, 12.6, 17, 6.6), 1.4, label.lighter(125), label, label.darker(160));
    Label(p, QRectF(1.5, 12.6, 17, 6.6), text, 6, Qt::white);
}

// The three disc glyphs differ only in face colour, label colour and text.
void Dvd(QPainter& p) { DiscWithLabel(p, QColor(0xE8, 0xD8, 0xA8), QColor(0x2A, 0x4E, 0xB0), QStringLiteral("DVD")); }
void Svcd(QPainter& p) { DiscWithLabel(p, QColor(0xD0, 0xE8, 0xD4), QColor(0x2A, 0x86, 0x3A), QStringLiteral("SVCD")); }
void Vcd(QPainter& p) { DiscWithLabel(p, QColor(0xE0, 0xE2, 0xE8), QColor(0xC0, 0x5A, 0x10), QStringLiteral("VCD")); }

// Nesting doll: a container that holds others.
void Matroska(QPainter& p)
{
    // The head and body overlap from y 6.4 to 10.6. WindingFill and simplified() merge them into
    // one outline, so the pen strokes no seam across the overlap.
    QPainterPath doll;
    doll.addEllipse(QPointF(10, 6), 4.4, 4.6);
    doll.addEllipse(QRectF(3.6, 6.4, 12.8, 12.8));
    doll.setFillRule(Qt::WindingFill);
    QLinearGradient fill(0, 1, 0, 19);
    fill.setColorAt(0, QColor(0xF2, 0x5A, 0x4A));
    fill.setColorAt(1, QColor(0xA8, 0x18, 0x20));
    p.setPen(QPen(QColor(0x6A, 0x0C, 0x10), 0.8));
    p.setBrush(fill);
    p.drawPath(doll.simplified());
    // The face comes first, then a yellow belly disc with a green centre on top.
    Dot(p, QPointF(10, 6.2), 2.6, QColor(0xFF, 0xE4, 0xCC));
    Dot(p, QPointF(10, 13.6), 2.4, QColor(0xFF, 0xD8, 0x4A));
    Dot(p, QPointF(10, 13.6), 1, QColor(0x3C, 0xA0, 0x3C));
}

// A strip of film frames.
void FilmStrip(QPainter& p)
{
    Body(p, QRectF(4, 0.8, 12, 18.4), 0.8, QColor(0x3A, 0x3E, 0x46), QColor(0x14, 0x16, 0x1A), QColor(0x04, 0x04, 0x06));
    // Six holes on each edge, 3 units apart from y 1.8 to 16.8; the last ends at 18.4, inside the
    // strip's bottom at 19.2.
    for (int i = 0; i < 6; ++i) {
        p.fillRect(QRectF(4.9, 1.8 + i * 3, 1.3, 1.6), QColor(0xF0, 0xF2, 0xF6));
        p.fillRect(QRectF(13.8, 1.8 + i * 3, 1.3, 1.6), QColor(0xF0, 0xF2, 0xF6));
    }
    Screen(p, QRectF(7, 2, 6, 7.4), QColor(0x9A, 0xE0, 0xFF), QColor(0x3A, 0x7C, 0xE0), 0.3);
    Screen(p, QRectF(7, 10.6, 6, 7.4), QColor(0xFF, 0xD0, 0x8A), QColor(0xE0, 0x6A, 0x2A), 0.3);
}

// A clapperboard.
void Clapper(QPainter& p)
{
    Body(p, QRectF(1.5, 7.5, 17, 11), 1.2, QColor(0x4A, 0x4E, 0x56), QColor(0x16, 0x18, 0x1C), QColor(0x04, 0x04, 0x06));
    // save, translate and rotate tilt only the clapstick, whose rectangle spans y -3.6 to 0 above
    // the hinge point (1.5, 7). restore returns the unrotated frame for the chalk lines.
    p.save();
    p.translate(1.5, 7);
    p.rotate(-16);
    p.setPen(QPen(QColor(0x04, 0x04, 0x06), 0.7));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawRect(QRectF(0, -3.6, 17, 3.6));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        QPainterPath stripe;
        // Each stripe is a slanted parallelogram 2.2 wide, and the stripes are 4.2 apart. The last
        // one's top runs from 13.6 to 15.8, inside the 17-unit stick.
        stripe.moveTo(1 + i * 4.2, -3.6);
        stripe.lineTo(3.2 + i * 4.2, -3.6);
        stripe.lineTo(1.4 + i * 4.2, 0);
        stripe.lineTo(-0.8 + i * 4.2, 0);
        stripe.closeSubpath();
        p.fillPath(stripe, QColor(0x1A, 0x1C, 0x20));
    }
    p.restore();
    p.setPen(QPen(QColor(0xF4, 0xF4, 0xF4), 0.8));
    p.drawLine(QPointF(3.5, 11.5), QPointF(16.5, 11.5));
    p.drawLine(QPointF(3.5, 14.5), QPointF(12, 14.5));
}

// Two beamed notes.
void MusicNote(QPainter& p)
{
    const QColor ink(0x6E, 0x42, 0xD8);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Each note head has its own save and restore, so its move and -22 degree turn apply only to
    // that head and do not add up.
    p.save();
    p.translate(5, 15.6);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 2.9, 2.1);
    p.restore();
    p.save();
    p.translate(14.2, 13.6);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 2.9, 2.1);
    p.restore();
    p.setPen(QPen(ink, 1.3));
    p.drawLine(QPointF(7.4, 15), QPointF(7.4, 4.2));
    p.drawLine(QPointF(16.6, 13), QPointF(16.6, 2.2));
    QPainterPath beam;
    // The beam runs from 6.75 to 17.25, 0.65 past each stem at 7.4 and 16.6. That is half the 1.3
    // stem width, so the beam covers the stems' outer edges; it is 3 units thick.
    beam.moveTo(6.75, 3.4);
    beam.lineTo(17.25, 1.4);
    beam.lineTo(17.25, 4.4);
    beam.lineTo(6.75, 6.4);
    beam.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(beam, ink);
}

// One table row: the exact header text to match and the function that paints its glyph.
struct TGlyph {
    std::string_view Header;
    void (*Paint)(QPainter&);
};

// Both editions' category headers.
constexpr TGlyph kGlyphs[] = {
    {"Apple iPod", Ipod},
    {"Apple iPhone", Iphone},
    {"Apple TV", AppleTv},
    {"GPhone", Gphone},
    {"Sony PSP", Psp},
    {"Sony PS3", Ps3},
    {"Microsoft Zune", Zune},
    {"Sony Walkman", Walkman},
    {"Archos", Archos},
    {"Creative Zen", CreativeZen},
    {"iRiver", Iriver},
    {"Sandisk Sansa", Sansa},
    {"Microsoft xbox 360", Xbox},
    {"Nitendeo WII", Wii},
    {"Mobile Phone", MobilePhone},
    {"BlackBerry", BlackBerry},
    {"Nokia", Nokia},
    {"Windows Mobile", WindowsMobile},
    {"Quick Time Video - MOV", QuickTime},
    {"Flash Video", FlashVideo},
    {"Toshiba Gigabeat", Gigabeat},
    {"HD Video", HdVideo},
    {"DVD Video", Dvd},
    {"SVCD Video", Svcd},
    {"VCD Video", Vcd},
    {"Matroska Video - MKV", Matroska},
    {"Audio-Video Interleaved - AVI", FilmStrip},
    {"General Video formates", Clapper},
    {"General Audio formates", MusicNote},
};

} // namespace

// The loop scans every row with no early exit, so a header listed twice would take its later row.
// Comparison is exact and case-sensitive, and an unmatched header keeps the film-strip painter.
QIcon CategoryIconForHeader(std::string_view header)
{
    void (*paint)(QPainter&) = FilmStrip;
    for (const TGlyph& glyph : kGlyphs)
        if (glyph.Header == header)
            paint = glyph.Paint;
    // Only the painter, the 20-unit design span and a single 20 by 20 size go to PaintedIcon.
    return PaintedIcon(paint, kDesign, {QSize(20, 20)});
}

} // namespace vek
