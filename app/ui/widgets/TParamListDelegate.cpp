/*
 * Paints parameter list items in fixed colours, ignoring the palette. paint and sizeHint share
 * Margin and TextIndent, so an item's hinted width holds its whole text.
 */
#include "app/ui/widgets/TParamListDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vek {

namespace {
constexpr int Margin = 2;
constexpr int TextIndent = 3;
} // namespace

void TParamListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect r = option.rect;
    // Every item first gets the white item fill, whatever the palette says.
    painter->fillRect(r, ParamListColour::Item);
    if (option.state & QStyle::State_Selected) {
        const QRect inner = r.adjusted(Margin, Margin, -Margin, -Margin);
        painter->fillRect(inner, ParamListColour::CurrentFill);
        painter->setPen(ParamListColour::CurrentFrame);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen drawing a rectangle covers one pixel past its right and bottom edges;
        // the −1 keeps the frame on the filled rectangle's own border.
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
    }
    painter->setFont(option.font);
    painter->setPen(ParamListColour::Text);
    const QRect textRect = r.adjusted(TextIndent, 0, -TextIndent, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize TParamListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The width is the text plus 2×3 + 2×2 = 10 pixels. The height is the font's height plus 6,
    // and never below 18: a 13-pixel font gives 19.
    return {option.fontMetrics.horizontalAdvance(text) + 2 * TextIndent + 2 * Margin,
            std::max(18, option.fontMetrics.height() + 2 * Margin + 2)};
}

} // namespace vek
