/*
 * Tests that generic option name/value pairs reach the right FFmpeg contexts inside a
 * TOptionContexts, and that ApplyGenericOptions later copies the recorded options onto fresh
 * contexts. Before each test the fixture loads the FFmpeg libraries, points the shared FFLogger's
 * OnLog at a mutex-guarded vector so tests can check what was logged, and creates one set of
 * contexts with bicubic scaling. TearDown frees the contexts and puts the logger back as it was.
 * The tests expect a name to go to the codec contexts that know it, otherwise to the format or
 * scaler context, otherwise through an "a"/"v" prefix rule. Each accepted name is recorded once in
 * OptionNames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "media/FFLogger.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "media/OptionContexts.h"

using namespace vek;

namespace {

class OptionContextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the FFmpeg libraries, so a failed load stops the test at once and the
        // message carries the loader's last error.
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        TFFLogger& logger = FFLogger();
        // FFLogger() hands out a reference, so changes made here outlive the test; the level is
        // saved so that TearDown can restore it after the debug test raises it.
        savedLevel_ = logger.LogLevel();
        logger.SetLogLevel(llInfo);
        // Turned off so that OnLog is called without going through the main thread; TearDown turns
        // it back on.
        logger.TriggerEventInMainThread = false;
        // The handler appends under mutex_, and Lines() copies under the same lock, so a message
        // logged on another thread cannot race with a test reading the list.
        logger.OnLog = [this](TObject*, std::uint32_t, TLogLevel, const std::string& msg) {
            std::lock_guard lock(mutex_);
            lines_.push_back(msg);
        };
        // Tests that loop over cases call Create again to start from fresh defaults, and they then
        // expect OptionNames to hold only that case's name.
        contexts_.Create(SWS_BICUBIC);
    }
    void TearDown() override
    {
        // Freed before OnLog is cleared, so anything logged while freeing still reaches a handler
        // whose fixture is alive.
        contexts_.Free();
        TFFLogger& logger = FFLogger();
        // The handler captures this, so it must be cleared before the fixture is destroyed or a
        // later log line would call into a dead object.
        logger.OnLog = nullptr;
        logger.TriggerEventInMainThread = true;
        logger.SetLogLevel(savedLevel_);
    }
    // Returns a copy taken under the lock, so callers can search it without holding mutex_.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Reads with search flags 0, so only obj's own options are looked at. It gives -1 when the
    // read fails, and the EXPECT names the option.
    std::int64_t IntOption(void* obj, const char* name)
    {
        std::int64_t value = -1;
        EXPECT_GE(av_opt_get_int(obj, name, 0, &value), 0) << name;
        return value;
    }
    // Indexes CodecContexts by the AVMediaType value; the create test shows the slots run video,
    // audio, data, subtitle, attachment, which are the enum values 0 to 4.
    AVCodecContext* Codec(AVMediaType type) { return contexts_.CodecContexts[type]; }

    TOptionContexts contexts_;
    // llInfo is only the value until SetUp stores the logger's real level.
    TLogLevel savedLevel_ = llInfo;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(OptionContextsTest, CreateMakesOneContextPerMediaTypeAndFreeReleasesThem)
{
    // Listed in enum order, so types[t] is the type expected in slot t.
    const AVMediaType types[] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_DATA, AVMEDIA_TYPE_SUBTITLE,
                                 AVMEDIA_TYPE_ATTACHMENT};
    for (int t = 0; t < TOptionContexts::MediaTypeCount; ++t) {
        ASSERT_NE(contexts_.CodecContexts[t], nullptr) << t;
        EXPECT_EQ(contexts_.CodecContexts[t]->codec_type, types[t]) << t;
    }
    EXPECT_NE(contexts_.FormatContext, nullptr);
    EXPECT_NE(contexts_.ScalerContext, nullptr);

    // An option is recorded first so that the test can see Free empty OptionNames as well.
    ASSERT_TRUE(SetGenericOption(contexts_, "g", "5"));
    contexts_.Free();
    for (AVCodecContext* context : contexts_.CodecContexts) {
        EXPECT_EQ(context, nullptr);
    }
    EXPECT_EQ(contexts_.FormatContext, nullptr);
    EXPECT_EQ(contexts_.ScalerContext, nullptr);
    EXPECT_TRUE(contexts_.OptionNames.empty());
    contexts_.Free(); // twice is harmless
}

TEST_F(OptionContextsTest, VideoOnlyOptionIsSetOnTheVideoContextOnlyAndRecordedOnce)
{
    // The default comes from the audio context, which must not receive "g". It must differ from
    // 48, or the checks below could not tell a set value from an untouched one.
    const int defaultGop = Codec(AVMEDIA_TYPE_AUDIO)->gop_size;
    ASSERT_NE(defaultGop, 48);
    // Blanks around both name and value are trimmed: "  g " and " 48  " become g = 48.
    ASSERT_TRUE(SetGenericOption(contexts_, "  g ", " 48  "));

    EXPECT_EQ(Codec(AVMEDIA_TYPE_VIDEO)->gop_size, 48);
    for (AVMediaType other :
         {AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_DATA, AVMEDIA_TYPE_SUBTITLE, AVMEDIA_TYPE_ATTACHMENT}) {
        EXPECT_EQ(Codec(other)->gop_size, defaultGop) << other;
    }
    // The name is stored trimmed and only once, even though only the video context accepted it.
    EXPECT_EQ(contexts_.OptionNames, std::vector<std::string>{"g"});
    // A successful set logs nothing.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OptionContextsTest, OptionOfVideoAndAudioIsSetOnBothAndRecordedOnce)
{
    // "b" is known to both the video and audio contexts. Both take the value, yet OptionNames gets
    // a single entry rather than one per context.
    ASSERT_TRUE(SetGenericOption(contexts_, "b", "640000"));
    EXPECT_EQ(Codec(AVMEDIA_TYPE_VIDEO)->bit_rate, 640000);
    EXPECT_EQ(Codec(AVMEDIA_TYPE_AUDIO)->bit_rate, 640000);
    // The subtitle context does not receive the bit rate.
    EXPECT_NE(Codec(AVMEDIA_TYPE_SUBTITLE)->bit_rate, 640000);
    EXPECT_EQ(contexts_.OptionNames, std::vector<std::string>{"b"});
}

TEST_F(OptionContextsTest, FormatAndScalerOptionsAreSetWhenNoCodecKnowsTheName)
{
    // No codec context knows probesize, so it lands on the format context.
    ASSERT_TRUE(SetGenericOption(contexts_, "probesize", "123456"));
    EXPECT_EQ(contexts_.FormatContext->probesize, 123456);
    // The value may be a flag name. "bilinear" is parsed by the scaler's option table and reads
    // back as the SWS_BILINEAR constant.
    ASSERT_TRUE(SetGenericOption(contexts_, "sws_flags", "bilinear"));
    EXPECT_EQ(IntOption(contexts_.ScalerContext, "sws_flags"), SWS_BILINEAR);
    EXPECT_EQ(contexts_.OptionNames, (std::vector<std::string>{"probesize", "sws_flags"}));
}

// A name nothing knows whose rest after "a" / "v" is a codec option goes to that type alone.
TEST_F(OptionContextsTest, PrefixedNameSetsTheRestOnThatTypesContext)
{
    // Untouched is the other media type, whose value under the same option must stay as it was.
    // Recorded is the name left after the one-letter prefix is dropped, and it is what OptionNames
    // must hold.
    struct TCase {
        const char* Name;
        const char* Value;
        AVMediaType Target;
        AVMediaType Untouched;
        const char* Recorded;
    };
    const TCase cases[] = {
        {"acutoff", "18000", AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_VIDEO, "cutoff"},
        {"vb", "800000", AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, "b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        contexts_.Create(SWS_BICUBIC);
        // The whole name must be unknown everywhere, or the prefix rule is not what runs.
        ASSERT_EQ(ff::av_opt_find(Codec(AVMEDIA_TYPE_VIDEO), c.Name, nullptr, 0, 0), nullptr);
        ASSERT_EQ(ff::av_opt_find(contexts_.FormatContext, c.Name, nullptr, 0, 0), nullptr);
        ASSERT_EQ(ff::av_opt_find(contexts_.ScalerContext, c.Name, nullptr, 0, 0), nullptr);
        // Read beforehand so the untouched context is compared with its own default, not with a
        // fixed number.
        const std::int64_t before = IntOption(Codec(c.Untouched), c.Recorded);

        ASSERT_TRUE(SetGenericOption(contexts_, c.Name, c.Value));
        // For example, "acutoff" = "18000" sets cutoff to 18000 on the audio context alone.
        EXPECT_EQ(IntOption(Codec(c.Target), c.Recorded), std::stoll(c.Value));
        EXPECT_EQ(IntOption(Codec(c.Untouched), c.Recorded), before);
        // The stripped name is what gets recorded, so ApplyGenericOptions later looks up "cutoff"
        // or "b", not the prefixed form.
        EXPECT_EQ(contexts_.OptionNames, std::vector<std::string>{c.Recorded});
    }
}

TEST_F(OptionContextsTest, UnknownOrEmptyNamesFailWithoutAMessage)
{
    // The cases are an unknown name, the same name behind an "a" and a "v" prefix (so the prefix
    // rule fails too), an empty name, a known name with a blank value, and a blank name with an
    // empty value. All must fail silently, unlike the bad-value case below.
    const std::pair<const char*, const char*> cases[] = {
        {"nosuchoption", "1"}, {"anosuchoption", "1"}, {"vnosuchoption", "1"}, {"", "1"}, {"g", "   "}, {"  ", ""}};
    for (const auto& [name, value] : cases) {
        EXPECT_FALSE(SetGenericOption(contexts_, name, value)) << '"' << name << "\" = \"" << value << '"';
    }
    EXPECT_TRUE(contexts_.OptionNames.empty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OptionContextsTest, BadValueLogsInvalidValueAndFails)
{
    // "g" is known but "abc" is not an integer, so the set fails and, unlike an unknown name, logs
    // a message.
    EXPECT_FALSE(SetGenericOption(contexts_, "g", "abc"));
    const std::vector<std::string> lines = Lines();
    // The message is searched for among all captured lines rather than required to be the only
    // one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Invalid value \"abc\" for option \"g\""), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(contexts_.OptionNames.empty());
}

TEST_F(OptionContextsTest, DebugOptionRaisesTheLogLevel)
{
    // "debug" is a codec option and "fdebug" a format option; either one must raise the logger to
    // llDebug.
    const std::pair<const char*, const char*> cases[] = {{"debug", "pict"}, {"fdebug", "ts"}};
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // Reset on each round, because the previous case leaves the level at llDebug.
        FFLogger().SetLogLevel(llInfo);
        contexts_.Create(SWS_BICUBIC);
        // An ordinary option first, to show that only the debug options change the level.
        ASSERT_TRUE(SetGenericOption(contexts_, "b", "1000"));
        EXPECT_EQ(FFLogger().LogLevel(), llInfo);
        ASSERT_TRUE(SetGenericOption(contexts_, name, value));
        EXPECT_EQ(FFLogger().LogLevel(), llDebug);
    }
}

TEST_F(OptionContextsTest, ApplyCopiesRecordedOptionsWithTheRequiredFlags)
{
    ASSERT_TRUE(SetGenericOption(contexts_, "g", "48"));
    ASSERT_TRUE(SetGenericOption(contexts_, "b", "800000"));
    ASSERT_TRUE(SetGenericOption(contexts_, "cutoff", "18000")); // audio-only
    ASSERT_TRUE(SetGenericOption(contexts_, "probesize", "99999"));

    // Allocated for a video encoder. Replayed with video and encoding flags from the video
    // defaults context, it gets g and b, while cutoff keeps the encoder context's own default.
    const AVCodec* encoder = ff::avcodec_find_encoder_by_name("mpeg4");
    AVCodecContext* target = ff::avcodec_alloc_context3(encoder);
    ASSERT_NE(target, nullptr);
    const int defaultCutoff = target->cutoff;
    // Copies the value of each recorded name from the source context to the target, limited to
    // options that carry the given flags.
    ApplyGenericOptions(contexts_, target, Codec(AVMEDIA_TYPE_VIDEO),
                        AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(target->gop_size, 48);
    EXPECT_EQ(target->bit_rate, 800000);
    EXPECT_EQ(target->cutoff, defaultCutoff);
    ff::avcodec_free_context(&target);

    // A context with no codec, fed from the audio defaults context, which holds cutoff and b but
    // kept its default gop size.
    AVCodecContext* audio = ff::avcodec_alloc_context3(nullptr);
    ASSERT_NE(audio, nullptr);
    ApplyGenericOptions(contexts_, audio, Codec(AVMEDIA_TYPE_AUDIO), AV_OPT_FLAG_AUDIO_PARAM);
    EXPECT_EQ(audio->cutoff, 18000);
    EXPECT_EQ(audio->bit_rate, 800000);
    EXPECT_NE(audio->gop_size, 48); // the audio default context never took it
    ff::avcodec_free_context(&audio);

    AVFormatContext* format = ff::avformat_alloc_context();
    ASSERT_NE(format, nullptr);
    // Format options are copied the same way, here from FormatContext with the decoding flag, so
    // probesize arrives.
    ApplyGenericOptions(contexts_, format, contexts_.FormatContext, AV_OPT_FLAG_DECODING_PARAM);
    EXPECT_EQ(format->probesize, 99999);
    ff::avformat_free_context(format);
}

} // namespace
