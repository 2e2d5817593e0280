/*
 * Draws the tool bar's glyphs as vector shapes in a 24-unit design square and pairs each role name
 * with a freedesktop icon name. kTools ties each role to a painting function and a theme name.
 * Find looks a role up in that table. DrawnToolIcon passes the role's painting function to
 * PaintedIcon, and ToolIconThemeName returns the role's theme name. An unknown role gives a null
 * icon or a null string.
 */
#include "app/ui/skin/ToolIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/skin/DiscPainter.h"
#include "app/ui/skin/PaintedIconEngine.h"

namespace vek {

namespace {

// Glyphs are drawn in a 24-unit square.
constexpr qreal kDesign = 24;

// Builds a gradient that runs straight down from colour a at y = top to colour b at y = bottom, in
// design units. Most glyphs use it for a fill that is lighter at the top.
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A small round badge at the lower right carrying a plus or a cross.
void Badge(QPainter& p, const QColor& light, const QColor& dark, bool cross)
{
    // The centre (17.5, 17.5) and radius 5.6 give a circle from 11.9 to 23.1, so it stays inside
    // the 24-unit square and is drawn over the lower right of the glyph beneath it.
    const QPointF c(17.5, 17.5);
    p.setPen(QPen(dark.darker(140), 0.9));
    p.setBrush(Vertical(12, 23, light, dark));
    p.drawEllipse(c, 5.6, 5.6);
    // The white strokes have round caps. The cross has two diagonals whose ends lie 2.3 units from
    // the centre on each axis; the plus has arms 3 units long.
    p.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap));
    if (cross) {
        p.drawLine(c + QPointF(-2.3, -2.3), c + QPointF(2.3, 2.3));
        p.drawLine(c + QPointF(-2.3, 2.3), c + QPointF(2.3, -2.3));
    } else {
        p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
    }
}

// The green used by the adding badges and by the start button.
const QColor kGreenLight(0x7A, 0xD8, 0x5A), kGreenDark(0x2A, 0x8A, 0x2A);

void AddDvd(QPainter& p)
{
    // The disc is centred at 10.5 with radius 9.8, so it reaches about 20.3 and the badge drawn
    // next overlaps its lower right.
    PaintDisc(p, QPointF(10.5, 10.5), 9.8, TDiscLook{QColor(0xD8, 0xDE, 0xE8), QColor(0x4A, 0x56, 0x6A), 1.0, 0.18, false});
    Badge(p, kGreenLight, kGreenDark, false);
}

// Draws a sheet with its top-right corner cut from (13, 2) to (18, 7), then fills the folded
// corner in that notch. AddFile draws on top of it.
void Page(QPainter& p)
{
    QPainterPath page;
    page.moveTo(4, 2);
    page.lineTo(13, 2);
    page.lineTo(18, 7);
    page.lineTo(18, 21.5);
    page.lineTo(4, 21.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x5A, 0x64, 0x74), 1));
    p.setBrush(Vertical(2, 22, Qt::white, QColor(0xDC, 0xE4, 0xF0)));
    p.drawPath(page);
    // The fold path is left open: its fill is the closed triangle, but only its two inner edges
    // are stroked, because the diagonal is already part of the page outline.
    QPainterPath fold;
    fold.moveTo(13, 2);
    fold.lineTo(13, 7);
    fold.lineTo(18, 7);
    p.setBrush(QColor(0xC0, 0xCC, 0xDC));
    p.drawPath(fold);
}

void AddFile(QPainter& p)
{
    Page(p);
    // A film frame on the page: it is a video file.
    p.setPen(Qt::NoPen);
    // The pen was switched off just before, so the blue frame is filled without an outline.
    p.setBrush(QColor(0x3A, 0x6C, 0xC8));
    p.drawRoundedRect(QRectF(6.5, 9, 7.5, 5.5), 0.8, 0.8);
    Badge(p, kGreenLight, kGreenDark, false);
}

