#pragma once
#include <cstdint>
#include <vector>

#include "plugins/dvddec/DvdDisc.h"

namespace dvddec {

// One cell to play: sectors relative to the title set's VOB data.
struct TCellSpan {
    std::uint32_t FirstSector = 0;
    std::uint32_t LastSector = 0;
    double Seconds = 0.0;
    std::uint32_t SectorCount() const { return LastSector - FirstSector + 1; }
};

// Seconds of a DVD time (BCD with the frame rate in the top bits of the frame byte).
double DvdTimeSeconds(const dvd_time_t& t);

// Where a title lives and what its chapters play. Every index of the IFO tables is checked
// once here, so a damaged IFO gives a failure and never a read out of bounds.
class TTitleLayout {
public:
    // Throws TDvdError (-EINVAL) when the title cannot be played.
    TTitleLayout(TDvdDisc& disc, int titleNumber);
    // The same from a title set's information: title titleNumber is title ttn of set vtsn.
    TTitleLayout(const ifo_handle_t& vts, int titleNumber, int vtsn, int ttn);

    int TitleNumber() const { return titleNumber_; }
    int TitleSetNumber() const { return vtsn_; }
    int TitleSetTitle() const { return ttn_; }
    const ifo_handle_t& TitleSet() const { return *vts_; }
    int ChapterCount() const { return static_cast<int>(chapters_.size()); }
    // The program chains of the title in chapter order, each once.
    const std::vector<const pgc_t*>& ProgramChains() const { return pgcs_; }
    // Cells of one chapter (1-based), angle 1, in program-chain order.
    const std::vector<TCellSpan>& ChapterCells(int chapter) const { return chapters_.at(static_cast<size_t>(chapter - 1)); }

private:
    int titleNumber_;
    int vtsn_ = 0;
    int ttn_ = 0;
    const ifo_handle_t* vts_ = nullptr;
    std::vector<const pgc_t*> pgcs_;
    std::vector<std::vector<TCellSpan>> chapters_;
};

} // namespace dvddec
