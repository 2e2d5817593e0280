#include "platform/ConvertError.h"

namespace vek {

namespace {
// what() is a C string: a NUL inside the text would cut the message short.
std::string MessageText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return out;
}
} // namespace

EConvertError NotAnInteger(const std::string& text)
{
    return EConvertError("'" + MessageText(text) + "' is not a valid integer value");
}

EConvertError NotAFloat(const std::string& text)
{
    return EConvertError("'" + MessageText(text) + "' is not a valid floating point value");
}

} // namespace vek
