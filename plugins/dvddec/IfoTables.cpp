#include "plugins/dvddec/IfoTables.h"

#include <cstring>

#include <dvdread/dvd_reader.h>

namespace dvddec {

namespace {

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Parts of one IFO file; a part that does not lie wholly inside the file is refused.
class TIfoBytes {
public:
    explicit TIfoBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const { return bytes_.size(); }
    bool Read(std::uint64_t offset, unsigned char* buffer, size_t count) const
    {
        if (offset > bytes_.size() || count > bytes_.size() - offset) {
            return false;
        }
        std::memcpy(buffer, bytes_.data() + offset, count);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A program chain whose command table libdvdread cannot read wholly is freed twice by it.
bool ProgramChainInside(const TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char pgc[236];
    if (!ifo.Read(offset, pgc, sizeof pgc)) {
        return false;
    }
    const std::uint16_t commands = BigEndian16(pgc + 0xE4);
    if (commands == 0) {
        return true;
    }
    unsigned char table[8];
    if (!ifo.Read(offset + commands, table, sizeof table)) {
        return false;
    }
    const std::uint64_t count = std::uint64_t{BigEndian16(table)} + BigEndian16(table + 2) + BigEndian16(table + 4);
    return offset + commands + sizeof table + count * 8 <= ifo.Size();
}

// Every program chain of a program chain table (PGCIT) at offset.
bool ProgramChainTableInside(const TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char head[8];
    if (!ifo.Read(offset, head, sizeof head)) {
        return false;
    }
    for (std::uint32_t i = 0; i < BigEndian16(head); ++i) {
        unsigned char entry[8];
        if (!ifo.Read(offset + sizeof head + i * 8ull, entry, sizeof entry) ||
            !ProgramChainInside(ifo, offset + BigEndian32(entry + 4))) {
            return false;
        }
    }
    return true;
}

// Every language unit's program chains of a menu table (PGCI_UT) at offset.
bool MenuTableInside(const TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char head[8];
    if (!ifo.Read(offset, head, sizeof head)) {
        return false;
    }
    for (std::uint32_t i = 0; i < BigEndian16(head); ++i) {
        unsigned char unit[8];
        if (!ifo.Read(offset + sizeof head + i * 8ull, unit, sizeof unit) ||
            !ProgramChainTableInside(ifo, offset + BigEndian32(unit + 4))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool TablesInsideFile(std::span<const std::uint8_t> bytes)
{
    const TIfoBytes ifo(bytes);
    unsigned char header[0xE8];
    if (!ifo.Read(0, header, sizeof header)) {
        return true;
    }
    // ifoOpen reads any file as what its identifier says, whatever its name, so the
    // identifier picks the tables checked.
    const bool titleTable = std::memcmp(header, "DVDVIDEO-VMG", 12) == 0;
    if (!titleTable && std::memcmp(header, "DVDVIDEO-VTS", 12) != 0) {
        return true;
    }
    // Where each table's sector sits in the header, and where its last-byte field sits in
    // the table: VMG tt_srpt .. vmgm_vobu_admap, VTS vts_ptt_srpt .. vts_vobu_admap.
    struct TTableField {
        size_t Sector;
        size_t LastByte;
    };
    static const TTableField vmg[] = {{0xC4, 4}, {0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD4, 16}, {0xD8, 4}, {0xDC, 0}};
    static const TTableField vts[] = {{0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD4, 4},
                                      {0xD8, 4}, {0xDC, 0}, {0xE0, 4}, {0xE4, 0}};
    for (const TTableField& table : titleTable ? std::span<const TTableField>(vmg) : std::span<const TTableField>(vts)) {
        const std::uint64_t start = std::uint64_t{BigEndian32(header + table.Sector)} * DVD_VIDEO_LB_LEN;
        unsigned char head[20];
        if (start == 0) {
            continue; // not present
        }
        // The table's size is its last byte + 1: at least its fixed head (0 stands for
        // "not filled in"), at most what the file holds from its start.
        if (!ifo.Read(start, head, sizeof head)) {
            return false;
        }
        const std::uint64_t lastByte = BigEndian32(head + table.LastByte);
        if (start + lastByte >= ifo.Size() || (lastByte != 0 && lastByte + 1 < table.LastByte + 4)) {
            return false;
        }
    }
    // The program chains: first play (a byte offset) and the menus (VMG); titles and menus (VTS).
    if (titleTable) {
        const std::uint32_t firstPlay = BigEndian32(header + 0x84);
        const std::uint32_t menus = BigEndian32(header + 0xC8);
        return (firstPlay == 0 || ProgramChainInside(ifo, firstPlay)) &&
               (menus == 0 || MenuTableInside(ifo, std::uint64_t{menus} * DVD_VIDEO_LB_LEN));
    }
    const std::uint32_t titles = BigEndian32(header + 0xCC);
    const std::uint32_t menus = BigEndian32(header + 0xD0);
    return (titles == 0 || ProgramChainTableInside(ifo, std::uint64_t{titles} * DVD_VIDEO_LB_LEN)) &&
           (menus == 0 || MenuTableInside(ifo, std::uint64_t{menus} * DVD_VIDEO_LB_LEN));
}

} // namespace dvddec
