#pragma once
#include <string>

namespace vek {

// "titles DVD": lists the titles of a device, folder or image through the DVD plug-in from
// the program's LibAV folder. filmDetection: 29.97 video titles are also looked at for
// telecined film. Returns the process exit code.
int TitlesCommand(const std::string& dvdPath, bool filmDetection);
// "titles DVD [--detelecine auto|off]" from the command's arguments (after "titles"); without
// --detelecine, the settings file's film detection.
int TitlesCommand(int argc, char** argv);

} // namespace vek
