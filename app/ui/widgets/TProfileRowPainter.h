#pragma once
// How one row of the profile drop-down's list looks: the fixed colours of the list, the
// expand glyphs and the layout of header and profile rows.
#include <QColor>
#include <QFont>
#include <QRect>

#include "app/core/catalogue/ProfileCatalogue.h"

class QPainter;

namespace vek {

namespace ProfileRowColour {
// These stay the same under every theme.
inline const QColor Background{246, 247, 248};
inline const QColor CurrentFill{185, 204, 236};
inline const QColor CurrentFrame{122, 160, 218};
inline const QColor HeaderText{0, 0, 0};
inline const QColor ProfileText{0, 0, 128};
} // namespace ProfileRowColour

// Row geometry, from the row's left edge.
namespace ProfileRowLayout {
constexpr int Indent = 3;           // everything below is measured from here
constexpr int GlyphX = 1;           // the 16 x 16 expand glyph
constexpr int GlyphSize = 16;
constexpr int IconX = 20;           // the 20 x 20 category icon
constexpr int IconSize = 20;
constexpr int HeaderTextX = 45;
constexpr int ProfileTextX = 25;
constexpr int TextY = 2;
constexpr int CurrentMargin = 2;    // the current row's fill stays this far inside the row
} // namespace ProfileRowLayout

// The expand glyph: a small box with a plus while the category is collapsed, a minus while
// it is open. Drawn into the 16 x 16 square at topLeft.
void PaintExpandGlyph(QPainter& painter, const QPoint& topLeft, bool expanded);

// Paints `row` into `rect` (one row, RowHeight high). `font` is the list's font; headers
// use its bold form. The category icon comes from the catalogue of `edition`.
void PaintProfileRow(QPainter& painter, const QRect& rect, const TProfileListRow& row, bool current,
                     const QFont& font, TEdition edition);

} // namespace vek
