#include "plugins/dvddec/TitleStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/EncryptionCheck.h"
#include "plugins/dvddec/StreamInfo.h"
#include "plugins/dvddec/SubpictureUnit.h"
#include "plugins/dvddec/TitleInfo.h"

namespace dvddec {

namespace {

int ChooseAudio(const TDVDTitleInfo& info, int requested, int title)
{
    if (requested < 0) {
        return info.AudioCount > 0 ? info.Audio[0].StreamID : 0;
    }
    if (requested == 0) {
        return 0;
    }
    for (int i = 0; i < info.AudioCount; ++i) {
        if (info.Audio[i].StreamID == requested) {
            return requested;
        }
    }
    throw TDvdError(-EINVAL, Format("Title %d has no audio stream 0x%02X", title, requested));
}

int ChooseSubtitle(const TDVDTitleInfo& info, int requested, int title)
{
    if (requested == 0) {
        return 0;
    }
    for (int i = 0; i < info.SubtitleCount; ++i) {
        if (info.Subtitle[i].StreamID == requested) {
            return requested;
        }
    }
    throw TDvdError(-EINVAL, Format("Title %d has no subtitle stream 0x%02X", title, requested));
}

// Offset of the first selected packet stamped at or after pts in a pack, or -1.
int FirstPacketFrom(const std::uint8_t* pack, const TStreamSelection& selection, std::int64_t pts)
{
    TChosenPacket packets[MaxChosenPackets];
    const int n = ChosenPackets(pack, selection, packets, MaxChosenPackets);
    for (int i = 0; i < n; ++i) {
        if (packets[i].Pts >= pts) {
            return packets[i].Offset;
        }
    }
    return -1;
}

} // namespace

TTitleStream::TTitleStream(const TStreamName& name) : disc_(name.Path)
{
    const TDVDParams& p = name.Params;
    const TTitleLayout layout(disc_, p.Title);
    const TDVDTitleInfo info = MakeTitleInfo(layout);
    const int chapters = layout.ChapterCount();
    firstChapter_ = p.FromChapter <= 0 ? 1 : p.FromChapter;
    lastChapter_ = (p.ToChapter <= 0 || p.ToChapter > chapters) ? chapters : p.ToChapter;
    if (firstChapter_ > chapters) {
        throw TDvdError(-EINVAL, Format("Title %d has %d chapters, not %d", p.Title, chapters, firstChapter_));
    }
    if (firstChapter_ > lastChapter_) {
        throw TDvdError(-EINVAL, Format("Title %d: chapter range %d to %d is empty", p.Title, firstChapter_, lastChapter_));
    }
    if (p.AudioChannels < 0 || p.Deinterlace < 0 || p.Deinterlace > 1) {
        throw TDvdError(-EINVAL, Format("Bad DVD stream parameters AudioChannels=%d, Deinterlace=%d", p.AudioChannels,
                                        p.Deinterlace));
    }
    selection_.AudioID = ChooseAudio(info, p.AudioID, p.Title);
    selection_.SubtitleID = ChooseSubtitle(info, p.SubtitleID, p.Title);
    params_ = p;
    params_.FromChapter = firstChapter_;
    params_.ToChapter = lastChapter_;
    params_.AudioID = selection_.AudioID;
    info_ = MakeStreamInfo(layout, info, firstChapter_, lastChapter_, selection_.AudioID, selection_.SubtitleID);

    for (int c = firstChapter_; c <= lastChapter_; ++c) {
        for (const TCellSpan& cell : layout.ChapterCells(c)) {
            cellStart_.push_back(totalSectors_);
            cells_.push_back(cell);
            totalSectors_ += cell.SectorCount();
        }
    }
    vobs_ = disc_.OpenTitleVobs(layout.TitleSetNumber());
    chunk_.resize(static_cast<size_t>(ChunkSectors) * SectorSize);
    if (selection_.SubtitleID != 0) {
        rangeEnd_ = FindRangeEnd();
        if (rangeEnd_ >= 0) {
            FindSubtitleLeadOut();
        }
    }
    if (lastChapter_ < chapters && selection_.AudioID != 0) {
        FindLeadOut(layout.ChapterCells(lastChapter_ + 1).front());
    }
    if (cells_.front().FirstSector != layout.ChapterCells(1).front().FirstSector) {
        FindLeadIn();
    }
    if (selection_.SubtitleID != 0) {
        FindSubtitleLeadIn(layout);
    }
}

// Audio is muxed ahead of the video with the same time stamps, so a range cut at a cell
// starts with audio (and subtitles) from before its first picture: the output would open
// with a frozen picture and run long. Those packets become padding of the same size, so
// byte positions stay exact. The title's first cell has nothing earlier and is left alone.
// The decision is made once here, so a read after any seek delivers the same bytes.
void TTitleStream::FindLeadIn()
{
    if (Fill(0) < 0) {
        chunkSectors_ = 0;
        return;
    }
    const std::int64_t start = VobuStartPts(chunk_.data());
    if (start < 0) {
        chunkSectors_ = 0;
        return;
    }
    rangeStart_ = start;
    // Packets without a time stamp continue the frame before them, so a stream is dropped up
    // to its first packet stamped at or after the start. A stream not found within the scan
    // is dropped up to its end; subtitles may not come for minutes, hence the bound.
    constexpr std::uint64_t MaxScanSectors = 1024;
    const std::uint64_t scanEnd = std::min<std::uint64_t>(totalSectors_, MaxScanSectors);
    bool audioFound = selection_.AudioID == 0;
    bool subtitleFound = selection_.SubtitleID == 0;
    std::uint64_t sector = 0;
    while (sector < scanEnd && !(audioFound && subtitleFound)) {
        if (sector != 0 && Fill(sector) < 0) {
            break;
        }
        for (std::uint32_t s = 0; s < chunkSectors_ && sector < scanEnd && !(audioFound && subtitleFound); ++s, ++sector) {
            TChosenPacket packets[MaxChosenPackets];
            const int n = ChosenPackets(chunk_.data() + static_cast<size_t>(s) * SectorSize, selection_, packets,
                                        MaxChosenPackets);
            for (int i = 0; i < n; ++i) {
                const TChosenPacket& k = packets[i];
                const std::uint64_t at = sector * SectorSize + static_cast<std::uint64_t>(k.Offset);
                if (k.Pts >= start) {
                    if (k.Stream == selection_.AudioID && !audioFound) {
                        audioKeep_ = at;
                        audioFound = true;
                    } else if (k.Stream == selection_.SubtitleID && !subtitleFound) {
                        subtitleKeep_ = at;
                        subtitleFound = true;
                    }
                }
            }
        }
    }
    if (!audioFound) {
        audioKeep_ = sector * SectorSize;
    }
    if (!subtitleFound) {
        subtitleKeep_ = sector * SectorSize;
    }
    leadInSectors_ = sector;
    chunkSectors_ = 0; // the chunks read so far are refilled with the lead-in dropped
}

// A subpicture shows for as long as it says, and its packets need not lie near its time
// (authoring tools put them a second or more away): one on screen at the range's start may lie
// in the chapter before or in the range's first packs, which the lead-in drops, and one that
// shows inside the range may lie in the chapter after it. The units stamped inside the range
// (and the one showing at its start) that the range would not deliver are collected from
// there and delivered ahead of the range in packs of their own (the preface), cut to the
// range. Decided once here, as the lead-in is.
void TTitleStream::FindSubtitleLeadIn(const TTitleLayout& layout)
{
    if (rangeStart_ < 0) {
        if (!ReadRaw(cells_.front().FirstSector, 1)) {
            return;
        }
        rangeStart_ = VobuStartPts(chunk_.data());
        if (rangeStart_ < 0) {
            return;
        }
    }
    const TStreamSelection subtitles{0, selection_.SubtitleID};
    constexpr std::uint32_t MaxScanSectors = 4096;

    // Units in file order: each from its stamped packet on, its following packets appended.
    std::vector<TSubpictureUnit> units;
    bool stop = false;
    // Takes the chosen subtitle packets of a pack that start in [fromOffset, toOffset); a
    // packet stamped at or after stampLimit ends the collection.
    auto take = [&](const std::uint8_t* pack, int fromOffset, int toOffset, std::int64_t stampLimit) {
        TChosenPacket packets[MaxChosenPackets];
        const int n = ChosenPackets(pack, subtitles, packets, MaxChosenPackets);
        for (int i = 0; i < n && !stop; ++i) {
            int start = 0;
            int size = 0;
            if (packets[i].Offset < fromOffset || packets[i].Offset >= toOffset ||
                !SubstreamPayload(pack, packets[i].Offset, start, size)) {
                continue;
            }
            if (packets[i].Pts >= 0) {
                if (packets[i].Pts >= stampLimit) {
                    stop = true;
                    break;
                }
                units.push_back(TSubpictureUnit{packets[i].Pts, {}});
            } else if (units.empty()) {
                continue; // the rest of a unit that began before
            }
            units.back().Bytes.insert(units.back().Bytes.end(), pack + start, pack + start + size);
        }
    };
    // Reads disc sectors [first, last] forward, pack by pack.
    auto readForward = [&](std::uint32_t first, std::uint32_t last, int firstOffset, std::int64_t stampLimit) {
        for (std::uint32_t sector = first; sector <= last && !stop;) {
            const std::uint32_t count = std::min(ChunkSectors, last + 1 - sector);
            if (!ReadRaw(sector, count)) {
                stop = true;
                return;
            }
            for (std::uint32_t k = 0; k < count && !stop; ++k) {
                take(chunk_.data() + static_cast<size_t>(k) * SectorSize, sector + k == first ? firstOffset : 0,
                     SectorSize, stampLimit);
            }
            sector += count;
        }
    };

    // 1. Before the range: back from its start to the last unit stamped before it.
    std::vector<TCellSpan> before;
    for (int c = 1; c < firstChapter_; ++c) {
        for (const TCellSpan& cell : layout.ChapterCells(c)) {
            before.push_back(cell);
        }
    }
    struct TPlace {
        size_t Cell = 0;
        std::uint32_t Sector = 0; // on the disc
        int Offset = 0;
    };
    bool found = false;
    bool earlierFound = false;
    TPlace from;
    std::uint32_t scanned = 0;
    for (size_t ci = before.size(); ci-- > 0 && !earlierFound && scanned < MaxScanSectors;) {
        const TCellSpan& cell = before[ci];
        std::uint32_t end = cell.LastSector + 1;
        while (end > cell.FirstSector && !earlierFound && scanned < MaxScanSectors) {
            const std::uint32_t count = std::min({ChunkSectors, end - cell.FirstSector, MaxScanSectors - scanned});
            const std::uint32_t first = end - count;
            if (!ReadRaw(first, count)) {
                return;
            }
            for (std::uint32_t k = count; k-- > 0 && !earlierFound;) {
                TChosenPacket packets[MaxChosenPackets];
                const int n = ChosenPackets(chunk_.data() + static_cast<size_t>(k) * SectorSize, subtitles, packets,
                                            MaxChosenPackets);
                for (int i = n; i-- > 0 && !earlierFound;) {
                    if (packets[i].Pts >= 0) {
                        from = TPlace{ci, first + k, packets[i].Offset};
                        found = true;
                        earlierFound = packets[i].Pts < rangeStart_;
                    }
                }
            }
            scanned += count;
            end = first;
        }
    }
    const std::int64_t noLimit = INT64_MAX;
    if (found) {
        for (size_t ci = from.Cell; ci < before.size() && !stop; ++ci) {
            const bool first = ci == from.Cell;
            readForward(first ? from.Sector : before[ci].FirstSector, before[ci].LastSector, first ? from.Offset : 0,
                        noLimit);
        }
    }

    // 2. The range's own packs before the first subtitle packet it keeps (the lead-in drops them).
    const std::uint64_t keptFrom = leadInSectors_ > 0 ? subtitleKeep_ : 0;
    for (size_t ci = 0; ci < cells_.size() && !stop; ++ci) {
        for (std::uint32_t s = 0; s < cells_[ci].SectorCount() && !stop; s += ChunkSectors) {
            const std::uint64_t delivered = cellStart_[ci] + s;
            if (delivered * SectorSize >= keptFrom) {
                stop = true;
                break;
            }
            const std::uint32_t count = std::min(ChunkSectors, cells_[ci].SectorCount() - s);
            if (!ReadRaw(cells_[ci].FirstSector + s, count)) {
                stop = true;
                break;
            }
            for (std::uint32_t k = 0; k < count && !stop; ++k) {
                const std::uint64_t packAt = (delivered + k) * SectorSize;
                if (packAt >= keptFrom) {
                    stop = true;
                    break;
                }
                const int toOffset = static_cast<int>(std::min<std::uint64_t>(SectorSize, keptFrom - packAt));
                take(chunk_.data() + static_cast<size_t>(k) * SectorSize, 0, toOffset, noLimit);
            }
        }
    }
    stop = false;

    // 3. After the range: the units stamped before its end, up to the first stamped after it.
    // Packets before the first stamped one there continue a unit of the range's own.
    if (rangeEnd_ >= 0) {
        const size_t inRange = units.size();
        units.push_back(TSubpictureUnit{INT64_MAX, {}}); // takes those packets, left out below
        std::uint32_t ahead = 0;
        for (int c = lastChapter_ + 1; c <= layout.ChapterCount() && !stop && ahead < MaxScanSectors; ++c) {
            for (const TCellSpan& cell : layout.ChapterCells(c)) {
                if (stop || ahead >= MaxScanSectors) {
                    break;
                }
                const std::uint32_t count = std::min(cell.SectorCount(), MaxScanSectors - ahead);
                readForward(cell.FirstSector, cell.FirstSector + count - 1, 0, rangeEnd_);
                ahead += count;
            }
        }
        units[inRange].Bytes.clear();
    }

    // Whole units only; of those stamped before the start only the last, while it shows there.
    size_t lastEarlier = units.size();
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].Pts < rangeStart_) {
            lastEarlier = i;
        }
    }
    std::vector<TSubpictureUnit> preface;
    for (size_t i = 0; i < units.size(); ++i) {
        TSubpictureUnit& unit = units[i];
        if (unit.Bytes.size() < 2) {
            continue;
        }
        const size_t declared = static_cast<size_t>((unit.Bytes[0] << 8) | unit.Bytes[1]);
        if (declared < 4 || unit.Bytes.size() < declared) {
            continue;
        }
        unit.Bytes.resize(declared);
        if (rangeEnd_ >= 0 && unit.Pts >= rangeEnd_) {
            continue;
        }
        if (unit.Pts >= rangeStart_) {
            if (rangeEnd_ >= 0) {
                ClipSubpictureEnd(unit, rangeEnd_);
            }
            preface.push_back(std::move(unit));
            continue;
        }
        const TSubpictureTimes times = SubpictureTimes(unit.Bytes);
        if (i == lastEarlier && times.Valid && (times.Hide < 0 || unit.Pts + times.Hide > rangeStart_)) {
            ClipSubpictureStart(unit, rangeStart_);
            if (rangeEnd_ >= 0) {
                ClipSubpictureEnd(unit, rangeEnd_);
            }
            preface.insert(preface.begin(), std::move(unit));
        }
    }
    if (preface.empty()) {
        return;
    }
    // The packs open with the range's first pack header.
    if (!ReadRaw(cells_.front().FirstSector, 1)) {
        return;
    }
    preface_ = SubpicturePacks(preface, selection_.SubtitleID, chunk_.data());
}

