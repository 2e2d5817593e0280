/*
 * Parses command-line times into seconds by splitting the text at colons into at most three parts
 * and folding them base 60; prints seconds back as short text without trailing zeros.
 */
#include "cli/DurationArg.h"

#include <cstdio>
#include <vector>

namespace vek {

namespace {

// A decimal number of digits with at most one point; integer: no point allowed.
bool ParsePart(const std::string& text, bool integer, double& value)
{
    if (text.empty()) {
        return false;
    }
    bool point = false;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && !point && !integer) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    value = std::stod(text);
    return true;
}

} // namespace

bool ParseDurationArg(const std::string& text, double& seconds)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', start)) {
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(text.substr(start));
    if (parts.size() > 3) {
        return false;
    }
    double total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        double value = 0;
        // Only the last part may hold a point; an empty part, as in "1::30" or ":30", fails.
        if (!ParsePart(parts[i], !last, value)) {
            return false;
        }
        // Seconds and the minutes of h:mm:ss stay below 60.
        if (parts.size() > 1 && i > 0 && value >= 60) {
            return false;
        }
        // For "0:01:30.250": 0, then 0*60+1 = 1, then 1*60+30.25 = 90.25 seconds. Hours have no
        // upper bound.
        total = total * 60 + value;
    }
    seconds = total;
    return true;
}

std::string SecondsText(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string result = text;
    // "%.3f" of 1.5 gives "1.500", trimmed to "1.5"; 3 gives "3.000", then "3.", then "3".
    while (result.back() == '0') {
        result.pop_back();
    }
    if (result.back() == '.') {
        result.pop_back();
    }
    return result;
}

} // namespace vek
