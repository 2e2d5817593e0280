#include "components/CutShortCheck.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace vek {

namespace {

std::uint64_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

// A Matroska variable-size integer at pos: its value (marker bit removed) and length; false
// when there is none. allOnes: the value is the reserved "unknown size".
bool ReadVint(std::ifstream& in, std::int64_t pos, std::uint64_t& value, int& length, bool& allOnes)
{
    unsigned char first = 0;
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(&first), 1) || first == 0) {
        return false;
    }
    length = 1;
    while (!(first & (0x80 >> (length - 1)))) {
        ++length;
    }
    value = first & (0xFF >> length);
    allOnes = value == (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char byte = 0;
        if (!in.read(reinterpret_cast<char*>(&byte), 1)) {
            return false;
        }
        value = value << 8 | byte;
        allOnes = allOnes && byte == 0xFF;
    }
    return true;
}

std::int64_t RiffEnd(const std::array<unsigned char, 12>& head)
{
    const std::uint64_t size = head[4] | head[5] << 8 | head[6] << 16 | static_cast<std::uint64_t>(head[7]) << 24;
    return static_cast<std::int64_t>(size) + 8;
}

// The end of the Segment after the EBML header; 0 when it is not known.
std::int64_t MatroskaEnd(std::ifstream& in)
{
    std::uint64_t headerSize = 0;
    int length = 0;
    bool unknown = false;
    if (!ReadVint(in, 4, headerSize, length, unknown) || unknown) {
        return 0;
    }
    const std::int64_t segment = 4 + length + static_cast<std::int64_t>(headerSize);
    std::array<unsigned char, 4> id{};
    in.seekg(segment);
    if (!in.read(reinterpret_cast<char*>(id.data()), 4) || BigEndian(id.data(), 4) != 0x18538067) {
        return 0;
    }
    std::uint64_t size = 0;
    if (!ReadVint(in, segment + 4, size, length, unknown) || unknown) {
        return 0; // written live: no size to hold against
    }
    return segment + 4 + length + static_cast<std::int64_t>(size);
}

// The end of the last top-level box; 0 when the boxes do not read as MP4/QuickTime.
std::int64_t BoxesEnd(std::ifstream& in, std::int64_t fileSize)
{
    std::int64_t pos = 0;
    while (pos + 8 <= fileSize) {
        std::array<unsigned char, 16> box{};
        in.clear();
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(box.data()), 8)) {
            return 0;
        }
        std::int64_t size = static_cast<std::int64_t>(BigEndian(box.data(), 4));
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(box.data() + 8), 8)) {
                return 0;
            }
            size = static_cast<std::int64_t>(BigEndian(box.data() + 8, 8));
        } else if (size == 0) {
            return fileSize; // the last box runs to the end of the file
        }
        for (int i = 4; i < 8; ++i) {
            if (box[i] < 0x20 || box[i] > 0x7E) {
                return 0;
            }
        }
        if (size < 8) {
            return 0;
        }
        pos += size;
    }
    return pos;
}

} // namespace

TCutShort CheckCutShort(const std::string& fileName)
{
    TCutShort result;
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(fileName, ec);
    std::ifstream in(fileName, std::ios::binary);
    std::array<unsigned char, 12> head{};
    if (ec || !in || !in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return result;
    }
    result.Present = static_cast<std::int64_t>(fileSize);
    std::int64_t end = 0;
    if (BigEndian(head.data(), 4) == 0x52494646) { // "RIFF"
        end = RiffEnd(head);
        // Writers that could not seek back leave 0 or all ones.
        if (end == 8 || end == 0xFFFFFFFFLL + 8) {
            end = 0;
        }
    } else if (BigEndian(head.data(), 4) == 0x1A45DFA3) { // EBML
        end = MatroskaEnd(in);
    } else {
        const std::uint64_t type = BigEndian(head.data() + 4, 4);
        if (type == 0x66747970 || type == 0x6D6F6F76 || type == 0x6D646174 || type == 0x77696465 ||
            type == 0x66726565) { // ftyp, moov, mdat, wide, free
            end = BoxesEnd(in, result.Present);
        }
    }
    result.Announced = end;
    result.CutShort = end > result.Present;
    return result;
}

} // namespace vek