std::int64_t TTitleStream::FindRangeEnd()
{
    // The last navigation pack of the range, searched back from its end.
    constexpr std::uint32_t MaxBackSectors = 4096;
    std::uint32_t scanned = 0;
    for (size_t ci = cells_.size(); ci-- > 0 && scanned < MaxBackSectors;) {
        const TCellSpan& cell = cells_[ci];
        std::uint32_t end = cell.LastSector + 1;
        while (end > cell.FirstSector && scanned < MaxBackSectors) {
            const std::uint32_t count = std::min({ChunkSectors, end - cell.FirstSector, MaxBackSectors - scanned});
            const std::uint32_t first = end - count;
            if (!ReadRaw(first, count)) {
                return -1;
            }
            for (std::uint32_t k = count; k-- > 0;) {
                const std::int64_t pts = VobuEndPts(chunk_.data() + static_cast<size_t>(k) * SectorSize);
                if (pts >= 0) {
                    return pts;
                }
            }
            scanned += count;
            end = first;
        }
    }
    return -1;
}

// A subpicture shows for as long as it says, so the range's last one may outlast the range's
// last picture: it is made to hide there. One stamped after that picture shows nothing of the
// range and is left out. Decided once here, as the lead-in is.
void TTitleStream::FindSubtitleLeadOut()
{
    const TStreamSelection subtitles{0, selection_.SubtitleID};
    struct TStart {
        std::uint64_t At = 0; // delivered byte position of the unit's first packet
        std::int64_t Pts = 0;
    };
    // Back from the end to the last unit stamped before the range's end.
    constexpr std::uint32_t MaxBackSectors = 4096;
    std::uint32_t scanned = 0;
    bool found = false;
    TStart last;
    for (size_t ci = cells_.size(); ci-- > 0 && !found && scanned < MaxBackSectors;) {
        const TCellSpan& cell = cells_[ci];
        std::uint32_t end = cell.LastSector + 1;
        while (end > cell.FirstSector && !found && scanned < MaxBackSectors) {
            const std::uint32_t count = std::min({ChunkSectors, end - cell.FirstSector, MaxBackSectors - scanned});
            const std::uint32_t first = end - count;
            if (!ReadRaw(first, count)) {
                return;
            }
            for (std::uint32_t k = count; k-- > 0 && !found;) {
                TChosenPacket packets[MaxChosenPackets];
                const int n = ChosenPackets(chunk_.data() + static_cast<size_t>(k) * SectorSize, subtitles, packets,
                                            MaxChosenPackets);
                const std::uint64_t delivered = cellStart_[ci] + (first + k - cell.FirstSector);
                for (int i = n; i-- > 0 && !found;) {
                    if (packets[i].Pts < 0) {
                        continue;
                    }
                    const TStart start{delivered * SectorSize + static_cast<std::uint64_t>(packets[i].Offset), packets[i].Pts};
                    if (start.Pts >= rangeEnd_) {
                        subtitleDropFrom_ = start.At;
                    } else {
                        last = start;
                        found = true;
                    }
                }
            }
            scanned += count;
            end = first;
        }
    }
    if (!found) {
        return;
    }
    // The unit's bytes, each with its delivered position, up to its declared size.
    TSubpictureUnit unit{last.Pts, {}};
    std::vector<std::uint64_t> where;
    bool complete = false;
    for (size_t ci = 0; ci < cells_.size() && !complete; ++ci) {
        const std::uint64_t cellFirst = cellStart_[ci];
        const std::uint64_t cellEnd = cellFirst + cells_[ci].SectorCount();
        if (cellEnd * SectorSize <= last.At) {
            continue;
        }
        for (std::uint64_t s = std::max(cellFirst, last.At / SectorSize); s < cellEnd && !complete;) {
            const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(ChunkSectors, cellEnd - s));
            if (!ReadRaw(cells_[ci].FirstSector + static_cast<std::uint32_t>(s - cellFirst), count)) {
                return;
            }
            for (std::uint32_t k = 0; k < count && !complete; ++k) {
                const std::uint8_t* pack = chunk_.data() + static_cast<size_t>(k) * SectorSize;
                TChosenPacket packets[MaxChosenPackets];
                const int n = ChosenPackets(pack, subtitles, packets, MaxChosenPackets);
                for (int i = 0; i < n && !complete; ++i) {
                    const std::uint64_t at = (s + k) * SectorSize + static_cast<std::uint64_t>(packets[i].Offset);
                    int start = 0;
                    int size = 0;
                    if (at < last.At || !SubstreamPayload(pack, packets[i].Offset, start, size) ||
                        (at > last.At && packets[i].Pts >= 0)) {
                        continue;
                    }
                    for (int b = 0; b < size; ++b) {
                        unit.Bytes.push_back(pack[start + b]);
                        where.push_back((s + k) * SectorSize + static_cast<std::uint64_t>(start + b));
                    }
                    complete = unit.Bytes.size() >= 2 &&
                               unit.Bytes.size() >= static_cast<size_t>((unit.Bytes[0] << 8) | unit.Bytes[1]);
                }
            }
            s += count;
        }
    }
    if (!complete) {
        return;
    }
    unit.Bytes.resize(static_cast<size_t>((unit.Bytes[0] << 8) | unit.Bytes[1]));
    const TSubpictureTimes times = SubpictureTimes(unit.Bytes);
    if (!times.Valid || times.Hide < 0 || unit.Pts + times.Hide <= rangeEnd_) {
        return;
    }
    const std::vector<std::uint8_t> before = unit.Bytes;
    ClipSubpictureEnd(unit, rangeEnd_);
    for (size_t b = 0; b < before.size(); ++b) {
        if (unit.Bytes[b] != before[b]) {
            subtitlePatches_.emplace_back(where[b], unit.Bytes[b]);
        }
    }
}

