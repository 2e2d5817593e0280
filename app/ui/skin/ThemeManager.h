#pragma once
// The seven themes of the Skin menu: a style sheet plus a palette each, applied to the whole
// application so that every window and dialog follows.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace vek {

class TThemeManager {
public:
    // "Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue", in menu order.
    static QStringList Names();
    static int Count() { return static_cast<int>(Names().size()); }
    // Applies theme `index` (0 = "Default") to the running application; an index out of
    // range applies "Default".
    static void Apply(int index);
    // The index of the theme applied last (0 before any).
    static int Current();

    // What Apply sets for theme `index` (out of range: "Default"). AlternateBase is the
    // theme's list stripe colour.
    static QPalette Palette(int index);
    static QString StyleSheet(int index);
    // The colour of the odd rows of the owner-drawn lists under theme `index`.
    static QColor ListStripe(int index);
};

} // namespace vek
