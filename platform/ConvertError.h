#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vek {

// The number conversion error, with the platform's texts:
// "'%s' is not a valid integer value" and "'%s' is not a valid floating point value".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& what) : std::runtime_error(what) {}
};

// Whole text as a decimal (or $/0x hexadecimal) integer; surrounding blanks are not allowed.
std::int64_t StrToInt64(const std::string& text);
int StrToInt(const std::string& text);
// Whole text as a floating point number.
double StrToFloat(const std::string& text);

} // namespace vek
