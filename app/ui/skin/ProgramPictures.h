#pragma once
// Pictures drawn for this program: the cover, the program icon, the profile categories'
// icons and the tool bar's fallback glyphs.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "app/core/GlobalObject.h"

namespace vek {

// The cover window's picture at `size` logical pixels.
QPixmap CoverPicture(const QSize& size);
// The program's icon (window icon, About box, desktop entry).
QIcon ProgramIcon();
// The 20 x 20 icon of profile category `category` (0-based, in catalogue order).
QIcon CategoryIcon(int category);
// The same for the catalogue of `edition`; a number outside it gets a plain film icon.
QIcon CategoryIcon(int category, TEdition edition);
// A tool-bar glyph for `role` ("add-dvd", "add-file", "clear", "edit", "start", "stop",
// "exit", "play", "pause", "snapshot", "open-folder"), taken from the desktop's icon theme
// when it has one and drawn here otherwise. An unknown role gives a null icon.
QIcon ToolIcon(const QString& role);

} // namespace vek
