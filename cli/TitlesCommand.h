#pragma once
#include <string>

namespace vek {

// "titles DVD": lists the titles of a device, folder or image through the DVD plug-in from
// the program's LibAV folder. Returns the process exit code.
int TitlesCommand(const std::string& dvdPath);

} // namespace vek
