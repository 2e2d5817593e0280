#pragma once
// The --trim argument that rip and convert share: "START,LENGTH" (a start and a length) or
// "START-END" (a range), each time in seconds (90.5) or [h:]mm:ss[.fff] (1:30.5), counted
// from the start of the source.
#include <cstdint>
#include <string>

namespace vek {

struct TTrimArg {
    double Start = -1; // seconds; < 0: no trim
    double Length = 0; // seconds
};

// Reads text into trim; false with the reason in error (starting "--trim: ").
bool ParseTrimArg(const std::string& text, TTrimArg& trim, std::string& error);

// The refusal of a trim that starts at or past the end of the source named caption, which
// lasts duration seconds; empty when it starts inside it, or when the length is not known
// (duration <= 0).
std::string TrimPastEndError(const TTrimArg& trim, const std::string& caption, double duration);

// The row record's fields for the trim: start and length in µs.
std::int64_t TrimMicroseconds(double seconds);

} // namespace vek
