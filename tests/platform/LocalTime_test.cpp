/*
 * Checks the day-count date arithmetic and its text formatting, where a TDateTime holds days since
 * 1899-12-30 in its whole part and the time of day as the fraction. EncodeDateTime and
 * DecodeDateTime are checked against a table of known days. Unix seconds are converted both ways
 * with a fixed offset in seconds. The local-time helpers run under a TZ value swapped in by
 * TTimeZone, and FormatDateTime is driven by one sample moment through a table of pattern tokens.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ctime>
#include <optional>
#include <string>

namespace vek {
namespace {

// 2010-03-07 14:05:09.045, a Sunday.
const TDateTime kSample = EncodeDateTime(2010, 3, 7, 14, 5, 9, 45);

TEST(DateTimeTest, DayCountFrom1899)
{
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1, 0, 0, 0, 0), 25569.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 12, 0, 0, 0), 36526.5);
    // Before day zero the time still counts forward from that date's midnight, so 1899-12-29 06:00
    // is day -1 plus 0.25, stored as -1.25 rather than -2 + 0.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

struct TDecodeCase {
    TDateTime value;
    // dayOfWeek counts Sunday as 1 through Saturday as 7: day 0 is a Saturday (7), 1970-01-01 a
    // Thursday (5) and kSample a Sunday (1).
    int year, month, day, hour, minute, second, ms, dayOfWeek;
};

TEST(DateTimeTest, DecodeTable)
{
    const TDecodeCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0, 7},
        {25569.0, 1970, 1, 1, 0, 0, 0, 0, 5},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0, 6},
        {EncodeDateTime(2000, 2, 29, 23, 59, 59, 999), 2000, 2, 29, 23, 59, 59, 999, 3},
        {EncodeDateTime(2100, 3, 1, 0, 0, 0, 0), 2100, 3, 1, 0, 0, 0, 0, 2},
        {kSample, 2010, 3, 7, 14, 5, 9, 45, 1},
        // A hair before midnight rounds to the next day, never to 24:00.
        {40000.0 - 1e-10, 2009, 7, 6, 0, 0, 0, 0, 2},
    };
    for (const TDecodeCase& c : cases) {
        const TDateTimeParts p = DecodeDateTime(c.value);
        EXPECT_EQ(p.Year, c.year) << c.value;
        EXPECT_EQ(p.Month, c.month) << c.value;
        EXPECT_EQ(p.Day, c.day) << c.value;
        EXPECT_EQ(p.Hour, c.hour) << c.value;
        EXPECT_EQ(p.Minute, c.minute) << c.value;
        EXPECT_EQ(p.Second, c.second) << c.value;
        EXPECT_EQ(p.MilliSecond, c.ms) << c.value;
        EXPECT_EQ(p.DayOfWeek, c.dayOfWeek) << c.value;
    }
}

TEST(DateTimeTest, OutOfRangeValuesDecodeWithoutHarm)
{
    // NaN, infinity and huge magnitudes must still decode to a year within 1..9999 and format to
    // non-empty text instead of faulting.
    for (double v : {1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const TDateTimeParts p = DecodeDateTime(v);
        EXPECT_GE(p.Year, 1) << v;
        EXPECT_LE(p.Year, 9999) << v;
        EXPECT_FALSE(FormatDateTime("yyyy-mm-dd hh:nn:ss", v).empty());
    }
}

TEST(DateTimeTest, UnixTimeConversions)
{
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0, 0), 25569.0);
    // Seconds plus offset are divided by 86400 and added to 25569: 129600 s is 1.5 days, giving
    // 25570.5, and an offset of 3600 adds 1/24.
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(86400 * 1.5, 0), 25570.5);
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0, 3600), 25569.0 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0, -5 * 3600), 25569.0 - 5.0 / 24);
    // 4102444799 exceeds 2^31 - 1, so the round trip covers stamps past the 32-bit range, and
    // 19800 s is 5.5 hours, an offset that is not a whole hour.
    for (std::int64_t seconds : {0LL, 1LL, 1262347509LL, 4102444799LL}) {
        for (long offset : {0L, 3600L, -18000L, 19800L}) {
            // Getting the exact integer seconds back means the reverse conversion must remove the
            // same offset and must not lose a second to floating-point truncation.
            EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(static_cast<double>(seconds), offset), offset), seconds);
        }
    }
    // The time stamp text of the file information: "yyyy-mm-dd hh:nn:ss".
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixTimeToDateTime(1262347509, 0)), "2010-01-01 12:05:09");
    // An offset of -18000, five hours west, moves 12:05:09 UTC back to 07:05:09.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixTimeToDateTime(1262347509, -18000)), "2010-01-01 07:05:09");
}

// Sets the TZ variable for one test and puts the old value back.
class TTimeZone {
public:
    // tzset follows each change so the C library rereads TZ; without it the local-time calls could
    // keep using the previous zone.
    explicit TTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ")) {
            saved_ = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TTimeZone()
    {
        // A TZ that was absent at construction is restored by unsetting it rather than setting
        // some value, so the process ends up as it was.
        saved_ ? ::setenv("TZ", saved_->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }
    // Copying is deleted so two objects can never restore the same saved value twice.
    TTimeZone(const TTimeZone&) = delete;
    TTimeZone& operator=(const TTimeZone&) = delete;

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> saved_;
};

TEST(LocalTimeTest, OffsetFollowsTheZoneAndItsSummerTime)
{
    const std::time_t winter = 1262347509; // 2010-01-01
    const std::time_t summer = 1278000000; // 2010-07-01
    {
        TTimeZone zone("UTC0");
        EXPECT_EQ(LocalTimeOffsetSeconds(winter), 0);
    }
    {
        TTimeZone zone("XYZ-3"); // POSIX zones count west positive: this is UTC+3
        EXPECT_EQ(LocalTimeOffsetSeconds(winter), 3 * 3600);
    }
    {
        // M3.2.0 and M11.1.0 begin summer time on the second Sunday of March and end it on the
        // first Sunday of November, so July is -4 hours and January -5.
        TTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(LocalTimeOffsetSeconds(winter), -5 * 3600);
        EXPECT_EQ(LocalTimeOffsetSeconds(summer), -4 * 3600);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixTimeToLocalDateTime(winter)), "2010-01-01 07:05:09");
        EXPECT_DOUBLE_EQ(UnixTimeToLocalDateTime(summer), UnixTimeToDateTime(static_cast<double>(summer), -4 * 3600));
    }
}

TEST(LocalTimeTest, NowIsTheCurrentLocalTime)
{
    const std::time_t before = std::time(nullptr);
    const TDateTime now = Now();
    const std::time_t after = std::time(nullptr);
    // Now must fall between the local forms of the seconds read just before and just after it.
    EXPECT_GE(now, UnixTimeToLocalDateTime(before));
    // time() reads a coarser clock that can lag the precise one by a few milliseconds.
    EXPECT_LE(now, UnixTimeToLocalDateTime(after + 2));
}

struct TFormatCase {
    const char* pattern;
    const char* expected;
};

TEST(FormatDateTimeTest, PatternTable)
{
    // Each pattern is applied to kSample, 14:05:09.045 on Sunday 2010-03-07. Letter case does not
    // matter, three y's still give the four-digit year, and in "hh dd mm" the mm follows dd rather
    // than h, so it is the month.
    const TFormatCase cases[] = {
        {"yyyy-mm-dd hh:nn:ss", "2010-03-07 14:05:09"},
        {"hhnnss", "140509"}, // the statistics file name
        {"YYYY-MM-DD HH:NN:SS", "2010-03-07 14:05:09"},
        {"yy/m/d h:n:s", "10/3/7 14:5:9"},
        {"yyy", "2010"},
        {"zzz", "045"},
        {"z", "45"},
        {"hh:mm", "14:05"}, // m right after h is the minute
        {"mm", "03"},
        {"hh dd mm", "14 07 03"},
        {"mmm mmmm", "Mar March"},
        {"ddd dddd", "Sun Sunday"},
        {"'yyyy' \"mm\" yyyy", "yyyy mm 2010"},
        {"'open", "open"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},
        {"c", "2010/03/07 14:05:09"},
        {"t", "14:05"},
        {"tt", "14:05:09"},
        {"x-_ [ok]", "x-_ [ok]"},
        {"", ""},
    };
    for (const TFormatCase& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, kSample), c.expected) << c.pattern;
    }
}

TEST(FormatDateTimeTest, TwelveHourClockAroundMidnightAndNoon)
{
    // An am/pm token switches h to a 12-hour clock, where hour 0 shows as 12 am and 12:30 as 12
    // pm; without it h:nn keeps the 0.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDateTime(2010, 1, 1, 0, 30, 0, 0)), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDateTime(2010, 1, 1, 12, 30, 0, 0)), "12 pm");
    EXPECT_EQ(FormatDateTime("h:nn", EncodeDateTime(2010, 1, 1, 0, 30, 0, 0)), "0:30");
    // c leaves out the time part when the value falls exactly at midnight.
    EXPECT_EQ(FormatDateTime("c", EncodeDateTime(2010, 1, 1, 0, 0, 0, 0)), "2010/01/01");
}

} // namespace
} // namespace vek
