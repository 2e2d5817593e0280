#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace vek {

// A date and time as a day count from 1899-12-30 00:00 with the time of day as the fraction
// (the C++Builder/Delphi TDateTime). 25569.0 is 1970-01-01. Before 1899-12-30 the whole part
// counts days back and the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00).
using TDateTime = double;

constexpr double UnixEpochDateTime = 25569.0;

// Offset of local time from UTC at the instant t, in seconds (east positive).
long LocalTimeOffsetSeconds(std::time_t t);

// Seconds since 1970-01-01 UTC -> date-time shifted by localOffsetSeconds.
TDateTime UnixTimeToDateTime(double unixSeconds, long localOffsetSeconds);
// The inverse, rounded to whole seconds.
std::int64_t DateTimeToUnixTime(TDateTime value, long localOffsetSeconds);
// Seconds since 1970-01-01 UTC -> local date-time, with the offset in force at that instant.
TDateTime UnixTimeToLocalDateTime(std::time_t unixSeconds);

// The current local date and time, to the millisecond.
TDateTime Now();

struct TDateTimeParts {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;
    int DayOfWeek = 0; // 1 = Sunday .. 7 = Saturday
};

// Rounded to the millisecond.
TDateTimeParts DecodeDateTime(TDateTime value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond);

// Formats with the C++Builder/Delphi pattern letters (case does not matter):
//   y/yy two-digit year, yyy/yyyy four-digit year; m/mm month (1/01), mmm "Jan", mmmm
//   "January"; d/dd day, ddd "Sun", dddd "Sunday"; h/hh hour; n/nn minute; s/ss second;
//   z one to three digit milliseconds, zzz three digits; m or mm right after an h or hh means
//   minutes; am/pm and a/p switch the preceding hour to the 12-hour clock and print in the
//   pattern's case, ampm prints "AM"/"PM"; c is "yyyy/mm/dd" plus " hh:nn:ss" when the time is
//   not midnight, t is "hh:nn", tt "hh:nn:ss".
// Text in single or double quotes is copied without the quotes; every other character
// (including '/' and ':') is copied as it is. Names are English.
std::string FormatDateTime(const std::string& pattern, TDateTime value);

} // namespace vek
