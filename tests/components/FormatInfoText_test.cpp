// The small pieces of the description text: rates, second counts, tag names and the codec
// time base.
#include "components/CodecTimeBase.h"
#include "components/FormatInfoText.h"
#include "components/MetadataKeyNames.h"
#include "tests/components/ProbeTestSupport.h"

using namespace vek;
using namespace vektest;

namespace {

// One row of the rate table: a rate and the exact text RateText must return for it with the unit
// "fps".
struct TRateCase {
    double Rate;
    const char* Text;
};

TEST(FormatInfoText, RateTakesTheShortestFormThatShowsIt)
{
    // Whole rates come out with no decimals unless they are whole thousands, which take "k" (1000
    // gives "1k", 90000 gives "90k", but 12800 stays "12800"). Any other rate keeps two decimals:
    // 30000/1001 is 29.97002…, shown as "29.97", and 0.5 is shown as "0.50".
    const TRateCase cases[] = {
        {30000.0 / 1001, ", 29.97 fps"}, {24000.0 / 1001, ", 23.98 fps"}, {0.5, ", 0.50 fps"},
        {25, ", 25 fps"},                {12800, ", 12800 fps"},          {1000, ", 1k fps"},
        {90000, ", 90k fps"},            {100000, ", 100k fps"},          {2997.5, ", 2997.50 fps"},
    };
    for (const TRateCase& c : cases) {
        // The rate is streamed so that a failing row names its input.
        EXPECT_EQ(RateText(c.Rate, "fps"), c.Text) << c.Rate;
    }
    // The unit is written as given after the number, so the same rules serve the codec time base.
    EXPECT_EQ(RateText(50, "tbc"), ", 50 tbc");
}

// SecondsText takes microseconds and writes whole seconds, a point, and the remainder padded to
// six digits, so 1 gives "0.000001".
TEST(FormatInfoText, SecondsWithSixDigitsOfMicroseconds)
{
    EXPECT_EQ(SecondsText(0), "0.000000");
    EXPECT_EQ(SecondsText(1), "0.000001");
    EXPECT_EQ(SecondsText(5025000), "5.025000");
    // 3723000004 does not fit in 32 bits, so the argument has to be wider than int.
    EXPECT_EQ(SecondsText(3723000004), "3723.000004");
    // A negative count keeps its sign on the whole value: -1500000 gives "-1.500000", not
    // "-2.500000".
    EXPECT_EQ(SecondsText(-1500000), "-1.500000");
}

TEST(MetadataKeyNames, ContainerTagsAndOtherKeys)
{
    // Four-letter tags and their three-letter forms map to the same display key, as with TALB and
    // TAL, both "album".
    const std::pair<const char*, const char*> table[] = {
        {"TALB", "album"},     {"TAL", "album"},       {"TCOM", "composer"}, {"TCON", "genre"},
        {"TCO", "genre"},      {"TCOP", "copyright"},  {"TDRL", "date"},     {"TENC", "encoder"},
        {"TEN", "encoder"},    {"TIT2", "title"},      {"TT2", "title"},     {"TLAN", "language"},
        {"TPE1", "artist"},    {"TP1", "artist"},      {"TPOS", "disc"},     {"TPUB", "publisher"},
        {"TRCK", "track"},     {"TRK", "track"},       {"TSOA", "albumsort"}, {"TSOP", "authorsort"},
        {"TSOT", "titlesort"}, {"TYER", "year"},
    };
    for (const auto& [tag, shown] : table) {
        EXPECT_EQ(MetadataDisplayKey(tag), shown) << tag;
    }
    // Keys not in the table come back unchanged. That includes the empty key and "TALBX", which
    // starts with a known tag, so only whole matches count.
    for (const char* key : {"title", "TXXX", "TALBX", "", "encoder"}) {
        EXPECT_EQ(MetadataDisplayKey(key), key);
    }
}

// Streams built here, in a context of their own.
class CodecTimeBaseTest : public ProbeTest {
protected:
    // Adds a stream to context_, which owns it, with the base rate in r_frame_rate and the average
    // rate in avg_frame_rate. Each call adds one more stream, and all of them are freed with the
    // context.
    AVStream* NewStream(AVMediaType type, AVCodecID codec, AVRational base, AVRational average)
    {
        AVStream* st = avformat_new_stream(context_.get(), nullptr);
        st->codecpar->codec_type = type;
        st->codecpar->codec_id = codec;
        st->r_frame_rate = base;
        st->avg_frame_rate = average;
        return st;
    }
    // Lets the unique_ptr free the context with avformat_free_context, which also releases the
    // streams NewStream added.
    struct TFree {
        void operator()(AVFormatContext* c) const { avformat_free_context(c); }
    };
    std::unique_ptr<AVFormatContext, TFree> context_{avformat_alloc_context()};
};

TEST_F(CodecTimeBaseTest, OneTickPerPictureOrPerField)
{
    struct TCase {
        AVMediaType Type;
        AVCodecID Codec;
        AVRational Base;
        AVRational Average;
        AVRational Expected;
    };
    // MPEG-4 gives one tick per picture (25 gives 1/25). MPEG-1, MPEG-2 and H.264 give one per
    // field, so 25 gives 1/50, 24 gives 1/48 and 30000/1001 gives 1001/60000. An audio stream
    // gives 0/0.
    const TCase cases[] = {
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4, {25, 1}, {25, 1}, {1, 25}},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG2VIDEO, {25, 1}, {25, 1}, {1, 50}},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG1VIDEO, {30000, 1001}, {0, 1}, {1001, 60000}},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, {24, 1}, {24, 1}, {1, 48}},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4, {0, 1}, {15, 1}, {1, 15}}, // no base rate: the average
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4, {0, 1}, {0, 0}, {0, 0}},   // no rate at all
        {AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2, {25, 1}, {25, 1}, {0, 0}},
    };
    for (const TCase& c : cases) {
        const AVRational base = CodecTimeBase(NewStream(c.Type, c.Codec, c.Base, c.Average));
        // avcodec_get_name labels a failing row by its codec.
        EXPECT_EQ(base.num, c.Expected.num) << avcodec_get_name(c.Codec);
        EXPECT_EQ(base.den, c.Expected.den) << avcodec_get_name(c.Codec);
    }
}

} // namespace
