#pragma once
#include <string>

namespace vek {

// The program's version as compiled in from the build (the project version).
struct TProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// "1.4.0.0"
std::string ProgramVersion();
TProgramVersion ProgramVersionNumbers();

} // namespace vek
