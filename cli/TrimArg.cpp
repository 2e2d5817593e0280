/*
 * Turns a --trim text into a start and a length in seconds, refuses a trim that starts at or past
 * the end of a source of known length, and gives the µs values for the row record.
 */
#include "cli/TrimArg.h"

#include <cmath>

#include "cli/DurationArg.h"

namespace vek {

bool ParseTrimArg(const std::string& text, TTrimArg& trim, std::string& error)
{
    const size_t comma = text.find(',');
    const size_t dash = text.find('-');
    // One separator: a comma gives the length, a dash the end.
    const bool range = comma == std::string::npos && dash != std::string::npos;
    const size_t split = range ? dash : comma;
    double start = 0;
    double second = 0;
    // Text with no separator, or with both a comma and a dash, is refused.
    if (split == std::string::npos || (!range && dash != std::string::npos) ||
        !ParseDurationArg(text.substr(0, split), start) || !ParseDurationArg(text.substr(split + 1), second)) {
        error = "--trim: give START,LENGTH or START-END in seconds or [h:]mm:ss[.fff]";
        return false;
    }
    if (range && second <= start) {
        error = "--trim: END must be after START";
        return false;
    }
    if (!range && second <= 0) {
        error = "--trim: LENGTH must be more than 0";
        return false;
    }
    trim.Start = start;
    // A range gives its length as END - START: "90-120.5" gives Start 90 and Length 30.5.
    trim.Length = range ? second - start : second;
    return true;
}

std::string TrimPastEndError(const TTrimArg& trim, const std::string& caption, double duration)
{
    // A trim starting at exactly the source's end is refused: a start of 100 on a source of 100 s
    // gets the message.
    if (trim.Start < 0 || duration <= 0 || trim.Start < duration) {
        return {};
    }
    return "--trim: START " + SecondsText(trim.Start) + " s is past the end of " + caption + ", which lasts " +
           SecondsText(duration) + " s";
}

// Rounds to the nearest µs: 1.5 s gives 1500000.
std::int64_t TrimMicroseconds(double seconds) { return std::llround(seconds * 1e6); }

} // namespace vek
