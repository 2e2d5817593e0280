#include "platform/ConvertError.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace vek {

std::int64_t StrToInt64(const std::string& text)
{
    auto fail = [&]() -> EConvertError { return EConvertError("'" + text + "' is not a valid integer value"); };
    if (text.empty() || text.find('\0') != std::string::npos) {
        throw fail();
    }
    std::string t = text;
    bool negative = false;
    size_t pos = 0;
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
        throw EConvertError("'" + text + "' is not a valid integer value");
    }
    return static_cast<int>(v);
}

double StrToFloat(const std::string& text)
{
    auto fail = [&]() -> EConvertError {
        return EConvertError("'" + text + "' is not a valid floating point value");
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
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) {
        throw fail();
    }
    return v;
}

} // namespace vek
