/*
 * Reads and edits the control sequences of DVD subpicture units, and packs units into sectors.
 * WalkControlSequences follows the chain of sequences that starts at the offset in bytes 2-3 of a
 * unit. SubpictureTimes reads the first show and hide delays from it. The two Clip functions
 * rewrite each sequence's 16-bit delay in place and leave the other bytes as they are.
 * SubpicturePacks cuts each unit into 2048-byte private-stream-1 packs and pads each pack to full
 * size.
 */
#include "plugins/dvddec/SubpictureUnit.h"

#include <algorithm>
#include <cstring>

#include "plugins/dvddec/PackFilter.h"

namespace dvddec {

namespace {

// A control sequence's delay counts in units of 1024 ticks of the 90 kHz clock.
constexpr std::int64_t DelayUnit = 1024;
constexpr int PackHeaderBytes = 14;

int Read16(const std::vector<std::uint8_t>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

// Calls visit(offset of the sequence, delay, show, hide) for each control sequence; false
// when they do not parse.
template <typename TVisit> bool WalkControlSequences(const std::vector<std::uint8_t>& b, TVisit visit)
{
    if (b.size() < 4) {
        return false;
    }
    // Each sequence holds its delay, the offset of the next sequence, and commands up to 0xFF; the
    // last sequence points to itself. The guard caps the walk at 64 sequences, and an offset that
    // goes backwards fails it.
    size_t at = static_cast<size_t>(Read16(b, 2));
    for (int guard = 0; guard < 64; ++guard) {
        if (at + 4 > b.size()) {
            return false;
        }
        const int delay = Read16(b, at);
        const size_t next = static_cast<size_t>(Read16(b, at + 2));
        bool show = false;
        bool hide = false;
        size_t c = at + 4;
        while (c < b.size() && b[c] != 0xFF) {
            switch (b[c]) {
            case 0x00:
            case 0x01: show = true; c += 1; break;
            case 0x02: hide = true; c += 1; break;
            case 0x03:
            // Opcodes 0x03 to 0x06 are skipped by fixed sizes that include the command byte. 0x07
            // carries its own 16-bit length after the command byte. Any other byte fails the walk.
            case 0x04: c += 3; break;
            case 0x05: c += 7; break;
            case 0x06: c += 5; break;
            case 0x07:
                if (c + 3 > b.size()) {
                    return false;
                }
                c += 1 + static_cast<size_t>(Read16(b, c + 1));
                break;
            default: return false;
            }
        }
        if (c >= b.size()) {
            return false;
        }
        // visit runs before the next offset is checked. The Clip functions may therefore have
        // rewritten earlier delays even when the walk later fails.
        visit(at, delay, show, hide);
        if (next == at) {
            return true;
        }
        if (next < at) {
            return false;
        }
        at = next;
    }
    return false;
}

void WritePts(std::uint8_t* p, std::int64_t pts)
{
    // The 33-bit time is spread over five bytes: prefix 0010 with bits 32-30, then two parts of 15
    // bits each, and every part ends in a marker bit of 1.
    p[0] = static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E));
    p[1] = static_cast<std::uint8_t>(pts >> 22);
    p[2] = static_cast<std::uint8_t>(((pts >> 14) & 0xFE) | 1);
    p[3] = static_cast<std::uint8_t>(pts >> 7);
    p[4] = static_cast<std::uint8_t>(((pts << 1) & 0xFE) | 1);
}

} // namespace

TSubpictureTimes SubpictureTimes(const std::vector<std::uint8_t>& unit)
{
    TSubpictureTimes times;
    bool showSeen = false;
    bool hideSeen = false;
    times.Valid = WalkControlSequences(unit, [&](size_t, int delay, bool show, bool hide) {
        if (show && !showSeen) {
            // Only the first sequence that shows and the first that hides count. A delay of 100
            // units becomes 102400 ticks.
            times.Show = delay * DelayUnit;
            showSeen = true;
        }
        if (hide && !hideSeen) {
            times.Hide = delay * DelayUnit;
            hideSeen = true;
        }
    });
    return times;
}

