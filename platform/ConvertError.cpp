#include "platform/ConvertError.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include <locale.h>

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

EConvertError NotAnInteger(const std::string& text)
{
    return EConvertError("'" + MessageText(text) + "' is not a valid integer value");
}
} // namespace

std::int64_t StrToInt64(const std::string& text)
{
    auto fail = [&]() { return NotAnInteger(text); };
    if (text.empty() || text.find('\0') != std::string::npos) {
        throw fail();
    }
    const std::string& t = text;
    bool negative = false;
    // Leading blanks are skipped, trailing ones are not: the platform's Val did the same.
    size_t pos = t.find_first_not_of(' ');
    if (pos == std::string::npos) {
        throw fail();
    }
    if (t[pos] == '+' || t[pos] == '-') {
        negative = t[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (t.compare(pos, 1, "$") == 0) {
        base = 16;
        pos += 1;
    } else if (t.compare(pos, 2, "0x") == 0 || t.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    }
    if (pos >= t.size()) {
        throw fail();
    }
    for (size_t i = pos; i < t.size(); ++i) {
        const char c = t[i];
        const bool ok = base == 10 ? (c >= '0' && c <= '9') : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok) {
            throw fail();
        }
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(t.c_str() + pos, &end, base);
    if (errno == ERANGE || magnitude > static_cast<unsigned long long>(INT64_MAX) + (negative ? 1ULL : 0ULL)) {
        throw fail();
    }
    if (negative) {
        return magnitude == static_cast<unsigned long long>(INT64_MAX) + 1ULL ? INT64_MIN
                                                                             : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

int StrToInt(const std::string& text)
{
    const std::int64_t v = StrToInt64(text);
    if (v < INT_MIN || v > INT_MAX) {
        throw NotAnInteger(text);
    }
    return static_cast<int>(v);
}

double StrToFloat(const std::string& text)
{
    auto fail = [&]() -> EConvertError {
        return EConvertError("'" + MessageText(text) + "' is not a valid floating point value");
    };
    // Blanks around the number are tolerated, as the platform's conversion did.
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos || text.find('\0') != std::string::npos) {
        throw fail();
    }
    const std::string t = text.substr(b, e - b + 1);
    for (char c : t) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            throw fail();
        }
    }
    // Always '.' as the decimal point, whatever locale the window toolkit has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    errno = 0;
    const double v = cLocale ? strtod_l(t.c_str(), &end, cLocale) : std::strtod(t.c_str(), &end);
    // Too small to represent reads as (nearly) zero; too large is an error.
    const bool overflow = errno == ERANGE && std::fabs(v) > 1.0;
    if (end != t.c_str() + t.size() || overflow || !std::isfinite(v)) {
        throw fail();
    }
    return v;
}

} // namespace vek
