/*
 * Builds the application's style sheet for one colour set by filling in a fixed template. The
 * template names colours with $name$ markers, and ThemeStyleSheet swaps each marker for the
 * matching colour's hex value. The rules cover the menu bar and menus, the tool bar and tool
 * buttons, push buttons, group boxes, list headers, tabs, progress bars, sliders, scroll bars,
 * splitters and the status bar. Gradients run from a top colour to a bottom colour, and the status
 * bar reverses the bar gradient's stops.
 */
#include "app/ui/skin/ThemeStyleSheet.h"

#include <utility>

namespace vek {

namespace {

// $name$ marks a colour of the set.
constexpr const char* kTemplate = R"QSS(
QToolTip { color: $text$; background: $base$; border: 1px solid $border$; padding: 2px; }

QMenuBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $barTop$, stop:1 $barBottom$);
    border-bottom: 1px solid $borderLight$;
}
QMenuBar::item { background: transparent; color: $text$; padding: 4px 9px; border-radius: 3px; }
QMenuBar::item:selected { background: $hover$; }
QMenuBar::item:pressed { background: $accent$; color: $accentText$; }
QMenu { background: $base$; border: 1px solid $border$; padding: 3px 0px; }
QMenu::item { color: $text$; padding: 4px 22px 4px 26px; background: transparent; }
QMenu::item:selected { background: $accent$; color: $accentText$; }
QMenu::item:disabled { color: $disabled$; background: transparent; }
QMenu::separator { height: 1px; background: $borderLight$; margin: 3px 8px; }
QMenu::indicator { width: 14px; height: 14px; left: 6px; }

QToolBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $barTop$, stop:1 $barBottom$);
    border: none; border-bottom: 1px solid $borderLight$; spacing: 2px; padding: 2px 4px;
}
QToolBar::separator { background: $border$; width: 1px; margin: 4px 3px; }
QToolButton {
    color: $text$; background: transparent; border: 1px solid transparent;
    border-radius: 4px; padding: 3px 4px;
}
QToolButton:hover { background: $hover$; border-color: $border$; }
QToolButton:pressed, QToolButton:checked { background: $pressed$; border-color: $accent$; }
QToolButton:disabled { color: $disabled$; }
QToolButton[popupMode="1"] { padding-right: 16px; }
QToolButton::menu-button { border: none; width: 14px; }

QPushButton {
    color: $text$;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $buttonTop$, stop:1 $buttonBottom$);
    border: 1px solid $border$; border-radius: 4px; padding: 4px 14px; min-height: 16px;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $buttonTop$, stop:1 $hover$);
    border-color: $accent$;
}
QPushButton:pressed, QPushButton:checked { background: $pressed$; border-color: $accent$; }
QPushButton:default { border: 1px solid $accent$; }
QPushButton:disabled { color: $disabled$; background: $window$; border-color: $borderLight$; }

QGroupBox {
    border: 1px solid $border$; border-radius: 5px; margin-top: 9px; padding: 8px 4px 4px 4px;
}
QGroupBox::title {
    subcontrol-origin: margin; subcontrol-position: top left; left: 9px; padding: 0px 4px;
    color: $accentDark$; font-weight: bold;
}
QGroupBox::title:disabled { color: $disabled$; }

QHeaderView::section {
    color: $text$;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $headerTop$, stop:1 $headerBottom$);
    border: none; border-right: 1px solid $border$; border-bottom: 1px solid $border$;
    padding: 3px 6px;
}
QHeaderView::section:hover { background: $hover$; }
QHeaderView::section:pressed { background: $pressed$; }

QTabWidget::pane { border: 1px solid $border$; border-radius: 3px; top: -1px; }
QTabBar::tab {
    color: $text$;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $buttonTop$, stop:1 $buttonBottom$);
    border: 1px solid $border$; border-bottom: none;
    border-top-left-radius: 4px; border-top-right-radius: 4px;
    padding: 4px 12px; margin-right: 2px;
}
QTabBar::tab:selected { background: $window$; border-top: 2px solid $accent$; }
QTabBar::tab:!selected { margin-top: 2px; }
QTabBar::tab:!selected:hover { background: $hover$; }
QTabBar::tab:disabled { color: $disabled$; }

