#pragma once
#include <string>

#include "plugins/dvddec/DvdDisc.h"

namespace dvddec {

// Whether the first ECC block of a title set's VOBs still holds CSS-scrambled packets once
// read: an encrypted disc that libdvdread cannot decrypt here. False when it cannot be read
// (the read error shows where the title is ripped).
bool TitleSetScrambled(TDvdDisc& disc, int vtsn);

// The reason given for a disc whose titles read scrambled.
std::string EncryptedDiscText(const std::string& path);

} // namespace dvddec
