#pragma once
// What a title's pictures are beyond what the disc's display flags tell: film woven into the
// fields of 29.97 video (hard telecine) shows only in the pictures themselves, so the title's
// first frames are decoded and looked at as the engine's film detection looks at them.
#include <string>

#include "plugins/dvddec/dvddec.h"

namespace vek {

// Whether title titleIndex (0-based) of the disc at dvdRoot is telecined film, as the engine's
// film detection finds it on its first frames. Reads and decodes from the disc (slow); false
// when it cannot be read. The plug-in and the converter's libraries must be loaded.
bool DVDTitleTelecined(const std::string& dvdRoot, int titleIndex);

// A 29.97 video title (DVD_VIDEO_VIDEO) found telecined becomes DVD_VIDEO_TELECINED in info;
// other kinds stay as the plug-in told them.
void NoteTelecinedTitle(const std::string& dvdRoot, int titleIndex, TDVDTitleInfo& info);

} // namespace vek
