#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "plugins/dvddec/DvdDisc.h"
#include "plugins/dvddec/PackFilter.h"
#include "plugins/dvddec/StreamName.h"
#include "plugins/dvddec/TitleLayout.h"

namespace dvddec {

// The delivered program stream of one title's chapter range: the cells' sectors one after
// the other, each pack filtered for the chosen audio and subtitle streams. Byte positions
// map one to one onto sectors, so the size is known up front and any position can be read.
class TTitleStream {
public:
    // Throws TDvdError for a disc, title, chapter range or stream id that does not exist.
    explicit TTitleStream(const TStreamName& name);

    // Bytes read, 0 at the end, or a negative errno value (the last error text is set).
    int Read(std::uint8_t* buffer, int size);
    std::int64_t Seek(std::int64_t offset, int whence);
    std::int64_t Size() const
    {
        return static_cast<std::int64_t>(preface_.size()) + static_cast<std::int64_t>(totalSectors_) * SectorSize;
    }

    int FirstChapter() const { return firstChapter_; }
    int LastChapter() const { return lastChapter_; }
    const TStreamSelection& Selection() const { return selection_; }
    // The parameters in effect: chapters clamped, the audio id resolved.
    const TDVDParams& Params() const { return params_; }
    const TDVDStreamInfo& Info() const { return info_; }

private:
    static constexpr std::uint32_t ChunkSectors = 32;
    static constexpr std::uint32_t EccSectors = 16; // sectors of one ECC block of the disc

    // Reads the chunk holding a delivered sector. 0 or a negative errno value.
    int Fill(std::uint64_t sector);
    // Finds where the chosen streams reach the range's first picture time (see the .cpp).
    void FindLeadIn();
    // The subpictures of the chosen subtitle that are on screen at the range's start, or come
    // later, but lie in the chapters before it: delivered first (the preface), the one
    // already showing cut to start at the range's first picture.
    void FindSubtitleLeadIn(const TTitleLayout& layout);
    // The end time of the range's last VOBU (90 kHz), or -1.
    std::int64_t FindRangeEnd();
    // The range's last subpicture hides at the range's end at the latest, and those stamped
    // after that end are left out (patches applied as the packs are read).
    void FindSubtitleLeadOut();
    // Applies the subtitle patches to a pack at a delivered sector.
    void PatchSubtitles(std::uint8_t* pack, std::uint64_t sector) const;
    // Pads the chosen packets before their lead-in end in a pack at a delivered sector; the
    // first sound packet kept loses the end of the frame before it.
    void DropLeadIn(std::uint8_t* pack, std::uint64_t sector) const;
    // Appends the packs after the range that still carry the sound of its last pictures.
    void FindLeadOut(const TCellSpan& next);
    // Leaves only that sound in a lead-out pack at a delivered sector.
    void KeepLeadOutSound(std::uint8_t* pack, std::uint64_t sector) const;
    // Reads count sectors of the title set's VOBs into the chunk as they are on the disc.
    bool ReadRaw(std::uint32_t discSector, std::uint32_t count);

    TDvdDisc disc_;
    TDvdFilePtr vobs_;
    std::vector<TCellSpan> cells_;
    std::vector<std::uint64_t> cellStart_; // delivered sector of each cell's first sector
    std::uint64_t totalSectors_ = 0;
    TStreamSelection selection_;
    TDVDParams params_{};
    TDVDStreamInfo info_{};
    int firstChapter_ = 0;
    int lastChapter_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::uint8_t> chunk_;
    std::uint64_t chunkFirst_ = 0;
    std::uint32_t chunkSectors_ = 0;
    // Delivered byte position of the first kept packet of the chosen audio and subtitle;
    // their packets before it become padding. leadInSectors_: sectors this applies to.
    std::uint64_t audioKeep_ = 0;
    std::uint64_t subtitleKeep_ = 0;
    std::uint64_t leadInSectors_ = 0;
    // The range's first picture time (90 kHz), -1 when the range starts the title; the end
    // of its last picture, -1 when not known.
    std::int64_t rangeStart_ = -1;
    std::int64_t rangeEnd_ = -1;
    // Bytes of the range's last subpicture changed to end it with the range (delivered byte
    // position, value), and where the subpictures stamped after the range's end begin.
    std::vector<std::pair<std::uint64_t, std::uint8_t>> subtitlePatches_;
    std::uint64_t subtitleDropFrom_ = UINT64_MAX;
    // Packs delivered before the range's own (whole sectors); positions past them map onto
    // the range's sectors.
    std::vector<std::uint8_t> preface_;
    // Delivered sector where the lead-out starts (none: past the end), and the delivered byte
    // position of the first sound packet past the range's last picture.
    std::uint64_t leadOutStart_ = UINT64_MAX;
    std::uint64_t soundStop_ = 0;
};

} // namespace dvddec
