#pragma once
// Small text and number helpers shared by every layer. Case folding is ASCII only: the
// program's text is UTF-8, whose bytes above 127 never change case one by one.
#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// The trims differ in what counts as a blank at either end.
// Spaces and tabs only (INI names and values).
std::string TrimBlanks(std::string_view text);
// C white space: space, \t, \r, \n, \v, \f.
std::string TrimWhitespace(std::string_view text);
// Every character up to and including the space, control characters and NUL too: the
// toolkit's Trim.
std::string TrimControls(std::string_view text);

std::string LowerCase(std::string text);
// Equal without regard to ASCII case.
bool SameText(std::string_view a, std::string_view b);

// Whole text as a decimal (or $/0x hexadecimal) integer with an optional sign. Leading spaces
// are skipped; anything else, trailing blanks included, is an EConvertError with the
// platform's text.
std::int64_t StrToInt64(const std::string& text);
int StrToInt(const std::string& text);
// Whole text as a decimal floating point number with '.' as the decimal point (in any
// locale); spaces and tabs around it are allowed. A value too small to represent gives 0 or
// a denormal; one too large is an EConvertError.
double StrToFloat(const std::string& text);

// Whether StrToInt (StrToFloat) accepts the text.
bool IsInteger(const std::string& text);
bool IsNumber(const std::string& text);
// The value, or fallback where StrToInt (StrToFloat) would fail.
int StrToIntDef(const std::string& text, int fallback);
double StrToFloatDef(const std::string& text, double fallback);

} // namespace vek
