#pragma once
// The tool bar's glyphs drawn by the program, for desktops whose icon theme lacks them.
#include <QIcon>
#include <QString>

namespace vek {

// The drawn glyph for `role`; a null icon for an unknown role.
QIcon DrawnToolIcon(const QString& role);
// The freedesktop icon name that stands for `role` in the desktop's theme.
QString ToolIconThemeName(const QString& role);

} // namespace vek
