#pragma once
// The lengths a file states about itself, read straight from its boxes or elements (not from
// a library's estimate): for MP4 and QuickTime the movie header, every track's header and
// media header, and the chapter track's samples; for Matroska the segment's duration, every
// track's DURATION tag and the chapter atoms.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vektest {

struct TTrackTimes {
    std::string Handler;        // "vide", "soun", "text", ... (MP4); empty in Matroska
    double Track = -1;          // tkhd (movie time scale) or the DURATION tag, s
    double Media = -1;          // mdhd, s (MP4 only)
    std::vector<double> Starts; // sample start times of the track, s (MP4 only, from stts)
};

struct TChapterTimes {
    double Start = 0; // s
    double End = -1;  // s; -1: not stated
};

struct TContainerTimes {
    double Movie = -1; // mvhd, or the segment's Duration, s
    std::vector<TTrackTimes> Tracks;
    // Matroska: the chapter atoms. MP4/QuickTime: the chapter track's samples (each sample's
    // start, and its end where the next begins or the track ends).
    std::vector<TChapterTimes> Chapters;
};

namespace containertimes {

using TBytes = std::vector<std::uint8_t>;

inline std::uint64_t BigEndian(const TBytes& d, size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | d.at(at + static_cast<size_t>(i));
    }
    return v;
}

inline void ReadBoxes(const TBytes& d, size_t at, size_t end, TContainerTimes& m, std::uint64_t& movieScale,
                      std::uint64_t& mediaScale)
{
    while (at + 8 <= end) {
        std::uint64_t size = BigEndian(d, at, 4);
        const std::string type(d.begin() + static_cast<std::ptrdiff_t>(at + 4), d.begin() + static_cast<std::ptrdiff_t>(at + 8));
        size_t header = 8;
        if (size == 1) {
            size = BigEndian(d, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header) {
            return;
        }
        const size_t body = at + header;
        const bool v1 = body < d.size() && d.at(body) == 1;
        if (type == "mvhd") {
            movieScale = BigEndian(d, body + (v1 ? 20 : 12), 4);
            m.Movie = static_cast<double>(BigEndian(d, body + (v1 ? 24 : 16), v1 ? 8 : 4)) / static_cast<double>(movieScale);
        } else if (type == "trak") {
            m.Tracks.emplace_back();
            ReadBoxes(d, body, at + size, m, movieScale, mediaScale);
        } else if (type == "tkhd" && !m.Tracks.empty()) {
            m.Tracks.back().Track =
                static_cast<double>(BigEndian(d, body + (v1 ? 28 : 20), v1 ? 8 : 4)) / static_cast<double>(movieScale);
        } else if (type == "mdhd" && !m.Tracks.empty()) {
            mediaScale = BigEndian(d, body + (v1 ? 20 : 12), 4);
            m.Tracks.back().Media =
                static_cast<double>(BigEndian(d, body + (v1 ? 24 : 16), v1 ? 8 : 4)) / static_cast<double>(mediaScale);
        } else if (type == "hdlr" && !m.Tracks.empty() && m.Tracks.back().Handler.empty()) {
            // The media's handler; QuickTime's data handler (in minf) comes after it.
            m.Tracks.back().Handler.assign(d.begin() + static_cast<std::ptrdiff_t>(body + 8),
                                           d.begin() + static_cast<std::ptrdiff_t>(body + 12));
        } else if (type == "stts" && !m.Tracks.empty()) {
            const std::uint64_t entries = BigEndian(d, body + 4, 4);
            std::uint64_t time = 0;
            for (std::uint64_t e = 0; e < entries; ++e) {
                const std::uint64_t count = BigEndian(d, body + 8 + e * 8, 4);
                const std::uint64_t delta = BigEndian(d, body + 12 + e * 8, 4);
                for (std::uint64_t k = 0; k < count; ++k) {
                    m.Tracks.back().Starts.push_back(static_cast<double>(time) / static_cast<double>(mediaScale));
                    time += delta;
                }
            }
        } else if (type == "moov" || type == "mdia" || type == "minf" || type == "stbl") {
            ReadBoxes(d, body, at + size, m, movieScale, mediaScale);
        }
        at += size;
    }
}

// An EBML number: the ID keeps its length marker, a size loses it (all ones: unknown).
inline std::uint64_t ReadVint(const TBytes& d, size_t& at, bool keepMarker, bool& unknown)
{
    const std::uint8_t first = d.at(at);
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) {
        ++length;
    }
    std::uint64_t value = keepMarker ? first : (first & (0xFF >> length));
    bool allOnes = value == (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        value = value << 8 | d.at(at + static_cast<size_t>(i));
        allOnes = allOnes && d.at(at + static_cast<size_t>(i)) == 0xFF;
    }
    at += static_cast<size_t>(length);
    unknown = !keepMarker && allOnes;
    return value;
}

