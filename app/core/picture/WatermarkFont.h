#pragma once
#include <cstdint>
#include <string>

namespace vek {

// Style bits of TWatermarkFont::Style.
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The font of a row's watermark text. Colour is 0x00BBGGRR, the order the settings file
// stores, so stored values keep their meaning.
struct TWatermarkFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    std::uint32_t Color = 0; // black
    std::uint8_t Style = 0;

    bool operator==(const TWatermarkFont&) const = default;
};

} // namespace vek
