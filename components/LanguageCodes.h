#pragma once
// Language codes as users type them: ISO 639-1 ("fr") or ISO 639-2 ("fra", "fre").
#include <string>

namespace vek {

// The two-letter code (lower case) for a two- or three-letter code of the table, in any
// case; empty when the table has none.
std::string TwoLetterLanguage(const std::string& code);

} // namespace vek