QProgressBar {
    color: $text$; background: $base$; border: 1px solid $border$; border-radius: 4px;
    text-align: center; min-height: 14px;
}
QProgressBar::chunk { background: $chunk$; border-radius: 3px; }

QSlider::groove:horizontal { height: 4px; background: $groove$; border-radius: 2px; }
QSlider::groove:vertical { width: 4px; background: $groove$; border-radius: 2px; }
QSlider::sub-page:horizontal { background: $accent$; border-radius: 2px; }
QSlider::add-page:vertical { background: $accent$; border-radius: 2px; }
QSlider::handle:horizontal, QSlider::handle:vertical {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $base$, stop:1 $tint$);
    border: 1px solid $accentDark$; border-radius: 7px; width: 12px; height: 12px;
}
QSlider::handle:horizontal { margin: -5px 0px; }
QSlider::handle:vertical { margin: 0px -5px; }
QSlider::handle:hover { background: $hover$; }
QSlider::sub-page:horizontal:disabled, QSlider::add-page:vertical:disabled { background: $disabled$; }
QSlider::handle:disabled { border-color: $disabled$; background: $window$; }

QScrollBar:vertical { background: $window$; width: 12px; margin: 0px; border: none; }
QScrollBar:horizontal { background: $window$; height: 12px; margin: 0px; border: none; }
QScrollBar::handle:vertical { background: $scrollHandle$; min-height: 24px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:horizontal { background: $scrollHandle$; min-width: 24px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:hover { background: $scrollHandleHover$; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QSplitter::handle { background: $window$; }
QSplitter::handle:hover { background: $hover$; }

QStatusBar {
    color: $text$;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 $barBottom$, stop:1 $barTop$);
    border-top: 1px solid $borderLight$;
}
QStatusBar::item { border: none; }
)QSS";

} // namespace

// `c` is read only during the call; the returned string holds its own text of each hex value, so
// it outlives `c`.
QString ThemeStyleSheet(const TThemeColours& c)
{
    // Maps each marker name to a field of `c`. Because the dollar signs are part of the searched
    // text, $accent$ never matches inside $accentText$ or $accentDark$, so the table's order does
    // not matter. A marker used in the template needs an entry here, or it stays in the sheet as
    // literal text.
    const std::pair<const char*, const QColor*> names[] = {
        {"accent", &c.Accent},
        {"window", &c.Window},
        {"tint", &c.Tint},
        {"text", &c.Text},
        {"base", &c.Base},
        {"accentText", &c.AccentText},
        {"accentDark", &c.AccentDark},
        {"border", &c.Border},
        {"borderLight", &c.BorderLight},
        {"buttonTop", &c.ButtonTop},
        {"buttonBottom", &c.ButtonBottom},
        {"hover", &c.Hover},
        {"pressed", &c.Pressed},
        {"barTop", &c.BarTop},
        {"barBottom", &c.BarBottom},
        {"headerTop", &c.HeaderTop},
        {"headerBottom", &c.HeaderBottom},
        {"chunk", &c.Chunk},
        {"groove", &c.Groove},
        {"scrollHandle", &c.ScrollHandle},
        {"scrollHandleHover", &c.ScrollHandleHover},
        {"disabled", &c.Disabled},
    };
    // The template is plain ASCII, so the Latin-1 conversion keeps it unchanged.
    QString sheet = QString::fromLatin1(kTemplate);
    // QString::replace rewrites every occurrence, so a colour used by many rules, such as border,
    // is filled in everywhere in one pass. Each colour becomes #rrggbb; HexRgb leaves out alpha,
    // so every colour in the sheet is opaque.
    for (const auto& [name, colour] : names)
        sheet.replace(QLatin1Char('$') + QLatin1String(name) + QLatin1Char('$'),
                      colour->name(QColor::HexRgb));
    // Nothing is cached: each call rebuilds the sheet, and ThemeManager calls this function on
    // every Apply and StyleSheet request.
    return sheet;
}

} // namespace vek
