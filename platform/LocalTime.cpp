/*
 * Converts between Unix seconds, the day-count TDateTime, calendar parts and formatted text. Unix
 * seconds become a TDateTime by adding the local UTC offset and dividing by 86400 from
 * UnixEpochDateTime. DecodeDateTime clamps the value, splits it into whole days and milliseconds,
 * and turns the days into a civil date through days since 1970; EncodeDateTime goes back.
 * FormatDateTime decodes once and walks the pattern run by run, so every token prints from the
 * same parts.
 */
#include "platform/LocalTime.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// 0001-01-01 and 9999-12-31 as day counts: the range that decoding clamps to.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years start in March: January and February count in the previous year, so a leap day falls
    // at a year's end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4*146097+135080-719468 is 0.
    y -= m <= 2;
    // Rounds the division down for negative years; 146097 is the number of days in 400 Gregorian
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year in the March-based count.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWithNoCase(const std::string& text, size_t pos, const char* word)
{
    for (size_t k = 0; word[k]; ++k) {
        if (pos + k >= text.size() || UpperAscii(text[pos + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

void AppendNumber(std::string& out, int value, int digits)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    }
    out += text;
}

// Whether an am/pm marker follows before the next hour letter: then the hour is 12-hour.
bool TwelveHourClockAhead(const std::string& pattern, size_t pos)
{
    // Quoted text is skipped, so letters inside it neither end the search nor count as a marker.
    char quote = 0;
    for (; pos < pattern.size(); ++pos) {
        const char c = pattern[pos];
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == 'a' || c == 'A') {
            // The first unquoted a ends the search: it switches to the 12-hour clock only if it
            // starts a marker.
            return StartsWithNoCase(pattern, pos, "AM/PM") || StartsWithNoCase(pattern, pos, "A/P") ||
                   StartsWithNoCase(pattern, pos, "AMPM");
        } else if (c == 'h' || c == 'H') {
            return false;
        }
    }
    return false;
}

} // namespace

long LocalTimeOffsetSeconds(std::time_t t)
{
    std::tm local{};
    // If localtime_r fails the offset is 0, so times convert as UTC; tm_gmtoff includes any
    // daylight saving in force at t.
    if (!::localtime_r(&t, &local)) {
        return 0;
    }
    return local.tm_gmtoff;
}

TDateTime UnixTimeToDateTime(double unixSeconds, long localOffsetSeconds)
{
    return (unixSeconds + static_cast<double>(localOffsetSeconds)) / 86400.0 + UnixEpochDateTime;
}

std::int64_t DateTimeToUnixTime(TDateTime value, long localOffsetSeconds)
{
    return std::llround((value - UnixEpochDateTime) * 86400.0 - static_cast<double>(localOffsetSeconds));
}

TDateTime UnixTimeToLocalDateTime(std::time_t unixSeconds)
{
    return UnixTimeToDateTime(static_cast<double>(unixSeconds), LocalTimeOffsetSeconds(unixSeconds));
}

TDateTime Now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Nanoseconds are cut to whole milliseconds before conversion, and the offset is taken for the
    // current second.
    const double seconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec / 1000000) / 1000.0;
    return UnixTimeToDateTime(seconds, LocalTimeOffsetSeconds(ts.tv_sec));
}

TDateTimeParts DecodeDateTime(TDateTime value)
{
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    // NaN and infinities decode as 1899-12-30 00:00; other values are held between 0001-01-01 and
    // the end of 9999-12-31.
    value = std::clamp(value, kFirstDay, kLastDay + 0.99999999);
    std::int64_t day = 0;
    std::int64_t ms = 0;
    if (value >= 0) {
        // Example: 25569.5 gives total 2209204800000, day 25569 and ms 43200000, which is
        // 1970-01-01 12:00.
        const std::int64_t total = std::llround(value * static_cast<double>(kMsPerDay));
        day = total / kMsPerDay;
        ms = total % kMsPerDay;
    } else {
        // Negative values: the whole part counts days back, the fraction is the time of day.
        const double whole = std::trunc(value);
        day = static_cast<std::int64_t>(whole);
        // Example: -1.25 gives day -1 and ms 21600000, 1899-12-29 06:00; -0.25 has whole part 0
        // and decodes like 0.25. The cap turns a fraction that rounds up to a full day into
        // 23:59:59.999 rather than hour 24.
        ms = std::min<std::int64_t>(std::llround((whole - value) * static_cast<double>(kMsPerDay)), kMsPerDay - 1);
    }
    day = std::min<std::int64_t>(day, static_cast<std::int64_t>(kLastDay));

    TDateTimeParts parts;
    const std::int64_t unixDay = day - static_cast<std::int64_t>(UnixEpochDateTime);
    CivilFromDays(unixDay, parts.Year, parts.Month, parts.Day);
    // C++ % keeps the sign, so 7 is added before the last modulo; day -25570 gives (-6+7+4)%7+1 =
    // 6, a Friday.
    parts.DayOfWeek = static_cast<int>(((unixDay % 7) + 7 + 4) % 7) + 1; // 1970-01-01 was a Thursday
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.MilliSecond = static_cast<int>(ms % 1000);
    return parts;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond)
{
    const double date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                            static_cast<std::int64_t>(UnixEpochDateTime));
    const double time =
        static_cast<double>(((hour * 60LL + minute) * 60 + second) * 1000 + milliSecond) / static_cast<double>(kMsPerDay);
    // Negative dates subtract the time so the fraction counts forward from midnight, as
    // DecodeDateTime reads it; 1970-01-01 12:00 encodes as 25569.5.
    return date < 0 ? date - time : date + time;
}

