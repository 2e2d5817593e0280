#pragma once
// The filter library is loaded when the first filter graph is built, not with the converter's
// libraries: most conversions never build one, and it pulls in dozens of libraries of its own.
#include <string>

namespace vek {

// Loads and binds the filter library through the process-wide loader (from its library
// folder), once; safe from several conversion workers at once. The converter's libraries
// must be loaded. False with the loader's reason in error.
bool LoadFilterLibrary(std::string& error);

} // namespace vek