void Clear(QPainter& p)
{
    // A list whose rows go away.
    p.setPen(QPen(QColor(0x5A, 0x64, 0x74), 1));
    p.setBrush(Vertical(3, 20, Qt::white, QColor(0xE2, 0xE8, 0xF2)));
    p.drawRoundedRect(QRectF(2.5, 3.5, 15, 16), 1.5, 1.5);
    p.setPen(QPen(QColor(0x7A, 0x8A, 0xA4), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The four rows sit at y = 7, 10.3, 13.6 and 16.9, all inside the list box, which runs from
    // 3.5 to 19.5.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(5.5, 7 + i * 3.3), QPointF(14.5, 7 + i * 3.3));
    // A red badge with a cross, against the green plus of the adding tools.
    Badge(p, QColor(0xF8, 0x6A, 0x5A), QColor(0xC0, 0x20, 0x20), true);
}

void Edit(QPainter& p)
{
    // save and restore enclose the translate and rotate, so the turn does not affect the later
    // drawing calls made with this painter.
    p.save();
    p.translate(12, 12);
    // After the turn, the pencil is drawn along its own vertical axis: eraser from -11 to -7.6,
    // body from -8 to 5, tip down to 10.5.
    p.rotate(45);
    p.setPen(QPen(QColor(0x5A, 0x48, 0x20), 0.9));
    QLinearGradient body(-3, 0, 3, 0);
    body.setColorAt(0, QColor(0xFF, 0xE0, 0x6A));
    body.setColorAt(1, QColor(0xE8, 0xA8, 0x18));
    p.setBrush(body);
    p.drawRect(QRectF(-3, -8, 6, 13));
    p.setBrush(QColor(0xF0, 0x9A, 0xA8));
    p.drawRoundedRect(QRectF(-3, -11, 6, 3.4), 1, 1);
    QPainterPath tip;
    tip.moveTo(-3, 5);
    tip.lineTo(3, 5);
    tip.lineTo(0, 10.5);
    tip.closeSubpath();
    p.setBrush(QColor(0xF4, 0xDC, 0xB8));
    p.drawPath(tip);
    QPainterPath lead;
    // At y = 8.7 the tip triangle is 3 × (10.5 − 8.7) / 5.5 ≈ 0.98 units wide on each side, so the
    // lead's corners at ±1 lie on the tip's edges.
    lead.moveTo(-1, 8.7);
    lead.lineTo(1, 8.7);
    lead.lineTo(0, 10.5);
    lead.closeSubpath();
    p.fillPath(lead, QColor(0x30, 0x30, 0x34));
    p.restore();
}

// Start the conversion: a green round button with an arrow to the right.
void Start(QPainter& p)
{
    p.setPen(QPen(QColor(0x1E, 0x6A, 0x1E), 1));
    p.setBrush(Vertical(1, 23, kGreenLight, kGreenDark));
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    QPainterPath arrow;
    // The shaft spans x 6 to 12 between y 10 and 14, and the head spans x 12 to 18.5 between y 6.5
    // and 17.5, so the arrow is symmetric about y = 12.
    arrow.moveTo(6, 10);
    arrow.lineTo(12, 10);
    arrow.lineTo(12, 6.5);
    arrow.lineTo(18.5, 12);
    arrow.lineTo(12, 17.5);
    arrow.lineTo(12, 14);
    arrow.lineTo(6, 14);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(arrow, Qt::white);
}

void Stop(QPainter& p)
{
    p.setPen(QPen(QColor(0x8A, 0x14, 0x14), 1));
    p.setBrush(Vertical(3, 21, QColor(0xF8, 0x72, 0x62), QColor(0xC8, 0x22, 0x22)));
    // A 16-unit square from 4 to 20, centred in the design square.
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
}

void Exit(QPainter& p)
{
    // An open door with an arrow leaving through it.
    p.setPen(QPen(QColor(0x5A, 0x48, 0x30), 1));
    p.setBrush(Vertical(2, 22, QColor(0xE8, 0xD8, 0xC0), QColor(0xC8, 0xB0, 0x8C)));
    p.drawRect(QRectF(3.5, 2.5, 11, 19));
    QPainterPath door;
    // The door's free edge at x = 10 runs from 4.5 down to 23, past the frame's bottom at 21.5, so
    // the door looks swung outward.
    door.moveTo(3.5, 2.5);
    door.lineTo(10, 4.5);
    door.lineTo(10, 23);
    door.lineTo(3.5, 21.5);
    door.closeSubpath();
    p.setBrush(Vertical(2, 22, QColor(0xB8, 0x7A, 0x40), QColor(0x8A, 0x52, 0x24)));
    p.drawPath(door);
    QPainterPath arrow;
    // The arrow starts at x = 12, inside the frame, and ends at 22.5, crossing the frame's right
    // edge at 14.5.
    arrow.moveTo(12, 10.5);
    arrow.lineTo(17, 10.5);
    arrow.lineTo(17, 7.5);
    arrow.lineTo(22.5, 12);
    arrow.lineTo(17, 16.5);
    arrow.lineTo(17, 13.5);
    arrow.lineTo(12, 13.5);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x14, 0x14), 0.8));
    p.setBrush(Vertical(7, 17, QColor(0xF8, 0x72, 0x62), QColor(0xC8, 0x22, 0x22)));
    p.drawPath(arrow);
}

