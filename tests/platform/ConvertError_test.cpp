/*
 * Tests StrToInt, StrToInt64 and StrToFloat, which throw EConvertError when the whole text is not
 * a valid number. The message quotes the input and shows NUL characters as \0. The integer tables
 * accept optional leading blanks, a sign, decimal digits and "$" or "0x" hex, but no trailing text
 * and no out-of-range values. Floats may have blanks on both sides and an exponent, reject inf,
 * nan, hex and commas, and are read the same whatever LC_NUMERIC is set to.
 */
#include "platform/ConvertError.h"
#include "platform/Text.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace vek {
namespace {

// The text as the message shows it: NUL characters as \0.
std::string Shown(const std::string& text)
{
    // Each NUL becomes the two characters backslash and 0, as the exception message prints it.
    std::string out;
    for (char c : text) {
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return out;
}

struct TIntCase {
    std::string text;
    // Both tables are driven by expected: with a value the conversion must equal it, without one
    // it must throw.
    std::optional<int> expected; // nullopt: must fail
};

TEST(ConvertErrorTest, StrToIntTable)
{
    // The sign may come before "$", so "-$10" is -16. Leading blanks are allowed but a trailing
    // one is not, so " 1" is 1 while "1 " fails. "2147483648" is one past INT_MAX and must fail
    // rather than wrap.
    const TIntCase cases[] = {
        {"12", 12},           {"-16", -16},        {"+7", 7},        {"0", 0},          {"$1F", 31},
        {"$1f", 31},          {"0x1F", 31},        {"0X10", 16},     {"-$10", -16},     {" 1", 1},
        {"  -3", -3},         {"007", 7},          {"2147483647", INT_MAX},             {"-2147483648", INT_MIN},
        {"", std::nullopt},   {"abc", std::nullopt}, {"1.5", std::nullopt}, {"1 ", std::nullopt},
        {" ", std::nullopt},  {"-", std::nullopt}, {"+", std::nullopt},   {"$", std::nullopt},
        {"0x", std::nullopt}, {"12a", std::nullopt}, {"1e3", std::nullopt}, {"--1", std::nullopt},
        {"+-1", std::nullopt}, {"- 1", std::nullopt}, {"$G", std::nullopt}, {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"99999999999999999999999", std::nullopt},
        {std::string("1\0" "2", 3), std::nullopt},
    };
    for (const TIntCase& c : cases) {
        if (c.expected) {
            EXPECT_EQ(StrToInt(c.text), *c.expected) << "'" << c.text << "'";
        } else {
            // Only EConvertError is caught; any other exception escapes and fails the test as an
            // error.
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "'" << c.text << "' was accepted";
            } catch (const EConvertError& e) {
                // The whole message is compared, not only the exception type.
                EXPECT_EQ(std::string(e.what()), "'" + Shown(c.text) + "' is not a valid integer value");
            }
        }
    }
}

TEST(ConvertErrorTest, StrToInt64Limits)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
    // One past either limit is refused, and "$8000000000000000" is taken as a positive number too
    // large for the type, not wrapped to INT64_MIN.
    for (const char* bad : {"9223372036854775808", "-9223372036854775809", "$8000000000000000"}) {
        try {
            StrToInt64(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

struct TFloatCase {
    std::string text;
    std::optional<double> expected;
};

TEST(ConvertErrorTest, StrToFloatTable)
{
    // Unlike integers, floats allow a trailing blank (" 2.25 "). "1e-400" underflows to 0 and is
    // accepted, while "1e400" overflows and is refused.
    const TFloatCase cases[] = {
        {"1.5", 1.5},          {"12", 12.0},        {"-16", -16.0},       {" 2.25 ", 2.25},    {"+0.5", 0.5},
        {".5", 0.5},           {"5.", 5.0},         {"1e3", 1000.0},      {"-2.5E-2", -0.025}, {"1e-400", 0.0},
        {"", std::nullopt},    {"abc", std::nullopt}, {"1,5", std::nullopt}, {"1e400", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1.5.2", std::nullopt}, {"0x10", std::nullopt},
        {" ", std::nullopt},   {".", std::nullopt}, {"e5", std::nullopt},  {"1e", std::nullopt},
        {"$1F", std::nullopt}, {"1 5", std::nullopt}, {std::string("1\0" "5", 3), std::nullopt},
    };
    for (const TFloatCase& c : cases) {
        if (c.expected) {
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), *c.expected) << "'" << c.text << "'";
        } else {
            try {
                StrToFloat(c.text);
                ADD_FAILURE() << "'" << c.text << "' was accepted";
            } catch (const EConvertError& e) {
                EXPECT_EQ(std::string(e.what()), "'" + Shown(c.text) + "' is not a valid floating point value");
            }
        }
    }
}

// Puts LC_NUMERIC back to "C" however the test ends.
struct TNumericLocaleReset {
    // Runs even when GTEST_SKIP or a failed ASSERT returns early from the test.
    ~TNumericLocaleReset() { std::setlocale(LC_NUMERIC, "C"); }
};

// The window toolkit sets the user's locale; one with a decimal comma must not change how
// option values are read.
TEST(ConvertErrorTest, StrToFloatIgnoresTheLocalesDecimalComma)
{
    // A locale that only defines a decimal comma; localedef warns about the rest.
    test::TTempFolder locales;
    // A locale definition that only sets the decimal point to a comma; localedef -c builds it
    // despite the warnings about the parts left out.
    test::WriteBytes(locales.File("comma.def"),
                     "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    const std::string build = "localedef -c -i '" + locales.File("comma.def") + "' -f UTF-8 '" +
                              locales.File("xx_XX.UTF-8") + "' >/dev/null 2>&1";
    // The exit code is ignored; a failed build shows up instead as setlocale returning null below.
    [[maybe_unused]] const int ignored = std::system(build.c_str());
    ::setenv("LOCPATH", locales.Path().c_str(), 1);
    // Declared before setlocale, so LC_NUMERIC goes back to "C" on every way out, the skip
    // included.
    TNumericLocaleReset reset;
    const char* set = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8");
    ::unsetenv("LOCPATH");
    if (!set) {
        GTEST_SKIP() << "localedef cannot build a test locale here";
    }
    ASSERT_DOUBLE_EQ(std::strtod("1,5", nullptr), 1.5); // the locale really is in force
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    // The comma is refused even though strtod under this locale accepts it.
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

} // namespace
} // namespace vek
