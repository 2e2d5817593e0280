#pragma once
// How the parameter lists draw their items: the current item filled with a light blue
// inside a two-pixel margin and framed, the others white, the text three pixels in on one
// line, cut with an ellipsis. The colours stay the same under every theme.
#include <QColor>
#include <QStyledItemDelegate>

namespace vek {

namespace ParamListColour {
inline const QColor Item{255, 255, 255};
inline const QColor CurrentFill{185, 204, 236};
inline const QColor CurrentFrame{122, 160, 218};
inline const QColor Text{0, 0, 0};
} // namespace ParamListColour

class TParamListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vek
