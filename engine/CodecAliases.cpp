#include "engine/CodecAliases.h"

#include <string_view>

namespace vek {

namespace {

struct TNameAlias {
    std::string_view OldName;
    std::string_view CurrentName;
};

// Encoders the current libraries no longer have under their old name.
constexpr TNameAlias kEncoderAliases[] = {
    {"libfaac", "aac"},         // the built-in AAC encoder replaced the external ones
    {"libvo_aacenc", "aac"},
    {"libaacplus", "aac"},
    {"libflac", "flac"},
    {"vorbis", "libvorbis"},    // the built-in Vorbis encoder is still experimental
    {"libdirac", "vc2"},        // Dirac encoding survives as the VC-2 subset
    {"libschroedinger", "vc2"},
};

constexpr TNameAlias kDecoderAliases[] = {
    {"libfaad", "aac"},
    {"libopencore_amrnb", "amrnb"},
    {"libopencore_amrwb", "amrwb"},
    {"libdirac", "dirac"},
    {"libschroedinger", "dirac"},
};

template <size_t N> std::string Lookup(const TNameAlias (&table)[N], const std::string& name)
{
    for (const TNameAlias& alias : table) {
        if (alias.OldName == name) {
            return std::string(alias.CurrentName);
        }
    }
    return name;
}

} // namespace

std::string EncoderNameAlias(const std::string& name) { return Lookup(kEncoderAliases, name); }

std::string DecoderNameAlias(const std::string& name) { return Lookup(kDecoderAliases, name); }

} // namespace vek
