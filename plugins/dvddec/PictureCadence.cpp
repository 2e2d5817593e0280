/*
 * Tells film from video in a title by counting MPEG-2 frames that repeat their first field.
 * ScanTitleCadence maps five evenly spaced places across the title's chapter cells to sectors and
 * reads the video packs there in chunks. AppendVideoPayload gathers the elementary stream from
 * those packs, and TallyFrames counts its frames. KindOfTally judges each place's tally, and the
 * votes merge into one kind: film at one place and video at another, or any mixed place, make the
 * title mixed. The frame counts of all places are also summed into the result.
 */
#include "plugins/dvddec/PictureCadence.h"

#include <algorithm>
#include <vector>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/PackFilter.h"
#include "plugins/dvddec/dvddec.h"

namespace dvddec {

namespace {

constexpr int Samples = 5;              // places across the title
constexpr std::uint32_t SampleSectors = 192;  // at most read at each place
constexpr int SampleFrames = 24;        // enough at one place
constexpr std::uint32_t ChunkSectors = 32;    // read at a time

// Picture coding extension: extension id 8 in the top bits of its first byte.
constexpr int PictureCodingExtension = 8;

} // namespace

TFrameTally TallyFrames(const std::uint8_t* data, std::size_t size)
{
    TFrameTally tally;
    int fields = 0; // field pictures not yet paired
    // The loop stops where fewer than 9 bytes remain, so the four start-code bytes and the
    // extension bytes read below always exist; after a hit, i skips past them.
    for (std::size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || data[i + 3] != 0xB5) {
            continue;
        }
        const std::uint8_t* ext = data + i + 4;
        if ((ext[0] >> 4) != PictureCodingExtension) {
            continue;
        }
        // Two field pictures count as one frame, and a lone field left at the end is not counted.
        // repeat_first_field is read only on frame pictures.
        const int structure = ext[2] & 0x03; // 3: frame picture, 1 or 2: one field
        const bool repeatFirstField = (ext[3] & 0x02) != 0;
        if (structure == 3) {
            ++tally.Frames;
            tally.Repeated += repeatFirstField ? 1 : 0;
        } else if (++fields == 2) {
            ++tally.Frames;
            fields = 0;
        }
        i += 8;
    }
    return tally;
}

int KindOfTally(const TFrameTally& tally)
{
    if (tally.Frames < 4) {
        return DVD_VIDEO_UNKNOWN;
    }
    // 3:2 pulldown repeats a field of every other frame; video repeats none.
    const double share = static_cast<double>(tally.Repeated) / tally.Frames;
    // Example: 24 frames with 12 repeated give 0.5, which is film. With 1 repeated the share is
    // about 0.04, which is video. With 5 repeated it is about 0.21, which falls between the bands
    // and is mixed.
    if (share <= 0.05) {
        return DVD_VIDEO_VIDEO;
    }
    if (share >= 0.35 && share <= 0.65) {
        return DVD_VIDEO_FILM;
    }
    return DVD_VIDEO_MIXED;
}

TTitleCadence ScanTitleCadence(TDvdDisc& disc, const TTitleLayout& layout)
{
    std::vector<TCellSpan> cells;
    std::uint64_t total = 0;
    for (int c = 1; c <= layout.ChapterCount(); ++c) {
        for (const TCellSpan& cell : layout.ChapterCells(c)) {
            cells.push_back(cell);
            total += cell.SectorCount();
        }
    }
    TTitleCadence result;
    if (total == 0) {
        return result;
    }
    TDvdFilePtr vobs;
    try {
        vobs = disc.OpenTitleVobs(layout.TitleSetNumber());
    } catch (const TDvdError&) {
        return result;
    }
    bool film = false;
    bool video = false;
    bool mixed = false;
    std::vector<std::uint8_t> block(static_cast<size_t>(ChunkSectors) * SectorSize);
    std::vector<std::uint8_t> stream;
    for (int s = 0; s < Samples; ++s) {
        // The title's sector at this place, then as many sectors as its cell has from there.
        std::uint64_t offset = total * static_cast<std::uint64_t>(s) / Samples;
        size_t c = 0;
        // Example: a 1000-sector title samples offsets 0, 200, 400, 600 and 800. With cells of 300
        // and 700 sectors, offset 400 lands in the second cell at its sector 100.
        while (c < cells.size() && offset >= cells[c].SectorCount()) {
            offset -= cells[c].SectorCount();
            ++c;
        }
        if (c == cells.size()) {
            break;
        }
        std::uint32_t sector = cells[c].FirstSector + static_cast<std::uint32_t>(offset);
        // A sample never reads past its cell's last sector, even when fewer than 192 sectors
        // remain there.
        const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(sector) + SampleSectors, static_cast<std::uint64_t>(cells[c].LastSector) + 1));
        stream.clear();
        // The stream is tallied again before each chunk, so reading ends once 24 frames are seen
        // or the sectors run out. A failed read ends this place with what was gathered.
        while (sector < end && TallyFrames(stream.data(), stream.size()).Frames < SampleFrames) {
            const std::uint32_t count = std::min(ChunkSectors, end - sector);
            const ssize_t got = DVDReadBlocks(vobs.get(), sector, count, block.data());
            if (got <= 0) {
                break;
            }
            for (ssize_t k = 0; k < got; ++k) {
                AppendVideoPayload(block.data() + k * SectorSize, stream);
            }
            sector += count;
        }
        const TFrameTally tally = TallyFrames(stream.data(), stream.size());
        // Frames from every place are summed, even from places too short for KindOfTally to judge.
        result.Tally.Frames += tally.Frames;
        result.Tally.Repeated += tally.Repeated;
        switch (KindOfTally(tally)) {
        case DVD_VIDEO_FILM: film = true; break;
        case DVD_VIDEO_VIDEO: video = true; break;
        case DVD_VIDEO_MIXED: mixed = true; break;
        default: break;
        }
    }
    // Places too short to judge cast no vote; when none votes, the kind is unknown.
    result.Kind = mixed || (film && video) ? DVD_VIDEO_MIXED
                  : film                   ? DVD_VIDEO_FILM
                  : video                  ? DVD_VIDEO_VIDEO
                                           : DVD_VIDEO_UNKNOWN;
    return result;
}

} // namespace dvddec
