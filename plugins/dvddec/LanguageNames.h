#pragma once
#include <cstdint>
#include <string>

namespace dvddec {

// A DVD language code holds two ASCII letters, the first in the high byte.
// "en"; empty when the code holds no letters.
std::string LanguageCodeText(std::uint16_t code);
// "English"; the two-letter code itself when unknown; "Unknown" when the code is empty.
std::string LanguageName(std::uint16_t code);

} // namespace dvddec
