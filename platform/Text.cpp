#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include <locale.h>

#include "platform/ConvertError.h"

namespace vek {

namespace {

template <typename IsBlank> std::string TrimIf(std::string_view text, IsBlank isBlank)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && isBlank(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string TrimBlanks(std::string_view text)
{
    return TrimIf(text, [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::string TrimWhitespace(std::string_view text)
{
    return TrimIf(text, [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    });
}

std::string TrimControls(std::string_view text)
{
    return TrimIf(text, [](unsigned char c) { return c <= ' '; });
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), LowerChar);
    return text;
}

bool SameText(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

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
    auto fail = [&]() { return NotAFloat(text); };
    // Blanks around the number are tolerated, as the platform's conversion did.
    const std::string t = TrimBlanks(text);
    if (t.empty() || text.find('\0') != std::string::npos) {
        throw fail();
    }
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

bool IsInteger(const std::string& text)
{
    try {
        StrToInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool IsNumber(const std::string& text)
{
    try {
        StrToFloat(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

int StrToIntDef(const std::string& text, int fallback)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

double StrToFloatDef(const std::string& text, double fallback)
{
    try {
        return StrToFloat(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

} // namespace vek
