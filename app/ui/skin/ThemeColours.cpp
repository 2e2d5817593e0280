/*
 * Turns seven hand-picked five-colour sets into full theme colour sets. Derive builds every other
 * shade by mixing the chosen colours with white and with each other through MixColour.
 * ThemeColours derives all seven once, on first use, and returns references into that table.
 */
#include "app/ui/skin/ThemeColours.h"

#include <array>

namespace vek {

namespace {

// Packed 0xRRGGBB values in the order of the chosen fields of TThemeColours.
struct TChosen {
    QRgb Accent, Window, Tint, Text, Stripe;
};

// Menu order: Default, Gray, Orange, Purple, Red, Green, Light blue. The accents are dark
// enough for white text on them and for accent text on the window (4.5:1 both ways).
constexpr std::array<TChosen, 7> kChosen = {{
    {0x3A64A8, 0xEFF1F5, 0xDCE3F2, 0x1B1F27, 0xE2E6F6},
    {0x555B63, 0xF0F0F0, 0xE0E1E3, 0x1E1E1E, 0xECECEC},
    {0xB34D00, 0xFAF6F0, 0xF7E0C2, 0x2A1E14, 0xF8F2E0},
    {0x7B3B8F, 0xF7F3F7, 0xEBDDEE, 0x261B29, 0xF6E6F1},
    {0xB02A24, 0xFAF4F4, 0xF3D9D7, 0x2A1A1A, 0xF7E1E1},
    {0x2E7632, 0xF3F8F2, 0xD9EBD6, 0x1A261B, 0xE2F7E1},
    {0x1A6C9E, 0xF1F7FA, 0xD5E9F3, 0x17232B, 0xE1F0F7},
}};

TThemeColours Derive(const TChosen& c)
{
    TThemeColours t;
    t.Accent = QColor::fromRgb(c.Accent);
    t.Window = QColor::fromRgb(c.Window);
    t.Tint = QColor::fromRgb(c.Tint);
    t.Text = QColor::fromRgb(c.Text);
    t.Stripe = QColor::fromRgb(c.Stripe);
    const QColor white(Qt::white);
    t.Base = white;
    t.AccentText = white;
    // darker(115) divides the accent's brightness by 1.15.
    t.AccentDark = t.Accent.darker(115);
    t.Border = MixColour(t.Window, t.Accent, 0.38);
    t.BorderLight = MixColour(t.Window, t.Accent, 0.18);
    t.ButtonTop = MixColour(white, t.Tint, 0.30);
    t.ButtonBottom = t.Tint;
    t.Button = MixColour(t.ButtonTop, t.ButtonBottom, 0.5);
    t.Hover = MixColour(t.Tint, t.Accent, 0.14);
    t.Pressed = MixColour(t.Tint, t.Accent, 0.26);
    t.BarTop = MixColour(white, t.Window, 0.5);
    t.BarBottom = MixColour(t.Window, t.Tint, 0.8);
    t.HeaderTop = MixColour(white, t.Tint, 0.35);
    t.HeaderBottom = t.Tint;
    t.Chunk = MixColour(t.Accent, white, 0.55);
    t.Groove = MixColour(t.Window, t.Accent, 0.22);
    t.ScrollHandle = MixColour(t.Window, t.Accent, 0.32);
    t.ScrollHandleHover = MixColour(t.Window, t.Accent, 0.55);
    t.Disabled = MixColour(t.Text, t.Window, 0.47);
    return t;
}

} // namespace

QColor MixColour(const QColor& a, const QColor& b, double t)
{
    // Each channel moves linearly and rounds half up: going from window 0xEF to accent 0x3A at t
    // 0.38 gives 239 - 68.78 + 0.5 = 170.72, kept as 170. Alpha is not mixed, so the result is
    // always opaque.
    auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

const TThemeColours& ThemeColours(int index)
{
    // The static is built once, on the first call, through C++'s thread-safe initialization, so
    // the returned references stay valid for the program's life.
    static const std::array<TThemeColours, kChosen.size()> themes = [] {
        std::array<TThemeColours, kChosen.size()> all;
        for (size_t i = 0; i < kChosen.size(); ++i)
            all[i] = Derive(kChosen[i]);
        return all;
    }();
    if (index < 0 || index >= static_cast<int>(themes.size()))
        index = 0;
    return themes[static_cast<size_t>(index)];
}

} // namespace vek