void TTitleStream::PatchSubtitles(std::uint8_t* pack, std::uint64_t sector) const
{
    const std::uint64_t first = sector * SectorSize;
    const std::uint64_t end = first + SectorSize;
    for (const auto& [at, value] : subtitlePatches_) {
        if (at >= first && at < end) {
            pack[at - first] = value;
        }
    }
    if (end <= subtitleDropFrom_) {
        return;
    }
    const TStreamSelection subtitles{0, selection_.SubtitleID};
    TChosenPacket packets[MaxChosenPackets];
    const int n = ChosenPackets(pack, subtitles, packets, MaxChosenPackets);
    for (int i = 0; i < n; ++i) {
        if (first + static_cast<std::uint64_t>(packets[i].Offset) >= subtitleDropFrom_) {
            PadPacket(pack, packets[i].Offset);
        }
    }
}

// The sound of a picture is multiplexed up to half a second after it, so a range cut before
// the title's end would lose the sound of its last pictures to the next chapter's packs.
// Those packs follow, as far as the first sound packet stamped at or after the next cell's
// start, with everything else in them padded. Decided once here, as the lead-in is.
void TTitleStream::FindLeadOut(const TCellSpan& next)
{
    if (next.FirstSector != cells_.back().LastSector + 1) {
        return;
    }
    constexpr std::uint32_t MaxScanSectors = 1024;
    const std::uint32_t limit = std::min(next.SectorCount(), MaxScanSectors);
    const TStreamSelection sound{selection_.AudioID, 0};
    std::int64_t end = -1;
    for (std::uint32_t s = 0; s < limit; s += ChunkSectors) {
        const std::uint32_t count = std::min(ChunkSectors, limit - s);
        if (!ReadRaw(next.FirstSector + s, count)) {
            return;
        }
        if (s == 0) {
            end = VobuStartPts(chunk_.data()); // the next cell's start: where the range's pictures end
            if (end < 0) {
                return;
            }
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            const int offset = FirstPacketFrom(chunk_.data() + static_cast<size_t>(k) * SectorSize, sound, end);
            if (offset >= 0) {
                const std::uint32_t sectors = s + k + 1;
                leadOutStart_ = totalSectors_;
                soundStop_ = (totalSectors_ + s + k) * SectorSize + static_cast<std::uint64_t>(offset);
                cellStart_.push_back(totalSectors_);
                cells_.push_back(TCellSpan{next.FirstSector, next.FirstSector + sectors - 1, 0.0});
                totalSectors_ += sectors;
                return;
            }
        }
    }
    // No sound of the next cell's own time within reach: the range ends with its cells.
}

