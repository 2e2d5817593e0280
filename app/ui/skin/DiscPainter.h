#pragma once
// The optical disc that the cover, the program icon and the disc categories share: a
// silvery face with a rainbow sheen, a clear hub ring and a see-through centre hole.
#include <QColor>
#include <QPainter>
#include <QPointF>

namespace vek {

struct TDiscLook {
    QColor Face = QColor(0xD8, 0xDE, 0xE8);    // the disc's base shade
    QColor Rim = QColor(0x5A, 0x66, 0x7A);     // outline
    qreal Sheen = 1.0;                         // 0 = plain face, 1 = full rainbow
    qreal HoleRatio = 0.15;                    // hole radius / disc radius
    bool Detail = true;                        // hub ring and highlights (off for tiny sizes)
};

// Paints the disc; the centre hole is left unpainted, so whatever is below shows through.
void PaintDisc(QPainter& painter, const QPointF& centre, qreal radius, const TDiscLook& look = {});

} // namespace vek
