#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vek {

// The number conversion error, with the platform's texts:
// "'%s' is not a valid integer value" and "'%s' is not a valid floating point value".
// A NUL character of the text shows as \0 in the message.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& what) : std::runtime_error(what) {}
};

// Whole text as a decimal (or $/0x hexadecimal) integer with an optional sign. Leading blanks
// are skipped; anything else, trailing blanks included, is an error.
std::int64_t StrToInt64(const std::string& text);
int StrToInt(const std::string& text);
// Whole text as a decimal floating point number with '.' as the decimal point (in any
// locale); blanks around it are allowed. A value too small to represent gives 0 or a
// denormal; one too large is an error.
double StrToFloat(const std::string& text);

} // namespace vek
