#pragma once
// The colour set of one theme: a few chosen colours per theme and the shades derived from
// them, shared by the theme's palette and its style sheet.
#include <QColor>

namespace vek {

struct TThemeColours {
    // Chosen per theme.
    QColor Accent;  // selection, group titles, slider fill, progress, default button frame
    QColor Window;  // window and dialog background: near neutral with a trace of the hue
    QColor Tint;    // header, button and bar shade
    QColor Text;    // text on every light background
    QColor Stripe;  // odd list rows (the lists' stated stripe colour for this theme)
    // Derived.
    QColor Base;          // text fields and lists
    QColor AccentText;    // text on Accent
    QColor AccentDark;    // accent text on light backgrounds (group titles, links)
    QColor Border;        // frames of buttons, fields, group boxes
    QColor BorderLight;   // quiet separators and disabled frames
    QColor ButtonTop;     // button gradient
    QColor ButtonBottom;
    QColor Button;        // the palette's button colour (middle of the gradient)
    QColor Hover;         // hovered buttons and menu-bar items
    QColor Pressed;       // pressed and checked buttons
    QColor BarTop;        // menu bar, tool bar and status bar gradient
    QColor BarBottom;
    QColor HeaderTop;     // list header sections
    QColor HeaderBottom;
    QColor Chunk;         // progress bar fill (light enough for the bar's text)
    QColor Groove;        // slider track and scroll bar trough
    QColor ScrollHandle;
    QColor ScrollHandleHover;
    QColor Disabled;      // disabled text
};

// The colours of theme `index` (0 "Default" ... 6 "Light blue"); out of range gives "Default".
const TThemeColours& ThemeColours(int index);

// `a` moved the fraction `t` (0..1) of the way towards `b`.
QColor MixColour(const QColor& a, const QColor& b, double t);

} // namespace vek
