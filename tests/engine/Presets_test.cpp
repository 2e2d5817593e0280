/*
 * Tests the table of built-in libx264 presets, the translation of old libx264 option names into
 * private encoder options, and how the engine loads presets by name or from a file. The table
 * tests go through FindBuiltinPreset and BuiltinPresets alone, and the translation test calls
 * TranslateLibx264Option directly. The engine tests work through the fixture's E(). They set
 * pending codec names, then call LoadPreset or SetOption("vpre"), and read the result back from
 * the generic video option context (VideoOptions) and the pending private video options (Private).
 * Tests that loop over cases call InitEngine at the top of each pass so one case's options do not
 * carry into the next. The encoding tests write a short generated clip and read the produced file
 * back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/BuiltinPresets.h"
#include "engine/CodecOptionTranslation.h"
#include "engine/CustomFFmpeg.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/LibAv.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
using vektest::EngineTest;

namespace {

// Looks a preset up by its exact table name. A miss is recorded as a test failure that names the
// preset, and callers compare both the returned Text and its address.
const TOptionsPreset& Builtin(const char* name)
{
    const TOptionsPreset* preset = FindBuiltinPreset(name);
    EXPECT_NE(preset, nullptr) << name;
    return *preset;
}

// Writes in binary mode so "\r\n" and lone "\r" bytes reach the file unchanged. The temporary
// stream is closed at the end of its statement, so the file is complete by the time the path is
// returned.
std::string WriteFile(const vektest::TTempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The engine's pending generic video options, where keys such as g, bf, qmin and cmp are stored
// before any encoder is opened.
const AVCodecContext& VideoOptions(const TCustomFFmpeg& e) { return *e.OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]; }

// Value of a pending private video option by key, i.e. where the libx264-specific names produced
// by translation are kept.
std::string Private(const TCustomFFmpeg& e, const std::string& key)
{
    return e.PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Get(key);
}

// Besides the count and three fixed positions, every name must be unique and every line of every
// text must be key=value with a non-empty key and value. For example "coder=0" passes (equals at
// 5, 6 < 7), "=5" fails (equals at 0), and "bf=" fails (3 < 3 is false).
TEST(BuiltinPresets, TableHasTheFortyEntriesInOrder)
{
    const auto presets = BuiltinPresets();
    ASSERT_EQ(presets.size(), 40u);
    EXPECT_STREQ(presets.front().Name, "libx264-baseline");
    EXPECT_STREQ(presets[16].Name, "libx264-main");
    EXPECT_STREQ(presets.back().Name, "libx264-mp4");
    std::set<std::string> names;
    for (const TOptionsPreset& preset : presets) {
        EXPECT_TRUE(names.insert(preset.Name).second) << preset.Name;
        const std::string text = preset.Text;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << preset.Name;
        size_t start = 0;
        // Each text ends in a newline (checked above), so each find here lands on a line end and
        // start then moves just past it.
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            const size_t equals = line.find('=');
            EXPECT_TRUE(equals != std::string::npos && equals > 0 && equals + 1 < line.size()) << line;
            start = end + 1;
        }
    }
}

// Exact bytes of five texts, including the ipod text's repeated sc_threshold line, which the
// loader must accept and apply twice.
TEST(BuiltinPresets, TextsAreVerbatim)
{
    EXPECT_STREQ(Builtin("libx264-main").Text, "flags2=-dct8x8\n");
    EXPECT_STREQ(Builtin("libx264-baseline").Text, "coder=0\nbf=0\nflags2=-wpred-dct8x8\nwpredp=0\n");
    EXPECT_STREQ(Builtin("libx264-ipod640").Text,
                 "coder=0\nbf=0\nrefs=1\nflags2=-wpred-dct8x8\nlevel=30\nmaxrate=10000000\nbufsize=10000000\n"
                 "wpredp=0\n");
    EXPECT_STREQ(Builtin("libx264-medium").Text,
                 "coder=1\nflags=+loop\ncmp=+chroma\npartitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
                 "me_method=hex\nsubq=7\nme_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\n"
                 "b_strategy=1\nqcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nbf=3\nrefs=3\ndirectpred=1\ntrellis=1\n"
                 "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\nwpredp=2\n");
    EXPECT_STREQ(Builtin("libx264-ipod").Text,
                 "coder=0\nflags=+loop\nlevel=30\ncmp=+chroma\npartitions=+parti4x4+parti8x8+partp8x8\n"
                 "me_method=umh\nsubq=7\nme_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\n"
                 "b_strategy=1\nqcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nrefs=1\ndirectpred=1\ntrellis=2\n"
                 "b=1000000\nmaxrate=1250000\nbufsize=4000000\nbt=256000\nsc_threshold=40\n");
}

// Pairs of distinct names that must carry identical text. The last check keeps "fast_firstpass"
// and "fastfirstpass" as two entries with different contents, not spellings of one preset.
TEST(BuiltinPresets, SharedTextsAreTheSame)
{
    const std::pair<const char*, const char*> shared[] = {
        {"libx264-placebo_firstpass", "libx264-placebo"},     {"libx264-mp4", "libx264-psp"},
        {"libx264-medium_firstpass", "libx264-fast_firstpass"}, {"libx264-slower_firstpass", "libx264-slow_firstpass"},
        {"libx264-ultrafast_firstpass", "libx264-ultrafast"},
    };
    for (const auto& [a, b] : shared) {
        EXPECT_STREQ(Builtin(a).Text, Builtin(b).Text) << a;
    }
    EXPECT_STRNE(Builtin("libx264-fast_firstpass").Text, Builtin("libx264-fastfirstpass").Text);
}

// Matching ignores case but needs the whole name. A shortened name such as "hq" is not found here,
// and an extra suffix does not match either.
TEST(BuiltinPresets, NamesCompareWithoutCase)
{
    EXPECT_EQ(FindBuiltinPreset("LIBX264-HQ"), &Builtin("libx264-hq"));
    EXPECT_EQ(FindBuiltinPreset("libx264-hq2"), nullptr);
    EXPECT_EQ(FindBuiltinPreset("hq"), nullptr);
}

// Handled says the translator took the key. Private lists the private options it produced, in
// order. GenericValue is what is left for the generic option of the same key. Skipped lists the
// key=value parts that have no equivalent.
struct TTranslationCase {
    std::string Key;
    std::string Value;
    bool Handled;
    std::vector<TPrivateOption> Private;
    std::string GenericValue;
    std::vector<std::string> Skipped;
};

// The partitions cases show that only "+" parts are kept:
// "-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8" keeps i4x4 and p8x8, and all minuses give
// "none". In "+brdo+fast", brdo has no equivalent and is skipped while "+fast" stays generic. In
// "-loop+qpel", -loop becomes deblock=false and "+qpel" stays generic.
TEST(Libx264Translation, MapsTheOldNames)
{
    const std::vector<TTranslationCase> cases = {
        {"coder", "0", true, {{"coder", "0"}}, "", {}},
        {"me_method", "umh", true, {{"motion-est", "umh"}}, "", {}},
        {"me_method", "epzs", true, {{"motion-est", "dia"}}, "", {}},
        {"me_method", "full", true, {{"motion-est", "esa"}}, "", {}},
        {"me_method", "zero", true, {}, "", {"me_method=zero"}},
        {"directpred", "3", true, {{"direct-pred", "3"}}, "", {}},
        {"wpredp", "2", true, {{"weightp", "2"}}, "", {}},
        {"cqp", "0", true, {{"qp", "0"}}, "", {}},
        {"b_strategy", "2", true, {{"b_strategy", "2"}}, "", {}},
        {"sc_threshold", "40", true, {{"sc_threshold", "40"}}, "", {}},
        {"bidir_refine", "1", true, {}, "", {"bidir_refine=1"}},
        {"partitions", "+parti8x8+parti4x4+partp8x8+partb8x8", true, {{"partitions", "i8x8,i4x4,p8x8,b8x8"}}, "", {}},
        {"partitions", "-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8", true, {{"partitions", "i4x4,p8x8"}}, "", {}},
        {"partitions", "-parti8x8-parti4x4-partp8x8-partb8x8", true, {{"partitions", "none"}}, "", {}},
        {"flags2",
         "+bpyramid-mixed_refs+wpred-dct8x8+fastpskip-mbtree",
         true,
         {{"b-pyramid", "normal"},
          {"mixed-refs", "0"},
          {"weightb", "1"},
          {"8x8dct", "0"},
          {"fast-pskip", "1"},
          {"mbtree", "0"}},
         "",
         {}},
        {"flags2", "-bpyramid", true, {{"b-pyramid", "none"}}, "", {}},
        {"flags2", "+brdo+fast", true, {}, "+fast", {"flags2=+brdo"}},
        {"flags", "+loop", true, {{"deblock", "true"}}, "", {}},
        {"flags", "-loop+qpel", true, {{"deblock", "false"}}, "+qpel", {}},
        // Still generic: the encoder reads these from the codec context.
        {"flags", "+qpel", false, {}, "", {}},
        {"g", "250", false, {}, "", {}},
        {"subq", "7", false, {}, "", {}},
        {"cmp", "+chroma", false, {}, "", {}},
        {"level", "30", false, {}, "", {}},
    };
    for (const TTranslationCase& c : cases) {
        SCOPED_TRACE(c.Key + "=" + c.Value);
        const TOptionTranslation t = TranslateLibx264Option(c.Key, c.Value);
        EXPECT_EQ(t.Handled, c.Handled);
        // Counts are asserted before the loop below indexes both lists, so a short result stops
        // the case instead of reading past its end.
        ASSERT_EQ(t.Private.size(), c.Private.size());
        for (size_t i = 0; i < c.Private.size(); ++i) {
            EXPECT_EQ(t.Private[i].Key, c.Private[i].Key);
            EXPECT_EQ(t.Private[i].Value, c.Private[i].Value);
        }
        EXPECT_EQ(t.GenericValue, c.GenericValue);
        EXPECT_EQ(t.Skipped, c.Skipped);
    }
}

// Every built-in preset loads with libx264 pending, what it leaves pending opens a real
// libx264 encoder with every private option consumed, and a short encode with it through the
// engine writes every frame.
TEST_F(EngineTest, EveryBuiltinPresetLoadsForLibx264AndOpensTheEncoder)
{
    const AVCodec* libx264 = avcodec_find_encoder_by_name("libx264");
    ASSERT_NE(libx264, nullptr);
    const vektest::TTempDir dir("vekpresets");
    vektest::TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Present = false;
    // A fifth of a second of video, which the frame check at the end of each pass expects as five
    // frames.
    media.Duration = 0.2;
    const std::string clip = (dir / "in.mpg").string();
    vektest::WriteMediaFixture(clip, media);
    for (const TOptionsPreset& preset : BuiltinPresets()) {
        SCOPED_TRACE(preset.Name);
        E().InitEngine();
        E().Verbose = 0;
        ASSERT_TRUE(E().OpenInputFile(clip)) << E().LastError;
        E().SetOption("vcodec", "libx264");
        // For every table entry, naming it through "vpre" with libx264 pending must be accepted
        // without an exception.
        ASSERT_NO_THROW(E().SetOption("vpre", preset.Name));

        // A separate libx264 context gets the engine's generic video encoding options plus the
        // fields an open needs (size, time base, pixel format). This isolates what the preset
        // leaves pending from the rest of the engine run.
        vektest::TCodecContextPtr context(avcodec_alloc_context3(libx264));
        ApplyGenericOptions(E().OptionContexts, context.get(), E().OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO],
                            AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        context->width = 64;
        context->height = 48;
        context->time_base = AVRational{1, 25};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        AVDictionary* options = nullptr;
        // avcodec_open2 takes out of the dictionary every entry the encoder recognised, so a count
        // of zero afterwards means libx264 knew every private option the preset produced.
        ASSERT_EQ(E().PendingCodecOptions[AVMEDIA_TYPE_VIDEO].AddTo(&options), 0);
        EXPECT_EQ(avcodec_open2(context.get(), libx264, &options), 0);
        EXPECT_EQ(av_dict_count(options), 0);
        av_dict_free(&options);

        // Scales the output to the size used for the standalone open above.
        E().SetOption("s", "64x48");
        const std::string output = (dir / "out.mkv").string();
        ASSERT_EQ(E().OpenOutputFile(output, false), 1) << E().LastError;
        E().StartConvert(false);
        EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        // A failed run leaves no output worth reading, so the frame count is skipped and the next
        // preset is still tried.
        if (E().ErrorOccurred) {
            continue;
        }
        const std::vector<vektest::TFixtureFrame> frames = vektest::ReadFixtureFrames(output);
        EXPECT_EQ(frames.size(), 5u);
    }
}

// With libx264 pending, "medium" resolves to libx264-medium. Generic keys land in the codec
// context, and flag-style keys come out as private options, for example +mixed_refs as
// mixed-refs=1 and +dct8x8 as 8x8dct=1.
TEST_F(EngineTest, MediumPresetForLibx264SetsGenericAndPrivateOptions)
{
    E().SetOption("vcodec", "libx264");
    E().LoadPreset("vpre", "medium");
    const AVCodecContext& video = VideoOptions(E());
    EXPECT_EQ(video.gop_size, 250);
    EXPECT_EQ(video.me_range, 16);
    EXPECT_EQ(video.keyint_min, 25);
    EXPECT_EQ(video.me_subpel_quality, 7);
    EXPECT_EQ(video.qmin, 10);
    EXPECT_EQ(video.qmax, 51);
    EXPECT_EQ(video.max_qdiff, 4);
    EXPECT_FLOAT_EQ(video.qcompress, 0.6f);
    EXPECT_FLOAT_EQ(video.i_quant_factor, 0.71f);
    EXPECT_EQ(video.max_b_frames, 3);
    EXPECT_EQ(video.refs, 3);
    EXPECT_EQ(video.trellis, 1);
    // Only the bit that the text's cmp=+chroma sets is checked, not the whole comparison value.
    EXPECT_EQ(video.me_cmp & 256, 256);

    EXPECT_EQ(Private(E(), "coder"), "1");
    EXPECT_EQ(Private(E(), "deblock"), "true");
    EXPECT_EQ(Private(E(), "partitions"), "i8x8,i4x4,p8x8,b8x8");
    EXPECT_EQ(Private(E(), "motion-est"), "hex");
    EXPECT_EQ(Private(E(), "sc_threshold"), "40");
    EXPECT_EQ(Private(E(), "b_strategy"), "1");
    EXPECT_EQ(Private(E(), "direct-pred"), "1");
    EXPECT_EQ(Private(E(), "b-pyramid"), "normal");
    EXPECT_EQ(Private(E(), "mixed-refs"), "1");
    EXPECT_EQ(Private(E(), "weightb"), "1");
    EXPECT_EQ(Private(E(), "8x8dct"), "1");
    EXPECT_EQ(Private(E(), "fast-pskip"), "1");
    EXPECT_EQ(Private(E(), "weightp"), "2");
}

// Kind is the preset option (vpre, apre, spre or fpre). The three codec fields are the pending
// codec names set before loading. GopAfter is 250 where a preset with g=250 loads and stays 12
// where nothing changes the gop size.
struct TLookupCase {
    std::string Kind;
    std::string Name;
    std::string VideoCodec, AudioCodec, SubtitleCodec;
    std::string Error; // empty: loads
    int GopAfter;      // gop size of the video option context afterwards
};

// A short name is resolved through the pending codec of the kind's own media type, so apre uses
// the audio codec and spre the subtitle codec. A full table name loads with no codec pending. fpre
// does not search the built-in table. An empty kind or an empty name throws nothing and changes
// nothing.
TEST_F(EngineTest, PresetLookupUsesThePendingCodecName)
{
    const std::vector<TLookupCase> cases = {
        {"vpre", "medium", "libx264", "", "", "", 250},
        {"vpre", "medium", "", "", "", "Preset \"medium\" not found", 12},
        {"vpre", "LIBX264-HQ", "", "", "", "", 250},
        {"vpre", "libX264-Main", "libx264", "", "", "", 12},
        {"fpre", "libx264-hq", "libx264", "", "", "Preset \"libx264-hq\" not found", 12},
        {"apre", "slow", "", "libx264", "", "", 250},
        {"spre", "fast", "", "", "libx264", "", 250},
        {"vpre", "fast", "", "libx264", "", "Preset \"fast\" not found", 12},
        {"vpre", "fast", "", "", "libx264", "", 250},
        {"vpre", "fast", "mpeg4", "", "", "Preset \"fast\" not found", 12},
        {"", "medium", "libx264", "", "", "", 12},
        {"vpre", "", "libx264", "", "", "", 12},
    };
    for (const TLookupCase& c : cases) {
        SCOPED_TRACE(c.Kind + " " + c.Name + " v=" + c.VideoCodec + " a=" + c.AudioCodec + " s=" + c.SubtitleCodec);
        E().InitEngine();
        E().SetVideoCodec(c.VideoCodec);
        E().SetAudioCodec(c.AudioCodec);
        E().SetSubtitleCodec(c.SubtitleCodec);
        if (c.Error.empty()) {
            EXPECT_NO_THROW(E().LoadPreset(c.Kind, c.Name));
        } else {
            try {
                E().LoadPreset(c.Kind, c.Name);
                ADD_FAILURE() << "no error";
            } catch (const FFmpegException& e) {
                EXPECT_EQ(e.what(), c.Error);
            }
        }
        EXPECT_EQ(VideoOptions(E()).gop_size, c.GopAfter);
    }
}

// Blank lines, surrounding spaces, "\r\n" endings and a lone "\r" are all accepted, and
// "g=77\rbf=2" counts as two lines. A vcodec line sets the pending codec name itself.
TEST_F(EngineTest, PresetFileIsReadLineByLine)
{
    vektest::TTempDir dir("presets");
    const std::string path = WriteFile(dir, "mine.ffpreset", "\r\n  vcodec=mpeg4\r\ng=77\rbf=2\n\n  qmin=3  \n\n");
    E().LoadPreset("fpre", path);
    EXPECT_EQ(E().VideoCodecName, "mpeg4");
    EXPECT_EQ(VideoOptions(E()).gop_size, 77);
    EXPECT_EQ(VideoOptions(E()).max_b_frames, 2);
    EXPECT_EQ(VideoOptions(E()).qmin, 3);

    E().InitEngine();
    const std::string empty = WriteFile(dir, "empty.ffpreset", "");
    // The fingerprint taken before loading an empty file must match the one after, so an empty
    // preset leaves every piece of engine state as it was.
    const std::string before = Fingerprint(E());
    EXPECT_NO_THROW(E().LoadPreset("vpre", empty));
    EXPECT_EQ(Fingerprint(E()), before);
}

struct TPresetFailure {
    std::string Text;
    std::string Message; // after "<preset name>: "
    int GopAfter;
};

// Loading stops at the first bad line. Earlier lines stay applied (gop equals the first line's
// value) and later ones are never reached (max_b_frames stays 0 even where bf=4 follows). Spaces
// are trimmed before the message is built, which is why "  bf=  " is reported as "bf=".
TEST_F(EngineTest, PresetFileFailuresNameTheLineAndKeepEarlierLines)
{
    vektest::TTempDir dir("presets");
    // "g=many" fails on the first line, so gop stays 12. flags2=+wpred is refused when no libx264
    // is pending, and me_method=zigzag is refused even with libx264 pending.
    const std::vector<TPresetFailure> cases = {
        {"g=5\nnoequals\nbf=4\n", "Invalid syntax: \"noequals\"", 5},
        {"g=6\n=5\n", "Invalid syntax: \"=5\"", 6},
        {"g=7\n  bf=  \n", "Invalid syntax: \"bf=\"", 7},
        {"g=9\nno_such_option=1\nbf=4\n",
         "Invalid option or argument: \"no_such_option=1\", parsed as \"no_such_option\" = \"1\"", 9},
        {"g=many\n", "Invalid option or argument: \"g=many\", parsed as \"g\" = \"many\"", 12},
        {"g=8\nflags2=+wpred\n", "Invalid option or argument: \"flags2=+wpred\", parsed as \"flags2\" = \"+wpred\"", 8},
        {"vcodec=libx264\ng=10\nme_method=zigzag\n",
         "Invalid option or argument: \"me_method=zigzag\", parsed as \"me_method\" = \"zigzag\"", 10},
    };
    for (const TPresetFailure& c : cases) {
        SCOPED_TRACE(c.Text);
        E().InitEngine();
        const std::string path = WriteFile(dir, "bad.ffpreset", c.Text);
        try {
            E().LoadPreset("fpre", path);
            ADD_FAILURE() << "no error";
        } catch (const FFmpegException& e) {
            EXPECT_EQ(e.what(), path + ": " + c.Message);
        }
        EXPECT_EQ(VideoOptions(E()).gop_size, c.GopAfter);
        EXPECT_EQ(VideoOptions(E()).max_b_frames, 0);
    }
}

// With vpre and mpeg4 pending, the name in the message is the codec name, a dash, then the given
// name, the same form used for the lookup.
TEST_F(EngineTest, PresetNameCarriesTheCodecPrefixInMessages)
{
    vektest::TTempDir dir("presets");
    const std::string path = WriteFile(dir, "x.ffpreset", "bad line\n");
    E().SetOption("vcodec", "mpeg4");
    try {
        E().LoadPreset("vpre", path);
        ADD_FAILURE() << "no error";
    } catch (const FFmpegException& e) {
        EXPECT_EQ(e.what(), "mpeg4-" + path + ": Invalid syntax: \"bad line\"");
    }
}

// Parts with no equivalent are logged at verbose level with the file's path as prefix: here
// bidir_refine and +brdo, two lines. The +wpred beside +brdo is still translated to weightb=1.
TEST_F(EngineTest, Libx264OptionsWithoutEquivalentAreSkippedWithAVerboseLine)
{
    vektest::TTempDir dir("presets");
    const std::string path = WriteFile(dir, "old.ffpreset", "vcodec=libx264\nbidir_refine=1\nflags2=+brdo+wpred\n");
    ClearLog();
    E().LoadPreset("fpre", path);
    EXPECT_EQ(Private(E(), "weightb"), "1");
    EXPECT_FALSE(E().PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Has("bidir_refine"));
    int skipped = 0;
    for (const auto& line : Log()) {
        if (line.Level == llVerbose && line.Text.find("is skipped") != std::string::npos) {
            ++skipped;
            EXPECT_EQ(line.Text.rfind(path + ": ", 0), 0u) << line.Text;
        }
    }
    EXPECT_EQ(skipped, 2);
}

// The first line, coder=1, is refused for mpeg4, and no private video option remains pending after
// the failure.
TEST_F(EngineTest, Libx264PresetFailsForAnotherCodec)
{
    E().SetOption("vcodec", "mpeg4");
    try {
        E().LoadPreset("vpre", "libx264-hq");
        ADD_FAILURE() << "no error";
    } catch (const FFmpegException& e) {
        EXPECT_STREQ(e.what(), "libx264-hq: Invalid option or argument: \"coder=1\", parsed as \"coder\" = \"1\"");
    }
    EXPECT_TRUE(E().PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Empty());
}

// Translation depends on the pending codec: me_method gives no private option until libx264 is the
// video codec.
TEST_F(EngineTest, OldLibx264NamesAsOptionsAreTranslatedToo)
{
    E().SetOption("me_method", "umh");
    EXPECT_TRUE(E().PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Empty());
    E().SetOption("vcodec", "libx264");
    E().SetOption("me_method", "umh");
    E().SetOption("cqp", "20");
    EXPECT_EQ(Private(E(), "motion-est"), "umh");
    EXPECT_EQ(Private(E(), "qp"), "20");
    // A bad value is dropped like any refused library option.
    EXPECT_NO_THROW(E().SetOption("directpred", "sideways"));
    EXPECT_FALSE(E().PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Has("direct-pred"));
}

} // namespace

// A libx264 preset says what it changes from the 2010 defaults: what it leaves unnamed
// (B-frames, the 8x8 transform, weighted prediction, ...) must not take the current
// libx264's own defaults, which would make an iPod preset's stream High instead of Baseline.
struct TImplicitDefaultsCase {
    const char* Preset;
    int BFrames;
    int Refs;
    // coder, 8x8dct, weightp, weightb, b-pyramid, mixed-refs
    const char* Coder;
    const char* Transform8x8;
    const char* WeightP;
    const char* WeightB;
    const char* BPyramid;
    const char* MixedRefs;
};

// Keys a preset's text does not name take the old values. libx264-main, whose whole text is
// flags2=-dct8x8, still ends with no B-frames, one reference, coder 0 and weighted prediction off.
// medium gets b-pyramid "normal" from its +bpyramid.
TEST_F(EngineTest, Libx264PresetsStartFromTheOldDefaults)
{
    const TImplicitDefaultsCase cases[] = {
        {"libx264-ipod", 0, 1, "0", "0", "0", "0", "none", "0"},
        {"libx264-psp", 3, 1, "1", "0", "0", "0", "none", "0"},
        {"libx264-ps3", 3, 1, "1", "0", "0", "0", "none", "0"},
        {"libx264-baseline", 0, 1, "0", "0", "0", "0", "none", "0"},
        {"libx264-main", 0, 1, "0", "0", "0", "0", "none", "0"},
        {"libx264-medium", 3, 3, "1", "1", "2", "1", "normal", "1"},
        {"libx264-hq", 3, 4, "1", "1", "2", "1", "none", "1"},
    };
    for (const TImplicitDefaultsCase& c : cases) {
        SCOPED_TRACE(c.Preset);
        E().InitEngine();
        E().SetOption("vcodec", "libx264");
        E().LoadPreset("vpre", c.Preset);
        EXPECT_EQ(VideoOptions(E()).max_b_frames, c.BFrames);
        EXPECT_EQ(VideoOptions(E()).refs, c.Refs);
        EXPECT_EQ(Private(E(), "coder"), c.Coder);
        EXPECT_EQ(Private(E(), "8x8dct"), c.Transform8x8);
        EXPECT_EQ(Private(E(), "weightp"), c.WeightP);
        EXPECT_EQ(Private(E(), "weightb"), c.WeightB);
        EXPECT_EQ(Private(E(), "b-pyramid"), c.BPyramid);
        EXPECT_EQ(Private(E(), "mixed-refs"), c.MixedRefs);
    }
}

// Options set before a preset keep their values over the old defaults it fills in. Here bf=2,
// coder=1 and weightp=1 survive while 8x8dct, weightb and refs take the old values.
TEST_F(EngineTest, OptionsGivenBeforeALibx264PresetOutlastItsOldDefaults)
{
    // Options first, then a preset that names none of them.
    E().SetOption("vcodec", "libx264");
    E().SetOption("bf", "2");
    E().SetOption("coder", "1");
    E().SetOption("wpredp", "1");
    E().LoadPreset("vpre", "main");
    EXPECT_EQ(VideoOptions(E()).max_b_frames, 2);
    EXPECT_EQ(Private(E(), "coder"), "1");
    EXPECT_EQ(Private(E(), "weightp"), "1");
    EXPECT_EQ(Private(E(), "8x8dct"), "0");
    EXPECT_EQ(Private(E(), "weightb"), "0");
    EXPECT_EQ(VideoOptions(E()).refs, 1);

    // A profile preset laid over a speed preset changes only what it names.
    E().InitEngine();
    E().SetOption("vcodec", "libx264");
    E().LoadPreset("vpre", "slow");
    E().LoadPreset("vpre", "main");
    EXPECT_EQ(VideoOptions(E()).max_b_frames, 3);
    EXPECT_EQ(VideoOptions(E()).refs, 5);
    EXPECT_EQ(Private(E(), "coder"), "1");
    EXPECT_EQ(Private(E(), "weightp"), "2");
    EXPECT_EQ(Private(E(), "weightb"), "1");
    EXPECT_EQ(Private(E(), "b-pyramid"), "normal");
    EXPECT_EQ(Private(E(), "8x8dct"), "0");
}

// What reaches libx264: the profile of the stream it writes, read back from the file.
TEST_F(EngineTest, Libx264DevicePresetsGiveTheirProfileAndLevel)
{
    struct TCase {
        const char* Preset;
        const char* Size;
        int ProfileIdc; // 66 Baseline, 77 Main
        int Level;
    };
    // Profiles are H.264 profile_idc values and levels are level_idc, ten times the level number,
    // so 30 is 3.0 and 31 is 3.1.
    const TCase cases[] = {
        {"libx264-ipod", "320x240", 66, 30},
        {"libx264-ipod320", "320x240", 66, 13},
        {"libx264-psp", "480x272", 77, 30},
        {"libx264-ps3", "720x480", 77, 30},
        // The preset's level 3.0 does not hold a 1280x720 picture at 25 fps: 3.1 does.
        {"libx264-mp4", "1280x720", 77, 31},
    };
    const vektest::TTempDir dir("vekpresetlevel");
    vektest::TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Audio.Present = false;
    media.Duration = 0.4;
    const std::string clip = (dir / "in.mkv").string();
    ASSERT_TRUE(vektest::WriteMediaFixture(clip, media));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Preset);
        E().InitEngine();
        E().Verbose = 0;
        ASSERT_TRUE(E().OpenInputFile(clip)) << E().LastError;
        E().SetOption("vcodec", "libx264");
        E().SetOption("vpre", c.Preset);
        E().SetOption("s", c.Size);
        const std::string output = (dir / "out.mp4").string();
        ASSERT_EQ(E().OpenOutputFile(output, false), 1) << E().LastError;
        E().StartConvert(false);
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(output);
        const vektest::TFixtureStream* video = probe.First("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->CodecName, "h264");
        // Masking to the low byte drops any constraint bits added above the profile_idc, so a
        // constrained Baseline stream still compares as 66.
        EXPECT_EQ(video->Profile & 0xff, c.ProfileIdc) << video->Profile;
        EXPECT_EQ(video->Level, c.Level);
        // Closes everything before the next case writes to the same output path.
        E().CloseAll();
    }
}
