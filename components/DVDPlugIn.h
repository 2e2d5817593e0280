#pragma once
// The DVD plug-in binding: loads libdvddec.so at run time, binds its entry points and makes
// its titles readable as "opendvd:" inputs through the library file opener.
//
// Title numbers: GetDVDTitle takes the plug-in's 0-based title index i; the "opendvd:" name
// for that title carries Title=i+1 (the disc's own title number).
#include <string>

#include "plugins/dvddec/dvddec.h"

namespace vek {

// The plug-in's file name in the library folder.
extern const char* const DVDPlugInFileName;  // "libdvddec.so"
// What the binding registers with RegisterCustomInput.
extern const char* const DVDInputPrefix;     // "opendvd:"
// The input name for conversion (title = index + 1).
extern const char* const DVDInputNameFormat;

// Loads the plug-in from folder (empty: the system's search; a folder without the file
// leaves the name to the system's search too) and initialises it with initArg (see
// DVDInitialize). True when loaded, also when it already was. On failure DVDPlugInLastError
// holds "Load library %s error: %s", "Load function %s@%s error: %s" or
// "Initialize DVD plug-in error: %s", and nothing stays loaded.
bool LoadDVDPlugIn(const std::string& folder, const std::string& initArg);
bool DVDPlugInLoaded();
std::string DVDPlugInLastError();
// The plug-in's own last error now, whichever call set it (a title stream's read error
// too); empty when it is not loaded.
std::string DVDPlugInCurrentError();

// The number of titles at a device, folder or image; < 1: none found (DVDPlugInLastError
// then has the plug-in's reason).
int EnumDVDTitles(const std::string& path);
// index: 0-based. The record is zeroed first; false leaves it zeroed, with the plug-in's
// reason in DVDPlugInLastError.
bool GetDVDTitle(int index, TDVDTitleInfo& info);
// The parameters for "opendvd:PATH" names without a parameter list.
void SetDVDParams(const TDVDParams& params);
// 1 "MPEG-1", 2 "MPEG-2", 3 "MPA", 4 "AC3", 5 "DTS", 6 "LPCM", 7 "SUB", else "Unknown".
std::string DVDFormatName(int code);
// What the title's pictures are: "23.976 fps film (pulldown)", "29.97 fps video", "29.97 fps
// telecined film" or "mixed" for NTSC titles ("29.97 fps" when not known), else the rate
// ("25 fps").
std::string DVDVideoKindText(const TDVDTitleInfo& info);

// Forgets the plug-in and its "opendvd:" input (tests; program end). Streams still open keep
// the library until they close.
void UnloadDVDPlugIn();

} // namespace vek
