#pragma once
// The application style sheet of a theme, filled in from its colour set.
#include <QString>

#include "app/ui/skin/ThemeColours.h"

namespace vek {

// Only frames, bars, buttons, headers, tabs, sliders, scroll bars and progress bars are
// styled here. Backgrounds and text colours of lists, fields, labels and combo boxes are
// left to the palette, so a colour that a window sets on such a control stays as it set it.
QString ThemeStyleSheet(const TThemeColours& colours);

} // namespace vek