void Play(QPainter& p)
{
    QPainterPath triangle;
    // The triangle spans x 6 to 20.5 with its point at y = 12. The round join softens its corners.
    triangle.moveTo(6, 3.5);
    triangle.lineTo(20.5, 12);
    triangle.lineTo(6, 20.5);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x14, 0x4A, 0xA0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(3, 21, QColor(0x7C, 0xC0, 0xFF), QColor(0x24, 0x6C, 0xD8)));
    p.drawPath(triangle);
}

void Pause(QPainter& p)
{
    p.setPen(QPen(QColor(0x14, 0x4A, 0xA0), 1));
    p.setBrush(Vertical(3, 21, QColor(0x7C, 0xC0, 0xFF), QColor(0x24, 0x6C, 0xD8)));
    // Two bars, 5 to 10 and 14 to 19, with a 4-unit gap centred on x = 12.
    p.drawRoundedRect(QRectF(5, 4, 5, 16), 1.2, 1.2);
    p.drawRoundedRect(QRectF(14, 4, 5, 16), 1.2, 1.2);
}

void Snapshot(QPainter& p)
{
    p.setPen(QPen(QColor(0x24, 0x28, 0x30), 1));
    p.setBrush(Vertical(5, 20, QColor(0x6A, 0x72, 0x80), QColor(0x2A, 0x30, 0x3A)));
    // The body and the raised top share one brush. The lens is a light ring of radius 4.6 around a
    // blue glass of radius 3.1, and the yellow dot is the flash.
    p.drawRoundedRect(QRectF(2, 7, 20, 13), 2, 2);
    p.drawRoundedRect(QRectF(7.5, 4, 9, 4), 1, 1);
    p.setBrush(QColor(0xE8, 0xEC, 0xF2));
    p.drawEllipse(QPointF(12, 13.5), 4.6, 4.6);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(9, 18, QColor(0x6C, 0xB8, 0xFF), QColor(0x18, 0x3C, 0x90)));
    p.drawEllipse(QPointF(12, 13.5), 3.1, 3.1);
    p.setBrush(QColor(0xFF, 0xD8, 0x4A));
    p.drawEllipse(QPointF(18.6, 9.4), 1, 1);
}

void OpenFolder(QPainter& p)
{
    QPainterPath back;
    back.moveTo(2, 5);
    back.lineTo(8.5, 5);
    back.lineTo(10.5, 7);
    back.lineTo(19.5, 7);
    back.lineTo(19.5, 19.5);
    back.lineTo(2, 19.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(0x9A, 0x6A, 0x10), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x40));
    p.drawPath(back);
    // A white sheet drawn between the back and the front flap, so it shows above the flap's
    // slanted top edge.
    p.fillRect(QRectF(4, 9, 14, 8), Qt::white);
    QPainterPath front;
    front.moveTo(5, 11);
    front.lineTo(22.5, 11);
    front.lineTo(19.5, 19.5);
    front.lineTo(2, 19.5);
    front.closeSubpath();
    // The flap's top runs from x 5 to 22.5 and its bottom from 2 to 19.5, which gives it the
    // forward tilt of an open folder.
    p.setBrush(Vertical(11, 20, QColor(0xFF, 0xE0, 0x80), QColor(0xF0, 0xB0, 0x30)));
    p.drawPath(front);
}

// One table row: Role is the lookup key, ThemeName is the desktop's icon name, and Paint draws in
// design units.
struct TTool {
    const char* Role;
    const char* ThemeName;
    void (*Paint)(QPainter&);
};

// Roles must differ, because Find returns the first row whose role matches.
constexpr TTool kTools[] = {
    {"add-dvd", "media-optical", AddDvd},
    {"add-file", "list-add", AddFile},
    {"clear", "edit-clear", Clear},
    {"edit", "document-properties", Edit},
    {"start", "system-run", Start},
    {"stop", "media-playback-stop", Stop},
    {"exit", "application-exit", Exit},
    {"play", "media-playback-start", Play},
    {"pause", "media-playback-pause", Pause},
    {"snapshot", "camera-photo", Snapshot},
    {"open-folder", "folder-open", OpenFolder},
};

const TTool* Find(const QString& role)
{
    // A linear, exact and case-sensitive comparison with each row's role.
    for (const TTool& tool : kTools)
        if (role == QLatin1String(tool.Role))
            return &tool;
    return nullptr;
}

} // namespace

QIcon DrawnToolIcon(const QString& role)
{
    const TTool* tool = Find(role);
    if (!tool)
        return QIcon();
    // The painting function is given with kDesign and five pixel sizes from 16 to 48.
    return PaintedIcon(tool->Paint, kDesign, {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}});
}

QString ToolIconThemeName(const QString& role)
{
    const TTool* tool = Find(role);
    return tool ? QString::fromLatin1(tool->ThemeName) : QString();
}

} // namespace vek
