/*
 * Builds the stream record for a chapter range and converts DVD palette entries to RGB.
 * MakeStreamInfo adds up cell playing times chapter by chapter and takes the languages of the
 * chosen audio and subtitle streams from the title record. It converts the first program chain's
 * 16 colours with PaletteRgb.
 */
#include "plugins/dvddec/StreamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dvddec {

namespace {

std::uint32_t Clamp8(double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

std::uint32_t PaletteRgb(std::uint32_t ycrcb)
{
    // Video range is stretched to full range: Y 235 with Cr and Cb at 128 gives 1.164 * 219 ≈ 255,
    // which is white, and Y 16 gives 0. Clamp8 rounds each channel and holds it in 0..255.
    const double y = 1.164 * (static_cast<double>((ycrcb >> 16) & 0xFF) - 16.0);
    const double cr = static_cast<double>((ycrcb >> 8) & 0xFF) - 128.0;
    const double cb = static_cast<double>(ycrcb & 0xFF) - 128.0;
    return Clamp8(y + 1.596 * cr) << 16 | Clamp8(y - 0.813 * cr - 0.391 * cb) << 8 | Clamp8(y + 2.018 * cb);
}

TDVDStreamInfo MakeStreamInfo(const TTitleLayout& layout, const TDVDTitleInfo& title, int first, int last, int audioId,
                              int subtitleId)
{
    TDVDStreamInfo info;
    std::memset(&info, 0, sizeof info);
    double at = 0.0;
    for (int c = first; c <= last; ++c) {
        // Marks are milliseconds from the range's start: chapters of 10.5 s and 20 s give marks of
        // 0 and 10500 and a Duration of 30500. Chapters past the cap still add to the duration.
        if (info.ChapterCount < DVD_MAX_CHAPTERS) {
            info.ChapterStart[info.ChapterCount++] = static_cast<std::uint32_t>(std::lround(at * 1000.0));
        }
        for (const TCellSpan& cell : layout.ChapterCells(c)) {
            at += cell.Seconds;
        }
    }
    info.Duration = static_cast<std::uint32_t>(std::lround(at * 1000.0));
    info.AudioID = audioId;
    // A stream ID with no match leaves the language code zeroed by the memset; if several match,
    // the last one wins.
    for (int i = 0; i < title.AudioCount; ++i) {
        if (title.Audio[i].StreamID == audioId) {
            std::memcpy(info.AudioLangCode, title.Audio[i].LangCode, sizeof info.AudioLangCode);
        }
    }
    info.SubtitleID = subtitleId;
    for (int i = 0; i < title.SubtitleCount; ++i) {
        if (title.Subtitle[i].StreamID == subtitleId) {
            std::memcpy(info.SubtitleLangCode, title.Subtitle[i].LangCode, sizeof info.SubtitleLangCode);
        }
    }
    // The colours of the title's first program chain (titles of several chains share them
    // on the discs seen).
    const auto& chains = layout.ProgramChains();
    if (!chains.empty()) {
        const pgc_t& pgc = *chains.front();
        for (int i = 0; i < 16; ++i) {
            info.Palette[i] = PaletteRgb(pgc.palette[i]);
        }
        info.PaletteValid = 1;
    }
    info.Width = title.Width;
    info.Height = title.Height;
    return info;
}

} // namespace dvddec
