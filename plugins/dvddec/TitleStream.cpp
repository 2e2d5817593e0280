#include "plugins/dvddec/TitleStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/EncryptionCheck.h"
#include "plugins/dvddec/StreamInfo.h"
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
    if (lastChapter_ < chapters && selection_.AudioID != 0) {
        FindLeadOut(layout.ChapterCells(lastChapter_ + 1).front());
    }
    if (cells_.front().FirstSector != layout.ChapterCells(1).front().FirstSector) {
        FindLeadIn();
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
    while (done < size && position_ < Size()) {
        const std::uint64_t sector = static_cast<std::uint64_t>(position_) / SectorSize;
        if (chunkSectors_ == 0 || sector < chunkFirst_ || sector >= chunkFirst_ + chunkSectors_) {
            const int rc = Fill(sector);
            if (rc < 0) {
                return done > 0 ? done : rc; // the error comes again on the next read
            }
        }
        const std::uint64_t chunkStart = chunkFirst_ * SectorSize;
        const std::uint64_t chunkEnd = (chunkFirst_ + chunkSectors_) * SectorSize;
        const std::uint64_t from = static_cast<std::uint64_t>(position_);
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