void ClipSubpictureStart(TSubpictureUnit& unit, std::int64_t pts)
{
    const std::int64_t shift = pts - unit.Pts;
    if (shift <= 0) {
        return;
    }
    WalkControlSequences(unit.Bytes, [&](size_t at, int delay, bool, bool) {
        // Example: a unit stamped 90000 clipped to pts 100000 gives a shift of 10000. A delay of
        // 50 units (51200 ticks) leaves 41200, which rounds to 40 units. A delay of 5 units falls
        // below zero and becomes 0.
        const std::int64_t left = std::max<std::int64_t>(0, delay * DelayUnit - shift);
        const std::int64_t units = (left + DelayUnit / 2) / DelayUnit;
        unit.Bytes[at] = static_cast<std::uint8_t>(units >> 8);
        unit.Bytes[at + 1] = static_cast<std::uint8_t>(units);
    });
    unit.Pts = pts;
}

void ClipSubpictureEnd(TSubpictureUnit& unit, std::int64_t pts)
{
    // Division rounds toward zero, so a clamped sequence lands at or just before pts: 200000 ticks
    // after the stamp give 195 units. A pts more than 1023 ticks before the stamp leaves the unit
    // as it is. A pts closer than that gives 0, and every delay becomes 0.
    const std::int64_t last = (pts - unit.Pts) / DelayUnit;
    if (last < 0) {
        return;
    }
    WalkControlSequences(unit.Bytes, [&](size_t at, int delay, bool, bool) {
        if (delay > last) {
            unit.Bytes[at] = static_cast<std::uint8_t>(last >> 8);
            unit.Bytes[at + 1] = static_cast<std::uint8_t>(last);
        }
    });
}

std::vector<std::uint8_t> SubpicturePacks(const std::vector<TSubpictureUnit>& units, int substream,
                                          const std::uint8_t* packHeader)
{
    std::vector<std::uint8_t> packs;
    for (const TSubpictureUnit& unit : units) {
        size_t done = 0;
        bool first = true;
        // Because of the first test, an empty unit still yields one pack that carries its time
        // stamp.
        while (first || done < unit.Bytes.size()) {
            std::uint8_t pack[SectorSize];
            std::memcpy(pack, packHeader, PackHeaderBytes);
            // Clearing the low three bits of byte 13, the pack stuffing length, keeps the PES
            // packet at byte 14, where the sizes below assume it starts.
            pack[13] &= 0xF8; // no stuffing: the packet follows at byte 14
            const int ptsBytes = first ? 5 : 0;
            // Start code and length (6), flags and header length (3), the time, the substream.
            const int capacity = SectorSize - PackHeaderBytes - 9 - ptsBytes - 1;
            const int chunk = static_cast<int>(std::min<size_t>(static_cast<size_t>(capacity), unit.Bytes.size() - done));
            int left = capacity - chunk;
            // Too little room for a padding packet: stuffing bytes in the header fill it.
            const int stuffing = left > 0 && left < 6 ? left : 0;
            left -= stuffing;
            std::uint8_t* p = pack + PackHeaderBytes;
            const int headerData = ptsBytes + stuffing;
            // The PES length counts the bytes after its own field: the 3 flag and header-length
            // bytes, the header data, the substream byte and the chunk.
            const int length = 3 + headerData + 1 + chunk;
            p[0] = 0;
            p[1] = 0;
            p[2] = 1;
            p[3] = 0xBD;
            p[4] = static_cast<std::uint8_t>(length >> 8);
            p[5] = static_cast<std::uint8_t>(length);
            p[6] = 0x81;
            p[7] = first ? 0x80 : 0x00;
            p[8] = static_cast<std::uint8_t>(headerData);
            p += 9;
            if (first) {
                WritePts(p, unit.Pts);
                p += 5;
            }
            std::memset(p, 0xFF, static_cast<size_t>(stuffing));
            p += stuffing;
            *p++ = static_cast<std::uint8_t>(substream);
            std::memcpy(p, unit.Bytes.data() + done, static_cast<size_t>(chunk));
            p += chunk;
            // Example: a 3000-byte unit fills its first pack with 2019 bytes. The second pack
            // carries 981 bytes, which leaves 1043 bytes for a padding packet whose length field
            // says 1037.
            if (left > 0) {
                p[0] = 0;
                p[1] = 0;
                p[2] = 1;
                p[3] = 0xBE;
                p[4] = static_cast<std::uint8_t>((left - 6) >> 8);
                p[5] = static_cast<std::uint8_t>(left - 6);
                std::memset(p + 6, 0xFF, static_cast<size_t>(left - 6));
            }
            packs.insert(packs.end(), pack, pack + SectorSize);
            done += static_cast<size_t>(chunk);
            first = false;
        }
    }
    return packs;
}

} // namespace dvddec
