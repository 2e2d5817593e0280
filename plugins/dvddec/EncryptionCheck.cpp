/*
 * Tells whether a title set still reads as CSS-scrambled and words the message for such a disc. It
 * opens the title set's VOBs, reads the first 16 sectors and runs each one through FilterPack with
 * an empty selection, looking for scrambling bits.
 */
#include "plugins/dvddec/EncryptionCheck.h"

#include <cstdint>
#include <vector>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/PackFilter.h"

namespace dvddec {

namespace {

constexpr int EccSectors = 16;

} // namespace

bool TitleSetScrambled(TDvdDisc& disc, int vtsn)
{
    TDvdFilePtr vobs;
    try {
        vobs = disc.OpenTitleVobs(vtsn);
    } catch (const TDvdError&) {
        return false;
    }
    std::vector<std::uint8_t> block(static_cast<size_t>(EccSectors) * SectorSize);
    const ssize_t got = DVDReadBlocks(vobs.get(), 0, EccSectors, block.data());
    const TStreamSelection nothing;
    // got is negative on a failed read, so then no sector is checked and the result is false.
    for (ssize_t s = 0; s < got && s < EccSectors; ++s) {
        if (FilterPack(block.data() + s * SectorSize, nothing) == TPackState::Scrambled) {
            return true;
        }
    }
    return false;
}

std::string EncryptedDiscText(const std::string& path)
{
    return Format("The DVD '%s' is encrypted and %s", path.c_str(),
                  CssLibraryAvailable() ? "libdvdcss could not decrypt it"
                                        : "libdvdcss is not installed: its titles cannot be read");
}

} // namespace dvddec
