/*
 * Builds a title's record from its title set's attributes and the program chains that a
 * TTitleLayout resolved. MakeTitleInfo takes the video format and size from the set's video
 * attributes. It lists the audio and subtitle streams that the first chain marks present, with
 * their stream IDs and languages. It computes chapter starts and the sector count from the
 * layout's cells. ReadTitleInfo adds the angle count, a cadence scan for 29.97 fps titles, and the
 * disc's backup flags.
 */
#include "plugins/dvddec/TitleInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "plugins/dvddec/LanguageNames.h"
#include "plugins/dvddec/PictureCadence.h"

namespace dvddec {

namespace {

template <size_t N>
void CopyText(char (&dest)[N], const std::string& text)
{
    // Text longer than the array is cut to N - 1 characters, so the terminator always fits.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// DVD audio coding modes (audio_attr_t::audio_format).
bool AudioFormat(int coding, int streamNumber, int& formatCode, int& streamId)
{
    switch (coding) {
    // Each format has its own stream ID base: physical stream 1 gives 0x81 in AC-3 and 0x89 in
    // DTS.
    case 0: formatCode = DVD_FORMAT_AC3; streamId = 0x80 + streamNumber; return true;
    case 2:
    case 3: formatCode = DVD_FORMAT_MPA; streamId = 0xC0 + streamNumber; return true;
    case 4: formatCode = DVD_FORMAT_LPCM; streamId = 0xA0 + streamNumber; return true;
    case 6: formatCode = DVD_FORMAT_DTS; streamId = 0x88 + streamNumber; return true;
    default: return false;
    }
}

// The physical stream behind audio stream n when the program chain marks it present, else -1.
int AudioStreamNumber(const pgc_t& pgc, int n)
{
    const std::uint16_t control = pgc.audio_control[n];
    // Bit 15 marks the stream present, and bits 10-8 hold its number: 0x8200 gives 2.
    return (control & 0x8000) ? (control >> 8) & 0x07 : -1;
}

// The same for subtitles; the chain names a stream per display mode (4:3 or wide).
int SubtitleStreamNumber(const pgc_t& pgc, bool wide, int n)
{
    const std::uint32_t control = pgc.subp_control[n];
    if (!(control & 0x80000000u)) {
        return -1;
    }
    // Bit 31 marks presence. Bits 28-24 name the stream for 4:3 display, and bits 20-16 name it
    // for wide display.
    return wide ? (control >> 16) & 0x1F : (control >> 24) & 0x1F;
}

} // namespace

TDVDTitleInfo MakeTitleInfo(const TTitleLayout& layout)
{
    TDVDTitleInfo info;
    std::memset(&info, 0, sizeof info);
    const vtsi_mat_t& mat = *layout.TitleSet().vtsi_mat;
    const video_attr_t& video = mat.vts_video_attr;
    // front() needs a chain, and the layout always has one: it requires at least one chapter and
    // adds each chapter's chain.
    const pgc_t& pgc = *layout.ProgramChains().front();

    for (const pgc_t* chain : layout.ProgramChains()) {
        info.Duration += DvdTimeSeconds(chain->playback_time);
    }
    info.VideoFormat = video.mpeg_version == 0 ? DVD_FORMAT_MPEG1 : DVD_FORMAT_MPEG2;
    const bool pal = video.video_format == 1;
    // Frame rates are in thousandths: 25000 is 25 fps and 29970 is 29.97 fps.
    info.FrameRate = pal ? 25000 : 29970;
    // The resolution code sits in bits 4-3 of the attributes' second byte (as authoring
    // tools write it); libdvdread's field names cut that byte one bit further right.
    const int resolution = ((video.bit_rate << 1) | (video.picture_size >> 1)) & 3;
    static const int widths[4] = {720, 704, 352, 352};
    info.Width = widths[resolution];
    info.Height = pal ? 576 : 480;
    // Code 3 halves the height, giving 352 x 288 for PAL and 352 x 240 otherwise.
    if (resolution == 3) {
        info.Height /= 2;
    }
    info.AspectRatio = video.display_aspect_ratio;
    info.TitleSet = layout.TitleSetNumber();
    info.TitleSetTitle = layout.TitleSetTitle();

    const int audioStreams = std::min<int>(mat.nr_of_vts_audio_streams, DVD_MAX_AUDIO);
    for (int n = 0; n < audioStreams; ++n) {
        const audio_attr_t& a = mat.vts_audio_attr[n];
        const int physical = AudioStreamNumber(pgc, n);
        // The slot at AudioCount is filled in place. A skipped stream resets the slot without
        // advancing the count, so the next stream reuses it and the list holds present streams
        // only.
        TDVDAudioInfo& entry = info.Audio[info.AudioCount];
        if (physical < 0 || !AudioFormat(a.audio_format, physical, entry.FormatCode, entry.StreamID)) {
            entry = TDVDAudioInfo{};
            continue;
        }
        // The attributes store the channel count minus one.
        entry.Channels = a.channels + 1;
        entry.SampleRate = a.sample_frequency == 1 ? 96000 : 48000;
        // Unless the language type is 1, the code passed on is 0.
        const std::uint16_t lang = a.lang_type == 1 ? a.lang_code : 0;
        CopyText(entry.LangCode, LanguageCodeText(lang));
        CopyText(entry.Language, LanguageName(lang));
        ++info.AudioCount;
    }

    const bool wide = video.display_aspect_ratio == 3;
    const int subStreams = std::min<int>(mat.nr_of_vts_subp_streams, DVD_MAX_SUBTITLES);
    for (int n = 0; n < subStreams; ++n) {
        const subp_attr_t& s = mat.vts_subp_attr[n];
        const int physical = SubtitleStreamNumber(pgc, wide, n);
        if (physical < 0) {
            continue;
        }
        // subStreams is capped at DVD_MAX_SUBTITLES, so SubtitleCount never runs past the array.
        TDVDSubtitleInfo& entry = info.Subtitle[info.SubtitleCount++];
        entry.FormatCode = DVD_FORMAT_SUB;
        entry.StreamID = 0x20 + physical;
        const std::uint16_t lang = s.type == 1 ? s.lang_code : 0;
        CopyText(entry.LangCode, LanguageCodeText(lang));
        CopyText(entry.Name, LanguageName(lang));
    }

    info.ChapterCount = layout.ChapterCount();
    double start = 0.0;
    std::uint64_t sectors = 0;
    for (int c = 1; c <= layout.ChapterCount(); ++c) {
        // ChapterCount keeps the full number of chapters, but only the first DVD_MAX_CHAPTERS
        // starts are stored. Times and sectors still count every chapter.
        if (c <= DVD_MAX_CHAPTERS) {
            info.ChapterStart[c - 1] = static_cast<std::uint32_t>(std::lround(start * 1000.0));
        }
        for (const TCellSpan& cell : layout.ChapterCells(c)) {
            start += cell.Seconds;
            sectors += cell.SectorCount();
        }
    }
    // A total above UINT32_MAX is saturated rather than wrapped.
    info.Sectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, UINT32_MAX));
    return info;
}

TDVDTitleInfo ReadTitleInfo(TDvdDisc& disc, int titleNumber)
{
    const TTitleLayout layout(disc, titleNumber);
    TDVDTitleInfo info = MakeTitleInfo(layout);
    // The layout's constructor already threw for a missing title, so entry is set here.
    const title_info_t* entry = disc.TitleEntry(titleNumber);
    info.AngleCount = entry->nr_of_angles;
    // Only 29.97 fps titles are scanned. For other titles, VideoKind and the frame counts stay
    // zero from the memset.
    if (info.FrameRate == 29970) {
        const TTitleCadence cadence = ScanTitleCadence(disc, layout);
        info.VideoKind = cadence.Kind;
        info.ScannedFrames = cadence.Tally.Frames;
        info.RepeatedFrames = cadence.Tally.Repeated;
    }
    info.BackupCopies = (disc.TitleTableFromBackup() ? DVD_BACKUP_TITLE_TABLE : 0u) |
                        (disc.TitleSetFromBackup(info.TitleSet) ? DVD_BACKUP_TITLE_SET : 0u);
    return info;
}

} // namespace dvddec

