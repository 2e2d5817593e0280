#pragma once
#include <string>

namespace vek {

// "opendvd:" inputs are read through the DVD plug-in: every command loads it, from the
// program's library folder, when its arguments name such an input. False, with the
// plug-in's reason in error, when one is named and the plug-in cannot be loaded.
bool LoadDVDPlugInForNames(int argc, char** argv, std::string& error);

} // namespace vek
