/*
 * Draws the program's own pictures and hands out its shared icons. The cover and the program icon
 * come from private painting helpers working in fixed design units, with the disc itself from
 * PaintDisc. CoverPicture scales the cover into a raster image, while ProgramIcon wraps its
 * drawing in a painted icon engine. Category and tool icons only pick what to show and pass the
 * drawing on to CategoryIconForHeader and DrawnToolIcon.
 */
#include "app/ui/skin/ProgramPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/skin/CategoryIcons.h"
#include "app/ui/skin/DiscPainter.h"
#include "app/ui/skin/PaintedIconEngine.h"
#include "app/ui/skin/ToolIcons.h"

namespace vek {

namespace {

// The round play badge of the icon and the cover: warm orange with a white triangle.
void PaintPlayBadge(QPainter& p, const QPointF& centre, qreal radius)
{
    p.save();
    QLinearGradient fill(centre - QPointF(0, radius), centre + QPointF(0, radius));
    fill.setColorAt(0, QColor(0xFF, 0x9A, 0x2E));
    fill.setColorAt(1, QColor(0xE0, 0x4A, 0x10));
    p.setPen(QPen(QColor(0xA8, 0x32, 0x08), std::max<qreal>(radius * 0.06, 0.8)));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    QPainterPath triangle;
    // The triangle spans from 0.31 radius left of centre to 0.525 radius right of it and 0.5
    // radius up and down; the white round-jointed pen rounds its corners.
    const qreal t = radius * 0.5;
    triangle.moveTo(centre + QPointF(-t * 0.62, -t));
    triangle.lineTo(centre + QPointF(t * 1.05, 0));
    triangle.lineTo(centre + QPointF(-t * 0.62, t));
    triangle.closeSubpath();
    p.setPen(QPen(Qt::white, radius * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(triangle);
    p.restore();
}

// The program icon in a 256-unit square: a disc with the play badge at its lower right.
void PaintProgramIcon(QPainter& p)
{
    TDiscLook look;
    look.HoleRatio = 0.14;
    // The disc of radius 112 about (120, 120) spans 8 to 232; the badge of radius 62 about (188,
    // 188) reaches 250, inside the 256 square.
    PaintDisc(p, QPointF(120, 120), 112, look);
    PaintPlayBadge(p, QPointF(188, 188), 62);
}

// A film strip band between two curves, with sprocket holes.
void PaintFilmBand(QPainter& p, const QRectF& box)
{
    p.save();
    const qreal h = 30;
    QPainterPath band;
    // The top edge starts and ends 10 units beyond the box, so the band runs off both sides. The
    // lower edge is the same curve 30 units down, joined to it in reverse to close one shape.
    band.moveTo(box.left() - 10, box.bottom() - 20);
    band.cubicTo(box.left() + box.width() * 0.35, box.bottom() - 70, box.left() + box.width() * 0.65,
                 box.bottom() - 10, box.right() + 10, box.bottom() - 58);
    QPainterPath lower = band.translated(0, h);
    QPainterPath shape = band;
    shape.lineTo(lower.pointAtPercent(1));
    shape.connectPath(lower.toReversed());
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(shape, QColor(0x0B, 0x10, 0x22, 200));
    // Sprocket holes along both edges and frames in the middle.
    for (int i = 0; i <= 36; ++i) {
        const qreal at = i / 36.0;
        const QPointF top = band.pointAtPercent(at);
        // angleAtPercent counts degrees anticlockwise, while rotate turns clockwise on the
        // downward y axis, so the sign is flipped to line each mark up with the curve.
        const qreal angle = -band.angleAtPercent(at);
        p.save();
        p.translate(top);
        p.rotate(angle);
        p.setBrush(QColor(0xE8, 0xEE, 0xFF, 150));
        p.drawRoundedRect(QRectF(-2.5, 3, 5, 4), 1, 1);
        p.drawRoundedRect(QRectF(-2.5, h - 7, 5, 4), 1, 1);
        // Each of the 37 steps along the top edge gets two sprocket holes; every third step from 1
        // (1, 4, ..., 34) adds a frame, 12 in all. The pen was cleared before the loop, so none of
        // these shapes is outlined.
        if (i % 3 == 1) {
            QLinearGradient frame(0, 9, 0, h - 9);
            frame.setColorAt(0, QColor(0x4F, 0x8D, 0xE0, 150));
            frame.setColorAt(1, QColor(0xB0, 0x6C, 0xE8, 150));
            p.setBrush(frame);
            p.drawRoundedRect(QRectF(-8, 9.5, 17, h - 19), 1.5, 1.5);
        }
        p.restore();
    }
    p.restore();
}

// The cover in a 400 x 240 design box.
void PaintCover(QPainter& p)
{
    // Night-blue backdrop with a glow behind the disc.
    QLinearGradient sky(0, 0, 400, 240);
    sky.setColorAt(0.0, QColor(0x12, 0x1C, 0x3E));
    sky.setColorAt(0.6, QColor(0x23, 0x1F, 0x55));
    sky.setColorAt(1.0, QColor(0x3A, 0x1D, 0x4F));
    p.fillRect(QRectF(0, 0, 400, 240), sky);
    QRadialGradient glow(QPointF(108, 112), 150);
    glow.setColorAt(0.0, QColor(0x6F, 0xB6, 0xFF, 150));
    glow.setColorAt(0.5, QColor(0x4A, 0x62, 0xD8, 50));
    glow.setColorAt(1.0, QColor(0x4A, 0x62, 0xD8, 0));
    p.fillRect(QRectF(0, 0, 400, 240), glow);
    // A few soft sparkles.
    const QPointF stars[] = {{232, 28}, {300, 46}, {370, 22}, {352, 92}, {250, 200}, {385, 170}, {30, 220}};
    for (const QPointF& s : stars) {
        QRadialGradient spark(s, 5);
        spark.setColorAt(0, QColor(255, 255, 255, 200));
        spark.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(spark);
        p.drawEllipse(s, 5, 5);
    }

    PaintFilmBand(p, QRectF(0, 0, 400, 240));
    // The disc with its shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the disc's size, sitting 6 units right of it and 8 units down, and is drawn
    // first so the disc covers most of it.
    p.drawEllipse(QPointF(112, 118), 86, 86);
    PaintDisc(p, QPointF(106, 110), 86);
    PaintPlayBadge(p, QPointF(162, 166), 28);

    // The program's name and what it does.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    const QRectF titleBox(205, 62, 190, 90);
    // The title is drawn twice: first in translucent black offset by 2 units as a shadow, then in
    // the gradient ink. Word wrap in the 190-wide box lets it break onto a second line.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(titleBox.translated(2, 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Vek dvd ripper"));
    QLinearGradient ink(0, 62, 0, 140);
    ink.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    ink.setColorAt(1, QColor(0xC8, 0xDC, 0xFF));
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Vek dvd ripper"));
    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(12);
    p.setFont(tagline);
    p.setPen(QColor(0xFF, 0xB8, 0x6A));
    p.drawText(QRectF(207, 148, 190, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DVD ripper & video converter"));
}

} // namespace

QPixmap CoverPicture(const QSize& size)
{
    if (size.isEmpty())
        return QPixmap();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filling with the backdrop's top-left colour makes the bands beside a differently shaped
    // cover blend in.
    image.fill(QColor(0x12, 0x1C, 0x3E));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The design keeps its proportions; a differently shaped window gets the backdrop's
    // colours beside it.
    const qreal scale = std::min(size.width() / 400.0, size.height() / 240.0);
    painter.translate((size.width() - 400 * scale) / 2, (size.height() - 240 * scale) / 2);
    painter.scale(scale, scale);
    PaintCover(painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon ProgramIcon()
{
    return PaintedIcon(PaintProgramIcon, 256,
                       {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}});
}

QIcon CategoryIcon(int category)
{
    return CategoryIcon(category, ActiveEdition);
}

QIcon CategoryIcon(int category, TEdition edition)
{
    const auto catalogue = Catalogue(edition);
    // A negative or too large number passes an empty header, which gets the fallback film frame.
    if (category < 0 || category >= static_cast<int>(catalogue.size()))
        return CategoryIconForHeader({});
    return CategoryIconForHeader(catalogue[static_cast<size_t>(category)].Header);
}

QIcon ToolIcon(const QString& role)
{
    const QIcon drawn = DrawnToolIcon(role);
    // An unknown role has no drawn icon and is returned null before any theme lookup. Otherwise
    // the desktop theme's icon wins, and the drawn one serves only as the fallback.
    if (drawn.isNull())
        return drawn;
    return QIcon::fromTheme(ToolIconThemeName(role), drawn);
}

} // namespace vek