void TTitleStream::KeepLeadOutSound(std::uint8_t* pack, std::uint64_t sector) const
{
    PadPictureAndSubtitle(pack);
    TChosenPacket packets[MaxChosenPackets];
    const int n = ChosenPackets(pack, selection_, packets, MaxChosenPackets);
    for (int i = 0; i < n; ++i) {
        const std::uint64_t at = sector * SectorSize + static_cast<std::uint64_t>(packets[i].Offset);
        if (packets[i].Stream == selection_.AudioID && at >= soundStop_) {
            PadPacket(pack, packets[i].Offset);
        }
    }
}

bool TTitleStream::ReadRaw(std::uint32_t discSector, std::uint32_t count)
{
    chunkSectors_ = 0; // the chunk no longer holds delivered sectors
    return DVDReadBlocks(vobs_.get(), static_cast<int>(discSector), count, chunk_.data()) == static_cast<ssize_t>(count);
}

void TTitleStream::DropLeadIn(std::uint8_t* pack, std::uint64_t sector) const
{
    TChosenPacket packets[MaxChosenPackets];
    const int n = ChosenPackets(pack, selection_, packets, MaxChosenPackets);
    for (int i = 0; i < n; ++i) {
        const std::uint64_t at = sector * SectorSize + static_cast<std::uint64_t>(packets[i].Offset);
        const std::uint64_t keep = packets[i].Stream == selection_.AudioID ? audioKeep_ : subtitleKeep_;
        if (at < keep) {
            PadPacket(pack, packets[i].Offset);
        } else if (at == audioKeep_ && packets[i].Stream == selection_.AudioID) {
            DropFrameTail(pack, packets[i].Offset);
        }
    }
}

