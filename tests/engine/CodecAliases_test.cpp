/*
 * Checks that EncoderNameAlias and DecoderNameAlias turn retired codec names into names the loaded
 * libraries can find, and leave other names as they are. Each resulting name is also looked up
 * with avcodec_find_encoder_by_name or avcodec_find_decoder_by_name, so a case passes only if this
 * build really provides that codec.
 */
#include <gtest/gtest.h>

#include "engine/CodecAliases.h"
#include "media/FFmpegLoader.h"
#include "tests/fixtures/LibAv.h"

using namespace vek;

namespace {

TEST(CodecAliases, OldEncoderNamesReachCurrentEncoders)
{
    const std::pair<const char*, const char*> renamed[] = {
        {"libfaac", "aac"}, {"libvo_aacenc", "aac"}, {"libaacplus", "aac"},     {"libflac", "flac"},
        {"vorbis", "libvorbis"}, {"libdirac", "vc2"}, {"libschroedinger", "vc2"},
    };
    for (const auto& [old, current] : renamed) {
        SCOPED_TRACE(old);
        EXPECT_EQ(EncoderNameAlias(old), current);
        // The lookup uses the aliased name, so an alias pointing at a codec the build lacks fails
        // here even when the mapping text is right.
        EXPECT_NE(avcodec_find_encoder_by_name(EncoderNameAlias(old).c_str()), nullptr);
    }
    // Names the library still has pass unchanged.
    for (const char* name : {"libxvid", "libmp3lame", "libx264", "mpeg4", "mpeg2video", "mpeg1video", "ac3", "mp2",
                             "pcm_s16le", "h263", "wmv2", "flac", "aac", "libvorbis", "libtheora"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EncoderNameAlias(name), name);
        EXPECT_NE(avcodec_find_encoder_by_name(name), nullptr);
    }
    // No AMR-NB encoder at all: the name stays and its lookup fails ("Unknown encoder").
    EXPECT_EQ(EncoderNameAlias("libopencore_amrnb"), "libopencore_amrnb");
    // With no mapping and no encoder, the failed lookup is what a caller would report.
    EXPECT_EQ(avcodec_find_encoder_by_name("libopencore_amrnb"), nullptr);
    // Matching is case-sensitive: an upper-case retired name is not mapped.
    EXPECT_EQ(EncoderNameAlias("LIBFAAC"), "LIBFAAC");
}

TEST(CodecAliases, OldDecoderNamesReachCurrentDecoders)
{
    const std::pair<const char*, const char*> renamed[] = {
        {"libfaad", "aac"}, {"libopencore_amrnb", "amrnb"}, {"libopencore_amrwb", "amrwb"}, {"libdirac", "dirac"},
    };
    for (const auto& [old, current] : renamed) {
        SCOPED_TRACE(old);
        EXPECT_EQ(DecoderNameAlias(old), current);
        EXPECT_NE(avcodec_find_decoder_by_name(DecoderNameAlias(old).c_str()), nullptr);
    }
    // A decoder name that is still current comes back unchanged.
    EXPECT_EQ(DecoderNameAlias("h264"), "h264");
}

} // namespace
