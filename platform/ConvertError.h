#pragma once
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

// The errors for a text that is no integer (no floating point number); the conversions
// themselves are in platform/Text.h.
EConvertError NotAnInteger(const std::string& text);
EConvertError NotAFloat(const std::string& text);

} // namespace vek