int TTitleStream::Fill(std::uint64_t sector)
{
    // The cell holding the sector: the last one starting at or before it.
    const auto it = std::upper_bound(cellStart_.begin(), cellStart_.end(), sector);
    const size_t cellIndex = static_cast<size_t>(it - cellStart_.begin()) - 1;
    const TCellSpan& cell = cells_[cellIndex];
    const std::uint64_t inCell = sector - cellStart_[cellIndex];
    const std::uint32_t discSector = cell.FirstSector + static_cast<std::uint32_t>(inCell);
    // A drive reads whole ECC blocks: a read ends on a block's end, so that the next one
    // starts on a block and takes two whole blocks.
    const std::uint32_t toBlockEnd = ChunkSectors - discSector % EccSectors;
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(toBlockEnd, cell.SectorCount() - inCell));

    chunkSectors_ = 0;
    const ssize_t got = DVDReadBlocks(vobs_.get(), static_cast<int>(discSector), count, chunk_.data());
    if (got <= 0) {
        SetLastError(Format("Read error at sector %u of '%s'%s%s", discSector, disc_.Path().c_str(),
                            disc_.LastMessage().empty() ? "" : ": ", disc_.LastMessage().c_str()));
        return -EIO;
    }
    const std::uint32_t read = static_cast<std::uint32_t>(std::min<ssize_t>(got, count));
    for (std::uint32_t s = 0; s < read; ++s) {
        std::uint8_t* pack = chunk_.data() + static_cast<size_t>(s) * SectorSize;
        if (FilterPack(pack, selection_) == TPackState::Scrambled) {
            SetLastError(EncryptedDiscText(disc_.Path()));
            return -EACCES;
        }
        if (sector + s < leadInSectors_) {
            DropLeadIn(pack, sector + s);
        }
        PatchSubtitles(pack, sector + s);
        if (sector + s >= leadOutStart_) {
            KeepLeadOutSound(pack, sector + s);
        }
    }
    chunkFirst_ = sector;
    chunkSectors_ = read;
    return 0;
}

