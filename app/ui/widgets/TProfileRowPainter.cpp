/*
 * Paints one row of the profile list in order: background, current-row highlight, then for a
 * header the expand glyph and category icon, then the elided text. Headers use bold text placed
 * further right. PaintProfileRow calls PaintExpandGlyph, and both save and restore the painter, so
 * the caller's pen, brush and font come back unchanged.
 */
#include "app/ui/widgets/TProfileRowPainter.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>

#include "app/ui/skin/ProgramPictures.h"

namespace vek {

void PaintExpandGlyph(QPainter& painter, const QPoint& topLeft, bool expanded)
{
    painter.save();
    // Antialiasing is off so the one-pixel lines stay crisp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An 11 x 11 box in the middle of the 16 x 16 square, so the sign sits on whole pixels.
    const QRect box(topLeft.x() + 2, topLeft.y() + 2, 11, 11);
    // A vertical gradient from white at the box's top to pale blue at its bottom.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(214, 224, 240));
    painter.setPen(QColor(120, 140, 170));
    painter.setBrush(fill);
    painter.drawRect(box);
    painter.setPen(QPen(QColor(30, 50, 90), 1));
    // The sign's arms reach 3 pixels each side of this centre, 6 in from the box's top-left.
    const int cx = box.left() + 6;
    const int cy = box.top() + 6;
    painter.drawLine(cx - 3, cy, cx + 3, cy);
    // The vertical stroke is drawn only while collapsed, turning the minus into a plus.
    if (!expanded) {
        painter.drawLine(cx, cy - 3, cx, cy + 3);
    }
    painter.restore();
}

void PaintProfileRow(QPainter& painter, const QRect& rect, const TProfileListRow& row, bool current,
                     const QFont& font, TEdition edition)
{
    using namespace ProfileRowLayout;
    painter.save();
    painter.fillRect(rect, ProfileRowColour::Background);
    if (current) {
        // drawRect with a one-pixel pen covers one pixel beyond the rectangle, so the frame is
        // drawn one pixel smaller to stay inside the fill.
        const QRect inner = rect.adjusted(CurrentMargin, CurrentMargin, -CurrentMargin, -CurrentMargin);
        painter.fillRect(inner, ProfileRowColour::CurrentFill);
        painter.setPen(ProfileRowColour::CurrentFrame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }

    const int x = rect.left() + Indent;
    const int y = rect.top();
    QFont rowFont = font;
    int textX = x + ProfileTextX;
    QColor textColour = ProfileRowColour::ProfileText;
    if (row.Info.IsCategory) {
        rowFont.setBold(true);
        // Header text starts at Indent + 45 = 48 to leave room for the glyph and icon; profile
        // text starts at Indent + 25 = 28.
        textX = x + HeaderTextX;
        textColour = ProfileRowColour::HeaderText;
        // Centred vertically: a 20-pixel row and a 16-pixel glyph give y + 2.
        PaintExpandGlyph(painter, QPoint(x + GlyphX, y + (rect.height() - GlyphSize) / 2), !row.Info.Collapsed);
        const QIcon icon = CategoryIcon(row.Info.Code, edition);
        icon.paint(&painter, QRect(x + IconX, y + (rect.height() - IconSize) / 2, IconSize, IconSize));
    }
    painter.setFont(rowFont);
    painter.setPen(textColour);
    // The width ends 2 pixels short of the row's right edge and is clamped at 0 for very narrow
    // rows.
    const QRect textRect(textX, y + TextY, std::max(0, rect.right() - textX - 2), rect.height() - TextY);
    // Text too wide for that width is cut and ends with an ellipsis.
    const QString text = QFontMetrics(rowFont).elidedText(QString::fromStdString(row.Text), Qt::ElideRight,
                                                          textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace vek
