#pragma once
#include <cstdint>

namespace dvddec {

constexpr int SectorSize = 2048;

// Which elementary streams a delivered pack keeps besides the video.
struct TStreamSelection {
    int AudioID = 0;    // 0x80.., 0x88.., 0xA0.., 0xC0..; 0: none
    int SubtitleID = 0; // 0x20..; 0: none
};

enum class TPackState { Clear, Scrambled };

// Turns the PES packets of the streams not selected into padding packets of the same size,
// so the pack keeps its length and structure. A pack that does not parse is left as it is.
// Scrambled: a PES packet still carries the CSS scrambling bits (not decrypted).
TPackState FilterPack(std::uint8_t* pack, const TStreamSelection& selection);

} // namespace dvddec