int TTitleStream::Read(std::uint8_t* buffer, int size)
{
    if (size < 0) {
        return -EINVAL;
    }
    int done = 0;
    const auto prefaceSize = static_cast<std::int64_t>(preface_.size());
    while (done < size && position_ < Size()) {
        if (position_ < prefaceSize) {
            const size_t n = static_cast<size_t>(std::min<std::int64_t>(prefaceSize - position_, size - done));
            std::memcpy(buffer + done, preface_.data() + position_, n);
            done += static_cast<int>(n);
            position_ += static_cast<std::int64_t>(n);
            continue;
        }
        const std::int64_t inRange = position_ - prefaceSize;
        const std::uint64_t sector = static_cast<std::uint64_t>(inRange) / SectorSize;
        if (chunkSectors_ == 0 || sector < chunkFirst_ || sector >= chunkFirst_ + chunkSectors_) {
            const int rc = Fill(sector);
            if (rc < 0) {
                return done > 0 ? done : rc; // the error comes again on the next read
            }
        }
        const std::uint64_t chunkStart = chunkFirst_ * SectorSize;
        const std::uint64_t chunkEnd = (chunkFirst_ + chunkSectors_) * SectorSize;
        const std::uint64_t from = static_cast<std::uint64_t>(inRange);
        const size_t n = static_cast<size_t>(std::min<std::uint64_t>(chunkEnd - from, static_cast<std::uint64_t>(size - done)));
        std::memcpy(buffer + done, chunk_.data() + (from - chunkStart), n);
        done += static_cast<int>(n);
        position_ += static_cast<std::int64_t>(n);
    }
    return done;
}

std::int64_t TTitleStream::Seek(std::int64_t offset, int whence)
{
    std::int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position_; break;
    case SEEK_END: base = Size(); break;
    default: return -EINVAL;
    }
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        return -EINVAL;
    }
    position_ = base + offset;
    return position_;
}

} // namespace dvddec
