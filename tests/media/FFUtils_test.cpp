/*
 * Checks the text helpers: ErrorText, TimeText, SizeText and MediaTypeName. ErrorText gives "name:
 * message" for an error code, TimeText formats microseconds, SizeText chooses a unit, and
 * MediaTypeName names a media type. The fixture tests load the libraries and cover ErrorText for
 * the libraries' own codes, MetadataValue lookups and CodecDescription.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "media/FFUtils.h"
#include "media/FFmpegLoader.h"

using namespace vek;

namespace {

TEST(FFUtilsErrorText, EveryListedCodeHasItsMessage)
{
    // Several codes share one message: EILSEQ with the unknown-demuxer code, EPIPE with end of
    // file, and EINVAL with invalid data. Codes without a listed message give "Error number N
    // occurred".
    const std::pair<int, const char*> cases[] = {
        {-1163346256, "Not yet implemented in FFmpeg"},
        {AVERROR_PATCHWELCOME, "Not yet implemented in FFmpeg"},
        {AVERROR_PROTOCOL_NOT_FOUND, "Unsupported network protocol"},
        {AVERROR_DEMUXER_NOT_FOUND, "Unknown format"},
        {AVERROR(EILSEQ), "Unknown format"},
        {AVERROR(EDOM), "Number syntax expected in filename"},
        {AVERROR_EOF, "End of file"},
        {AVERROR(EPIPE), "End of file"},
        {AVERROR_INVALIDDATA, "Invalid data found when processing input"},
        {AVERROR(EINVAL), "Invalid data found when processing input"},
        {AVERROR(ENOMEM), "Not enough memory"},
        {AVERROR(EIO), "I/O error"},
        {-2, "No such file or directory"},
        {0, "Error number 0 occurred"},
        {-123456, "Error number -123456 occurred"},
        // Other system errors in words.
        {-1, "Operation not permitted"},
        {AVERROR(EACCES), "Permission denied"},
        {AVERROR(ENOTDIR), "Not a directory"},
        {AVERROR(EISDIR), "Is a directory"},
        {AVERROR(ENOSPC), "No space left on device"},
    };
    for (const auto& [code, message] : cases) {
        // Every result starts with the file name followed by ": ".
        EXPECT_EQ(ErrorText("in.avi", code), std::string("in.avi: ") + message) << code;
    }
}

TEST(FFUtilsTimeText, FormatsHoursMinutesSecondsAndMilliseconds)
{
    // Input is in microseconds: 3723004000 is 3723.004 s, that is 1 h 2 min 3.004 s. Digits below
    // a millisecond are cut, not rounded, so 59999999 gives 59.999.
    const std::pair<std::int64_t, const char*> cases[] = {
        {3723004000LL, "01:02:03.004"},
        {0, "00:00:00.000"},
        {999, "00:00:00.000"},   // below a millisecond
        {59999999, "00:00:59.999"},
        {360000000000LL, "100:00:00.000"}, // hours grow past two digits
        {AV_NOPTS_VALUE, "N/A"},
    };
    for (const auto& [us, text] : cases) {
        EXPECT_EQ(TimeText(us), text) << us;
    }
}

TEST(FFUtilsSizeText, UnitChangesAboveEachBoundary)
{
    // Values up to and including 1024 stay in bytes. Above that they are divided by 1024 and shown
    // with two decimals: 1536 gives 1.50 KB, and 1048576 is still 1024.00 KB. Negative values stay
    // in bytes.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Byte"},
        {1024, "1024 Byte"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"},
        {5368709120LL, "5.00 GB"},
        {-5, "-5 Byte"},
        {-2000000000, "-2000000000 Byte"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(SizeText(bytes), text) << bytes;
    }
}

TEST(FFUtilsMediaTypeName, NamesTheFiveTypes)
{
    // -1 and 5 lie outside the five types and give "Unknown".
    const std::pair<int, const char*> cases[] = {{AVMEDIA_TYPE_VIDEO, "Video"},       {AVMEDIA_TYPE_AUDIO, "Audio"},
                                                 {AVMEDIA_TYPE_DATA, "Data"},         {AVMEDIA_TYPE_SUBTITLE, "Subtitle"},
                                                 {AVMEDIA_TYPE_ATTACHMENT, "Attachment"}, {-1, "Unknown"},
                                                 {5, "Unknown"}};
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(MediaTypeName(type), name) << type;
    }
}

class FFUtilsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
};

// With the libraries, their own codes come in their words too.
TEST_F(FFUtilsLibraryTest, ErrorTextNamesTheLibrariesOwnCodes)
{
    EXPECT_EQ(ErrorText("out.mkv", AVERROR_ENCODER_NOT_FOUND), "out.mkv: Encoder not found");
    EXPECT_EQ(ErrorText("out.mkv", AVERROR_MUXER_NOT_FOUND), "out.mkv: Muxer not found");
    EXPECT_EQ(ErrorText("/x", AVERROR(EACCES)), "/x: Permission denied");
    EXPECT_EQ(ErrorText("/x", -123456), "/x: Error number -123456 occurred");
}

TEST_F(FFUtilsLibraryTest, MetadataValueMatchesWholeKeysOnly)
{
    // Starts empty; av_dict_set creates the dictionary on the first call.
    AVDictionary* metadata = nullptr;
    ff::av_dict_set(&metadata, "title", "Holiday", 0);
    ff::av_dict_set(&metadata, "titles", "other", 0);
    EXPECT_EQ(MetadataValue(metadata, "title", "none"), "Holiday");
    // "tit" is a prefix of both keys but matches neither, and a null dictionary also gives the
    // default.
    EXPECT_EQ(MetadataValue(metadata, "tit", "none"), "none");
    EXPECT_EQ(MetadataValue(metadata, "artist", "none"), "none");
    EXPECT_EQ(MetadataValue(nullptr, "title", "none"), "none");
    ff::av_dict_free(&metadata);
}

TEST_F(FFUtilsLibraryTest, CodecDescriptionNamesTheCodecOrFallsBackToTheTag)
{
    struct TCase {
        AVCodecID Id;
        std::uint32_t Tag;
        bool Encoder;
        const char* Text;
    };
    // A known codec gives its name and long name in brackets. Without a codec or encoder the tag
    // is shown instead: printable tags as text plus hex, the rest as hex only.
    const TCase cases[] = {
        {AV_CODEC_ID_MPEG2VIDEO, 0, false, "mpeg2video(MPEG-2 video)"},
        {AV_CODEC_ID_PCM_S16LE, 0, true, "pcm_s16le(PCM signed 16-bit little-endian)"},
        {AV_CODEC_ID_MPEG2TS, 0, false, "mpeg2ts"},
        // No encoder exists for VP6: the tag describes it.
        {AV_CODEC_ID_VP6, MKTAG('V', 'P', '6', '2'), true, "VP62 / 0x32365056"},
        {AV_CODEC_ID_NONE, 0x0001, false, "0x0001"},
        {AV_CODEC_ID_NONE, MKTAG('X', 'V', 'I', 0x7F), false, "0x7f495658"},
    };
    for (const TCase& c : cases) {
        AVCodecParameters parameters{};
        parameters.codec_id = c.Id;
        parameters.codec_tag = c.Tag;
        EXPECT_EQ(CodecDescription(&parameters, c.Encoder), c.Text) << c.Id;
    }
}

} // namespace
