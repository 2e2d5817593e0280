#pragma once
#include <string>

namespace vek {

// Full path of the running executable (from /proc/self/exe). Empty when it cannot be found.
std::string ProgramFile();

// The executable's folder with a trailing '/', so that a file name can be appended directly.
// Falls back to the current folder when the executable cannot be found.
std::string ProgramFolder();

// An installed program sits in PREFIX/bin/ with its data in PREFIX/share/vekrip/; a program
// run from the build tree keeps everything beside itself.
bool IsInstalledProgramFolder(const std::string& programFolder);

// Where the plug-ins and privately loaded libraries are: PREFIX/lib/vekrip when installed,
// else the folder "LibAV" beside the program. No trailing '/'.
std::string LibAVFolderFor(const std::string& programFolder);
std::string LibAVFolder();

// Where read-only data (the format file) is: PREFIX/share/vekrip/ when installed, else the
// program folder. Always with a trailing '/'.
std::string DataFolderFor(const std::string& programFolder);
std::string DataFolder();

// Where the documentation (the README) is: PREFIX/share/doc/vekrip/ when installed, else the
// program folder (the build copies it there). Always with a trailing '/'.
std::string DocFolderFor(const std::string& programFolder);

// Where the settings file fileName lives: an installed program never writes beside itself and
// uses the user's configuration folder (below). Otherwise the program folder when that folder is writable
// (and fileName there, when present, is writable too); else the user's configuration folder
// $XDG_CONFIG_HOME/vek-dvd-ripper/ ($HOME/.config/vek-dvd-ripper/ when XDG_CONFIG_HOME is
// unset or not absolute), created when missing. Always with a trailing '/'. When the folder
// cannot be created it is still returned; the first write then reports why.
std::string SettingsFolderFor(const std::string& fileName);
// The same decision for another program folder (the rule itself, for tests and tools).
std::string SettingsFolderFor(const std::string& fileName, const std::string& programFolder);

// SettingsFolderFor(fileName) + fileName.
std::string SettingsFilePath(const std::string& fileName);

} // namespace vek
