#pragma once
// Times typed on the command line: seconds ("90", "1.5") or [h:]mm:ss[.fff] ("1:30",
// "0:01:30.250").
#include <string>

namespace vek {

// The time in seconds; false when the text is neither form (or negative).
bool ParseDurationArg(const std::string& text, double& seconds);

// Seconds as short text: "3", "1.5", "0.04" (at most three decimals).
std::string SecondsText(double seconds);

} // namespace vek