std::string FormatDateTime(const std::string& pattern, TDateTime value)
{
    const TDateTimeParts t = DecodeDateTime(value);
    std::string out;
    char lastToken = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char starter = pattern[i];
        char token = UpperAscii(starter);
        if (IsAsciiLetter(starter)) {
            // An m run right after an h run means minutes; lastToken holds the last letter token,
            // so a ':' between them does not break this.
            if (token == 'M' && lastToken == 'H') {
                token = 'N';
            }
            lastToken = token;
        }
        size_t count = 1;
        if (IsAsciiLetter(starter)) {
            // Only repeats of the same character, case included, join a run; n caps it at 4, so
            // yyyyy prints one four-digit year.
            while (i + count < pattern.size() && pattern[i + count] == starter) {
                ++count;
            }
        }
        const int n = static_cast<int>(std::min<size_t>(count, 4));
        switch (token) {
        case 'Y':
            if (n <= 2) {
                // Example: 2024 prints 24 for y or yy and 2024 for yyy or yyyy.
                AppendNumber(out, t.Year % 100, 2);
            } else {
                AppendNumber(out, t.Year, 4);
            }
            break;
        case 'M':
            if (n <= 2) {
                AppendNumber(out, t.Month, n);
            } else {
                out += (n == 3 ? kShortMonths : kLongMonths)[t.Month - 1];
            }
            break;
        case 'D':
            if (n <= 2) {
                AppendNumber(out, t.Day, n);
            } else {
                out += (n == 3 ? kShortDays : kLongDays)[t.DayOfWeek - 1];
            }
            break;
        case 'H': {
            int hour = t.Hour;
            if (TwelveHourClockAhead(pattern, i + count)) {
                // 0 becomes 12, 13 to 23 become 1 to 11, and 12 stays 12.
                hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
            }
            AppendNumber(out, hour, std::min(n, 2));
            break;
        }
        case 'N':
            AppendNumber(out, t.Minute, std::min(n, 2));
            break;
        case 'S':
            AppendNumber(out, t.Second, std::min(n, 2));
            break;
        case 'Z':
            AppendNumber(out, t.MilliSecond, std::min(n, 3));
            break;
        case 'A':
            // The run length is dropped, so each a is matched alone; a matched marker consumes its
            // full length so its m is not read as a month.
            count = 1;
            if (StartsWithNoCase(pattern, i, "AM/PM")) {
                // The marker's own case is copied: am/pm at 15:00 prints pm, AM/PM prints PM.
                out += t.Hour >= 12 ? pattern.substr(i + 3, 2) : pattern.substr(i, 2);
                count = 5;
            } else if (StartsWithNoCase(pattern, i, "A/P")) {
                out += t.Hour >= 12 ? pattern[i + 2] : pattern[i];
                count = 3;
            } else if (StartsWithNoCase(pattern, i, "AMPM")) {
                out += t.Hour >= 12 ? "PM" : "AM";
                count = 4;
            } else {
                out += starter;
            }
            break;
        case 'C':
            out += FormatDateTime("yyyy/mm/dd", value);
            if (t.Hour != 0 || t.Minute != 0 || t.Second != 0) {
                out += FormatDateTime(" hh:nn:ss", value);
            }
            break;
        case 'T':
            out += FormatDateTime(n == 1 ? "hh:nn" : "hh:nn:ss", value);
            break;
        case '\'':
        case '"': {
            const size_t close = pattern.find(starter, i + 1);
            // An unclosed quote copies the rest of the pattern. Example: 'at' at position 0 finds
            // close 3, appends at and consumes 4 characters.
            const size_t end = close == std::string::npos ? pattern.size() : close;
            out.append(pattern, i + 1, end - i - 1);
            count = (close == std::string::npos ? end : end + 1) - i;
            break;
        }
        default:
            // A non-letter is copied alone; an unknown letter is copied as its whole run.
            out.append(pattern, i, count);
            break;
        }
        i += count;
    }
    return out;
}

} // namespace vek
