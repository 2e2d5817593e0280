/*
 * Table-driven tests of the text helpers. They cover three trim functions that differ only in
 * which ASCII bytes they strip, ASCII-only case folding and comparison, integer and number checks
 * with their ranges, conversions with defaults, and the messages EConvertError carries.
 */
#include "platform/ConvertError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace vek {
namespace {

struct TTrimCase {
    std::string text;
    std::string blanks;     // TrimBlanks: space and tab
    std::string whitespace; // TrimWhitespace: C white space
    std::string controls;   // TrimControls: everything up to ' '
};

TEST(TextTest, TrimVariantsTable)
{
    // A NUL byte has to be built as a string of length one, because a literal would end at it.
    const std::string nul(1, '\0');
    // "\x01" "a\x1f" is split into two literals so the hex escape does not swallow the 'a', which
    // is a hex digit. DEL (0x7f) is above ' ', so even TrimControls keeps it.
    const TTrimCase cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {" \t \t", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"  a b  ", "a b", "a b", "a b"},
        {"\ta\t", "a", "a", "a"},
        {"\r\na\r\n", "\r\na\r\n", "a", "a"},
        {"\v\fa\v\f", "\v\fa\v\f", "a", "a"},
        {"\x01" "a\x1f", "\x01" "a\x1f", "\x01" "a\x1f", "a"},
        {nul + "a" + nul, nul + "a" + nul, nul + "a" + nul, "a"},
        {" \x01 ", "\x01", "\x01", ""},
        {"\x7f" "a\x7f", "\x7f" "a\x7f", "\x7f" "a\x7f", "\x7f" "a\x7f"},
        // Bytes above 127 (UTF-8) are never blanks.
        {" \xc3\xa9 ", "\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
        {"\xa0" "a\xa0", "\xa0" "a\xa0", "\xa0" "a\xa0", "\xa0" "a\xa0"},
    };
    for (const TTrimCase& c : cases) {
        // PrintToString shows invisible bytes escaped in the failure trace.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TrimBlanks(c.text), c.blanks);
        EXPECT_EQ(TrimWhitespace(c.text), c.whitespace);
        EXPECT_EQ(TrimControls(c.text), c.controls);
    }
}

TEST(TextTest, CaseTable)
{
    struct TCase {
        std::string text;
        std::string lower;
    };
    // Only A to Z change, so the UTF-8 bytes of É stay as they are.
    const TCase cases[] = {
        {"", ""},
        {"ABC xyz", "abc xyz"},
        {"LibX264-HQ", "libx264-hq"},
        {"@[`{", "@[`{"}, // the neighbours of the letter ranges stay
        {"\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LowerCase(c.text), c.lower) << c.text;
    }

    struct TSameCase {
        std::string a;
        std::string b;
        bool same;
    };
    // '@' and '`', like '[' and '{', differ by 0x20 just as 'A' and 'a' do, but they are not
    // letters and must not compare equal.
    const TSameCase same[] = {
        {"", "", true},         {"abc", "ABC", true},   {"MiXeD", "mIxEd", true},
        {"abc", "abcd", false}, {"abcd", "abc", false}, {"", "a", false},
        {"a b", "a  b", false}, {"@", "`", false},       {"[", "{", false},
    };
    for (const TSameCase& c : same) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Each pair is also checked in swapped order, so SameText must be symmetric.
        EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

struct TNumberCase {
    std::string text;
    std::optional<std::int64_t> int64; // nullopt: StrToInt64 fails
    bool integer;                       // IsInteger (the int range)
    bool number;                        // IsNumber
};

TEST(TextTest, NumberChecksTable)
{
    // StrToInt64 accepts a leading blank but not a trailing one, and it accepts "$ff" and "0x10"
    // as hex, which IsNumber rejects. IsNumber allows a trailing blank and a leading tab but not a
    // leading newline. IsInteger stops at the int range, so 2147483648 converts to int64 yet fails
    // IsInteger. 1e999 overflows a double and is no number.
    const TNumberCase cases[] = {
        {"", std::nullopt, false, false},
        {"   ", std::nullopt, false, false},
        {"\t", std::nullopt, false, false},
        {"0", 0, true, true},
        {"+5", 5, true, true},
        {"-5", -5, true, true},
        {"--5", std::nullopt, false, false}, // every character allowed, still no number
        {"+", std::nullopt, false, false},
        {"-", std::nullopt, false, false},
        {" 7", 7, true, true},
        {"7 ", std::nullopt, false, true},
        {"\t7", std::nullopt, false, true},
        {"\n7", std::nullopt, false, false},
        {"$ff", 255, true, false},
        {"0x10", 16, true, false},
        {"1.5", std::nullopt, false, true},
        {"1e3", std::nullopt, false, true},
        {"1,5", std::nullopt, false, false},
        {"2147483647", INT_MAX, true, true},
        {"2147483648", 2147483648LL, false, true},
        {"-2147483648", INT_MIN, true, true},
        {"-2147483649", -2147483649LL, false, true},
        {"9223372036854775807", INT64_MAX, false, true},
        {"9223372036854775808", std::nullopt, false, true},
        {"-9223372036854775808", INT64_MIN, false, true},
        {"-9223372036854775809", std::nullopt, false, true},
        {"1e999", std::nullopt, false, false},
        {std::string("1\0", 2), std::nullopt, false, false},
    };
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        if (c.int64) {
            EXPECT_EQ(StrToInt64(c.text), *c.int64);
        } else {
            EXPECT_THROW(StrToInt64(c.text), EConvertError);
        }
        EXPECT_EQ(IsInteger(c.text), c.integer);
        EXPECT_EQ(IsNumber(c.text), c.number);
    }
}

TEST(TextTest, DefaultsOnlyForBadText)
{
    struct TCase {
        std::string text;
        int integer;
        double number;
    };
    // StrToIntDef returns the default for "2.5", " 4 " and 99999999999, which is outside int,
    // while StrToFloatDef accepts all three. The "0" case shows that a zero result is not mistaken
    // for failure.
    const TCase cases[] = {
        {"12", 12, 12.0},     {"-3", -3, -3.0},  {"", -1, -1.0},        {"x", -1, -1.0},
        {"2.5", -1, 2.5},     {" 4 ", -1, 4.0},  {"99999999999", -1, 99999999999.0},
        {"0", 0, 0.0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StrToIntDef(c.text, -1), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -1.0), c.number) << c.text;
    }
}

TEST(TextTest, ErrorsCarryThePlatformTexts)
{
    try {
        StrToInt("12x");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        // The message quotes the rejected text in single quotes and names the expected kind of
        // value.
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    try {
        StrToFloat("1.2.3x");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.2.3x' is not a valid floating point value");
    }
}

} // namespace
} // namespace vek
