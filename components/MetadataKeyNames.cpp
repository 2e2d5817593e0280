/*
 * Maps container tag keys to display names by a linear, exact and case-sensitive scan of a fixed
 * 22-entry table. Several tags appear in both a four-letter and a three-letter form, so "TAL" and
 * "TALB" both give "album".
 */
#include "components/MetadataKeyNames.h"

#include <array>
#include <string_view>

namespace vek {

namespace {

struct TKeyName {
    std::string_view Tag;
    std::string_view Shown;
};

constexpr std::array<TKeyName, 22> KeyNames{{
    {"TALB", "album"},    {"TAL", "album"},      {"TCOM", "composer"},  {"TCON", "genre"},
    {"TCO", "genre"},     {"TCOP", "copyright"}, {"TDRL", "date"},      {"TENC", "encoder"},
    {"TEN", "encoder"},   {"TIT2", "title"},     {"TT2", "title"},      {"TLAN", "language"},
    {"TPE1", "artist"},   {"TP1", "artist"},     {"TPOS", "disc"},      {"TPUB", "publisher"},
    {"TRCK", "track"},    {"TRK", "track"},      {"TSOA", "albumsort"}, {"TSOP", "authorsort"},
    {"TSOT", "titlesort"}, {"TYER", "year"},
}};

} // namespace

std::string MetadataDisplayKey(const std::string& key)
{
    // Tags are upper case as the container stores them.
    for (const TKeyName& k : KeyNames) {
        if (k.Tag == key) {
            return std::string(k.Shown);
        }
    }
    // A key that is not in the table, an empty one included, comes back unchanged.
    return key;
}

} // namespace vek
