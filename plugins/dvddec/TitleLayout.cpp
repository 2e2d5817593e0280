/*
 * Resolves a title into its title set, the program chains it uses and, for each chapter, the
 * angle-1 cells that play it. The disc constructor finds the title's set and its number within the
 * set and hands them to the second constructor. The second constructor checks the set's tables and
 * calls ProgramCells for each chapter. DvdTimeSeconds turns the BCD playing times of cells and
 * chains into seconds.
 */
#include "plugins/dvddec/TitleLayout.h"

#include <algorithm>
#include <cerrno>

#include "plugins/dvddec/DvdError.h"

namespace dvddec {

namespace {

// Example: 0x59 gives 59.
int Bcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

// The cells of program pgn of a program chain, angle 1 only.
std::vector<TCellSpan> ProgramCells(const pgc_t& pgc, int pgn, int titleNumber, int chapter)
{
    auto fail = [&](const char* what) {
        return TDvdError(-EINVAL, Format("Title %d chapter %d: %s", titleNumber, chapter, what));
    };
    if (pgn < 1 || pgn > pgc.nr_of_programs || !pgc.program_map || !pgc.cell_playback) {
        throw fail("no such program in its program chain");
    }
    const int firstCell = pgc.program_map[pgn - 1];
    // Example: a chain of 9 cells whose three programs start at cells 1, 4 and 7 gives program 2
    // cells 4 to 6 and program 3 cells 7 to 9.
    const int lastCell = pgn < pgc.nr_of_programs ? pgc.program_map[pgn] - 1 : pgc.nr_of_cells;
    if (firstCell < 1 || lastCell > pgc.nr_of_cells || lastCell < firstCell) {
        throw fail("bad cell numbers in the program map");
    }
    std::vector<TCellSpan> cells;
    for (int c = firstCell; c <= lastCell; ++c) {
        const cell_playback_t& cp = pgc.cell_playback[c - 1];
        // From an angle block, only the first cell is kept, which is the cell of angle 1. Cells
        // outside blocks are kept as well.
        if (cp.block_type == BLOCK_TYPE_ANGLE_BLOCK && cp.block_mode != BLOCK_MODE_FIRST_CELL &&
            cp.block_mode != BLOCK_MODE_NOT_IN_BLOCK) {
            continue; // other angles of the block
        }
        if (cp.last_sector < cp.first_sector) {
            throw fail("a cell ends before it starts");
        }
        cells.push_back({cp.first_sector, cp.last_sector, DvdTimeSeconds(cp.playback_time)});
    }
    if (cells.empty()) {
        throw fail("no cells");
    }
    return cells;
}

} // namespace

double DvdTimeSeconds(const dvd_time_t& t)
{
    const int rateBits = (t.frame_u >> 6) & 3;
    // The top two bits of frame_u give the rate, and any other code drops the frames. Example:
    // 01:30:15 with frame_u 0xD2 (rate 3, frame 12) gives 5415 + 12 / 29.97 ≈ 5415.4 s.
    const double fps = rateBits == 1 ? 25.0 : rateBits == 3 ? 30000.0 / 1001.0 : 0.0;
    double s = Bcd(t.hour) * 3600.0 + Bcd(t.minute) * 60.0 + Bcd(t.second);
    if (fps > 0) {
        s += Bcd(t.frame_u & 0x3F) / fps;
    }
    return s;
}

TTitleLayout::TTitleLayout(TDvdDisc& disc, int titleNumber) : titleNumber_(titleNumber)
{
    const title_info_t* entry = disc.TitleEntry(titleNumber);
    if (!entry) {
        throw TDvdError(-EINVAL, Format("Title %d is not on the DVD (it has %d)", titleNumber, disc.TitleCount()));
    }
    // A title set that fails to load is reported with the reason the disc recorded. On success,
    // the second constructor does the checks, and its result is assigned into this object.
    const ifo_handle_t* vts = disc.TitleSet(entry->title_set_nr);
    if (!vts) {
        throw TDvdError(-EINVAL, Format("Title %d: the information of title set %d cannot be read: %s", titleNumber,
                                        entry->title_set_nr, disc.TitleSetFailure(entry->title_set_nr).c_str()));
    }
    *this = TTitleLayout(*vts, titleNumber, entry->title_set_nr, entry->vts_ttn);
}

// Only a pointer to vts is kept, so the handle must outlive the layout.
TTitleLayout::TTitleLayout(const ifo_handle_t& vts, int titleNumber, int vtsn, int ttn)
    : titleNumber_(titleNumber), vtsn_(vtsn), ttn_(ttn), vts_(&vts)
{
    if (!vts_->vts_ptt_srpt || !vts_->vts_pgcit) {
        throw TDvdError(-EINVAL, Format("Title %d: title set %d has no title tables", titleNumber, vtsn_));
    }
    const vts_ptt_srpt_t& ptts = *vts_->vts_ptt_srpt;
    if (ttn_ < 1 || ttn_ > ptts.nr_of_srpts || !ptts.title) {
        throw TDvdError(-EINVAL, Format("Title %d: title set %d has no title %d", titleNumber, vtsn_, ttn_));
    }
    const ttu_t& ttu = ptts.title[ttn_ - 1];
    if (ttu.nr_of_ptts < 1 || !ttu.ptt) {
        throw TDvdError(-EINVAL, Format("Title %d has no chapters", titleNumber));
    }
    const pgcit_t& pgcit = *vts_->vts_pgcit;
    for (int c = 1; c <= ttu.nr_of_ptts; ++c) {
        const ptt_info_t& ptt = ttu.ptt[c - 1];
        if (ptt.pgcn < 1 || ptt.pgcn > pgcit.nr_of_pgci_srp || !pgcit.pgci_srp || !pgcit.pgci_srp[ptt.pgcn - 1].pgc) {
            throw TDvdError(-EINVAL, Format("Title %d chapter %d: no program chain %d", titleNumber, c, ptt.pgcn));
        }
        const pgc_t* pgc = pgcit.pgci_srp[ptt.pgcn - 1].pgc;
        // Each chain appears once in pgcs_, in the order the chapters first use it. chapters_
        // holds one cell list per chapter, with chapter c at index c - 1.
        if (std::find(pgcs_.begin(), pgcs_.end(), pgc) == pgcs_.end()) {
            pgcs_.push_back(pgc);
        }
        chapters_.push_back(ProgramCells(*pgc, ptt.pgn, titleNumber, c));
    }
}

} // namespace dvddec