inline double ReadFloat(const TBytes& d, size_t at, std::uint64_t size)
{
    const std::uint64_t bits = BigEndian(d, at, static_cast<int>(size));
    if (size == 4) {
        const auto narrow = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &narrow, 4);
        return f;
    }
    double f;
    std::memcpy(&f, &bits, 8);
    return f;
}

// "HH:MM:SS.nnnnnnnnn" in seconds.
inline double TagTime(const std::string& text)
{
    int h = 0;
    int m = 0;
    double s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &s) != 3) {
        return -1;
    }
    return h * 3600.0 + m * 60.0 + s;
}

struct TEbmlState {
    std::uint64_t TimecodeScale = 1000000;
    double Duration = -1; // in TimecodeScale units
    std::string TagName;
};

inline void ReadElements(const TBytes& d, size_t at, size_t end, TContainerTimes& m, TEbmlState& s)
{
    while (at < end) {
        bool unknown = false;
        const std::uint64_t id = ReadVint(d, at, true, unknown);
        std::uint64_t size = ReadVint(d, at, false, unknown);
        if (unknown) {
            size = end - at;
        }
        const size_t body = at;
        switch (id) {
        case 0x18538067: // Segment
        case 0x1549A966: // Info
        case 0x1043A770: // Chapters
        case 0x45B9:     // EditionEntry
        case 0x1254C367: // Tags
        case 0x7373:     // Tag
            ReadElements(d, body, body + size, m, s);
            break;
        case 0xB6: // ChapterAtom
            m.Chapters.emplace_back();
            ReadElements(d, body, body + size, m, s);
            break;
        case 0x67C8: // SimpleTag
            s.TagName.clear();
            ReadElements(d, body, body + size, m, s);
            break;
        case 0x2AD7B1: // TimecodeScale
            s.TimecodeScale = BigEndian(d, body, static_cast<int>(size));
            break;
        case 0x4489: // Duration
            s.Duration = ReadFloat(d, body, size);
            break;
        case 0x91: // ChapterTimeStart, ns
            m.Chapters.back().Start = static_cast<double>(BigEndian(d, body, static_cast<int>(size))) / 1e9;
            break;
        case 0x92: // ChapterTimeEnd, ns
            m.Chapters.back().End = static_cast<double>(BigEndian(d, body, static_cast<int>(size))) / 1e9;
            break;
        case 0x45A3: // TagName
            s.TagName.assign(d.begin() + static_cast<std::ptrdiff_t>(body),
                             d.begin() + static_cast<std::ptrdiff_t>(body + size));
            break;
        case 0x4487: // TagString
            if (s.TagName == "DURATION") {
                m.Tracks.emplace_back();
                m.Tracks.back().Track = TagTime(std::string(d.begin() + static_cast<std::ptrdiff_t>(body),
                                                            d.begin() + static_cast<std::ptrdiff_t>(body + size)));
            }
            break;
        default:
            break;
        }
        at = body + size;
    }
}

} // namespace containertimes

inline TContainerTimes ReadContainerTimes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const containertimes::TBytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TContainerTimes m;
    if (data.size() >= 4 && containertimes::BigEndian(data, 0, 4) == 0x1A45DFA3) {
        containertimes::TEbmlState state;
        containertimes::ReadElements(data, 0, data.size(), m, state);
        if (state.Duration >= 0) {
            m.Movie = state.Duration * static_cast<double>(state.TimecodeScale) / 1e9;
        }
        return m;
    }
    std::uint64_t movieScale = 1;
    std::uint64_t mediaScale = 1;
    containertimes::ReadBoxes(data, 0, data.size(), m, movieScale, mediaScale);
    for (const TTrackTimes& track : m.Tracks) {
        if (track.Handler != "text") {
            continue;
        }
        for (size_t i = 0; i < track.Starts.size(); ++i) {
            m.Chapters.push_back({track.Starts[i], i + 1 < track.Starts.size() ? track.Starts[i + 1] : track.Media});
        }
    }
    return m;
}

} // namespace vektest
