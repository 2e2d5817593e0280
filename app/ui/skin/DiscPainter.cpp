/*
 * Paints an optical disc in layers: a radially shaded ring, an optional conical rainbow sheen,
 * optional hub and gloss details, then the rim and hole outlines. Every fill goes through the
 * even-odd ring path, so the centre hole stays unpainted. The painter's state is saved on entry
 * and restored at the end, so callers keep their pen and brush.
 */
#include "app/ui/skin/DiscPainter.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace vek {

namespace {

// With the even-odd rule the area inside both circles counts twice and drops out, leaving only the
// band between `inner` and `outer`.
QPainterPath Ring(const QPointF& centre, qreal outer, qreal inner)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(centre, outer, outer);
    path.addEllipse(centre, inner, inner);
    return path;
}

QColor WithAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

void PaintDisc(QPainter& p, const QPointF& centre, qreal radius, const TDiscLook& look)
{
    const qreal hole = radius * look.HoleRatio;
    const QPainterPath face = Ring(centre, radius, hole);
    p.save();
    p.setPen(Qt::NoPen);

    // Base: a soft radial shading from light centre to the face colour.
    QRadialGradient shade(centre, radius, centre - QPointF(radius * 0.3, radius * 0.3));
    // The focal point given above sits 0.3 radius up and left of centre, so the light end of this
    // ramp lands toward the upper left.
    shade.setColorAt(0.0, look.Face.lighter(112));
    shade.setColorAt(1.0, look.Face.darker(106));
    p.fillPath(face, shade);

    // Rainbow sheen: light split into colours sweeping round the disc.
    if (look.Sheen > 0) {
        QConicalGradient sheen(centre, 30);
        // The stops repeat the same run over 0 to 0.5 and 0.5 to 1, so the rainbow goes round the
        // disc twice, starting at 30 degrees. With Sheen 1 the coloured stops are 0.55 opaque and
        // the white ones 0.11 and 0.055.
        const qreal a = 0.55 * look.Sheen;
        sheen.setColorAt(0.00, WithAlpha(QColor(0xFF, 0xFF, 0xFF), a * 0.2));
        sheen.setColorAt(0.08, WithAlpha(QColor(0x9A, 0xE6, 0xFF), a));
        sheen.setColorAt(0.16, WithAlpha(QColor(0xC8, 0x9C, 0xFF), a));
        sheen.setColorAt(0.24, WithAlpha(QColor(0xFF, 0xA8, 0xD0), a));
        sheen.setColorAt(0.32, WithAlpha(QColor(0xFF, 0xF0, 0x9A), a));
        sheen.setColorAt(0.42, WithAlpha(QColor(0xFF, 0xFF, 0xFF), a * 0.1));
        sheen.setColorAt(0.50, WithAlpha(QColor(0xFF, 0xFF, 0xFF), a * 0.2));
        sheen.setColorAt(0.58, WithAlpha(QColor(0x9A, 0xE6, 0xFF), a));
        sheen.setColorAt(0.66, WithAlpha(QColor(0xC8, 0x9C, 0xFF), a));
        sheen.setColorAt(0.74, WithAlpha(QColor(0xFF, 0xA8, 0xD0), a));
        sheen.setColorAt(0.82, WithAlpha(QColor(0xFF, 0xF0, 0x9A), a));
        sheen.setColorAt(0.92, WithAlpha(QColor(0xFF, 0xFF, 0xFF), a * 0.1));
        sheen.setColorAt(1.00, WithAlpha(QColor(0xFF, 0xFF, 0xFF), a * 0.2));
        p.fillPath(face, sheen);
    }

    if (look.Detail) {
        // The clear plastic hub around the hole and the thin data edge.
        const qreal hub = radius * 0.36;
        p.fillPath(Ring(centre, hub, hole), WithAlpha(QColor(0xF4, 0xF7, 0xFB), 0.75));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(WithAlpha(look.Rim, 0.45), radius * 0.015));
        p.drawEllipse(centre, hub, hub);
        p.drawEllipse(centre, radius * 0.94, radius * 0.94);
        // A gloss streak across the upper left.
        QPainterPath gloss;
        gloss.moveTo(centre + QPointF(-radius * 0.80, -radius * 0.30));
        gloss.quadTo(centre + QPointF(-radius * 0.55, -radius * 0.75), centre + QPointF(-radius * 0.05, -radius * 0.86));
        gloss.quadTo(centre + QPointF(-radius * 0.45, -radius * 0.55), centre + QPointF(-radius * 0.80, -radius * 0.30));
        p.setPen(Qt::NoPen);
        p.fillPath(gloss, WithAlpha(Qt::white, 0.55));
    }

    // Outlines of the rim and the hole.
    p.setBrush(Qt::NoBrush);
    // The pen grows with the disc but never drops below 0.6 pixel: radius 8 gives 0.24, raised to
    // 0.6, and radius 112 gives 3.36. Insetting the rim by half the pen keeps its stroke inside
    // the disc, and pushing the hole ring outward keeps it off the hole.
    const qreal pen = std::max<qreal>(radius * 0.03, 0.6);
    p.setPen(QPen(look.Rim, pen));
    p.drawEllipse(centre, radius - pen / 2, radius - pen / 2);
    p.setPen(QPen(WithAlpha(look.Rim, 0.8), pen * 0.8));
    p.drawEllipse(centre, hole + pen * 0.4, hole + pen * 0.4);
    p.restore();
}

} // namespace vek
