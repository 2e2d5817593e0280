/*
 * Tests the option table of TCustomFFmpeg through SetOption, the typed setters and IsKnownOption.
 * A refused value must throw FFmpegException, EConvertError or EAssertionFailed with its exact
 * text, and must leave both the engine's Fingerprint and the logger's level unchanged. An accepted
 * value must land in the engine's fields, in its option contexts or in the pending private
 * options. Names that do nothing, bit-rate warnings, format lists, log levels and the vstats file
 * name are checked through the captured log. The table-driven tests call InitEngine before each
 * case, so no case sees another's settings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CustomFFmpeg.h"
#include "media/AssertionFailure.h"
#include "platform/ConvertError.h"
#include "platform/Text.h"
#include "tests/engine/EngineTestSupport.h"

using namespace vek;
using vektest::EngineTest;

namespace {

// The exception type a failing case expects; each catch clause in the loop below checks that its
// own type was the one expected.
enum class TErrorKind { FFmpeg, Convert, Assertion };

// Before holds options that are set first, so a case can build the state it needs, such as a frame
// size before a crop is measured against it.
struct TFailureCase {
    std::vector<std::pair<std::string, std::string>> Before; // options applied first
    std::string Name;
    std::string Value;
    TErrorKind Kind;
    // For Assertion cases only the start is compared, because the thrown text goes on with the
    // source location.
    std::string Message; // whole text; for assertions the start of it
};

// One text serves both top and bottom crops; kHorizontalCrop serves left and right.
const std::string kVerticalCrop = "Vertical crop dimensions are outside the range of the original image.\n"
                                  "Remember to crop first and scale second.";
const std::string kHorizontalCrop = "Horizontal crop dimensions are outside the range of the original image.\n"
                                    "Remember to crop first and scale second.";
const std::string kAspect = "Incorrect aspect ratio specification.";
const std::string kQScale = "qscale must be > 0.0 and <= 255";
// The cases expect this text for an index of 20 and also for -1, so both ends of the stream range
// give it.
const std::string kMaxStreams = "stream index over MAX_STREAMS(20)";
const std::string kNoOutput = "At least one output file must be specified";

// Builds the EConvertError text for a value that does not parse, e.g. IntError("ten") gives "'ten'
// is not a valid integer value".
std::string IntError(const std::string& v) { return "'" + v + "' is not a valid integer value"; }
std::string FloatError(const std::string& v) { return "'" + v + "' is not a valid floating point value"; }

// Returns "1,2,...,items", e.g. CommaList(3) is "1,2,3", so the matrix cases can give an exact
// number of coefficients: 64 fill a matrix and 63 fail.
std::string CommaList(int items)
{
    std::string text;
    for (int i = 0; i < items; ++i) {
        // The first item gets no comma because i is 0 there.
        text += (i ? "," : "") + std::to_string(i + 1);
    }
    return text;
}

// Each failing option raises its kind of error with its exact text and leaves every option
// value as it was.
TEST_F(EngineTest, FailingOptionsRaiseTheirTextAndChangeNothing)
{
    using K = TErrorKind;
    // In the expected matrix texts the coeff named is the index of the last number given: "1,2,3"
    // reports 2, 63 numbers report 62 and "9,9" reports 1, even after a full matrix was set. The
    // 640x480 crop cases fail once a crop reaches the picture's edge: croptop 480 alone, or
    // croptop 380 after cropbottom 100, which together make 480. Both "20:1" and ":3" fail, but
    // with different texts.
    const std::vector<TFailureCase> cases = {
        {{}, "threads", "2", K::FFmpeg, "TODO: option - threads"},
        {{}, "threads", "", K::FFmpeg, "TODO: option - threads"},
        {{}, "padtop", "8", K::FFmpeg, "Please use vfilters=pad"},
        {{}, "padbottom", "8", K::FFmpeg, "Please use vfilters=pad"},
        {{}, "padleft", "8", K::FFmpeg, "Please use vfilters=pad"},
        {{}, "padright", "8", K::FFmpeg, "Please use vfilters=pad"},
        {{}, "padcolor", "000000", K::FFmpeg, "Please use vfilters=pad"},
        // Crop before any frame size is known, and crops as large as the picture.
        {{}, "croptop", "10", K::FFmpeg, kVerticalCrop},
        {{}, "cropbottom", "10", K::FFmpeg, kVerticalCrop},
        {{}, "cropleft", "10", K::FFmpeg, kHorizontalCrop},
        {{}, "cropright", "10", K::FFmpeg, kHorizontalCrop},
        {{{"s", "640x480"}}, "croptop", "480", K::FFmpeg, kVerticalCrop},
        {{{"s", "640x480"}, {"cropbottom", "100"}}, "croptop", "380", K::FFmpeg, kVerticalCrop},
        {{{"s", "640x480"}}, "cropright", "640", K::FFmpeg, kHorizontalCrop},
        {{}, "croptop", "ten", K::Convert, IntError("ten")},
        {{}, "aspect", "16:0", K::FFmpeg, kAspect},
        {{}, "aspect", "16:-9", K::FFmpeg, kAspect},
        {{}, "aspect", "wide", K::FFmpeg, kAspect},
        {{}, "aspect", "0", K::FFmpeg, kAspect},
        {{}, "aspect", "16:x", K::FFmpeg, kAspect},
        {{}, "qscale", "0", K::FFmpeg, kQScale},
        {{}, "qscale", "-3", K::FFmpeg, kQScale},
        {{}, "qscale", "255.5", K::FFmpeg, kQScale},
        {{}, "qscale", "fine", K::Convert, FloatError("fine")},
        {{}, "pass", "3", K::FFmpeg, "pass number can be only 1 or 2"},
        {{}, "pass", "0", K::FFmpeg, "pass number can be only 1 or 2"},
        {{}, "pass", "one", K::Convert, IntError("one")},
        {{}, "r", "fast", K::FFmpeg, "Incorrect frame rate"},
        {{}, "r", "", K::FFmpeg, "Incorrect frame rate"},
        {{}, "s", "big", K::FFmpeg, "Incorrect frame size"},
        {{}, "pix_fmt", "yuv999p", K::FFmpeg, "Unknown pixel format requested: yuv999p"},
        {{}, "metadata", "title", K::FFmpeg, "Missing ="},
        {{}, "itsscale", "20:1.5", K::FFmpeg, kMaxStreams},
        {{}, "itsscale", "-1:2", K::FFmpeg, kMaxStreams},
        {{}, "streamid", ":3", K::FFmpeg,
         "Invalid value \":3\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", "1:", K::FFmpeg,
         "Invalid value \"1:\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", "13", K::FFmpeg,
         "Invalid value \"13\" for option \"streamid\", required syntax is \"index:value\""},
        {{}, "streamid", "a:1", K::Convert, IntError("a")},
        {{}, "streamid", "0:b", K::Convert, IntError("b")},
        {{}, "streamid", "20:1", K::FFmpeg, kMaxStreams},
        {{}, "t", "soon", K::FFmpeg, "Invalid duration specification for t: soon"},
        {{}, "ss", "1:xx", K::FFmpeg, "Invalid duration specification for ss: 1:xx"},
        {{}, "itsoffset", "?", K::FFmpeg, "Invalid duration specification for itsoffset: ?"},
        {{}, "timestamp", "someday", K::FFmpeg, "Invalid date specification for timestamp: someday"},
        {{}, "intra_matrix", "1,2,3", K::FFmpeg, "Syntax error in matrix \"1,2,3\" at coeff 2"},
        {{}, "inter_matrix", CommaList(63), K::FFmpeg,
         "Syntax error in matrix \"" + CommaList(63) + "\" at coeff 62"},
        {{{"intra_matrix", CommaList(64)}}, "intra_matrix", "9,9", K::FFmpeg,
         "Syntax error in matrix \"9,9\" at coeff 1"},
        {{}, "vhook", "/nonexistent/hook.so", K::FFmpeg, "Failed to add video hook function: /nonexistent/hook.so"},
        {{}, "vhook", "", K::FFmpeg, "Failed to add video hook function: "},
        {{}, "absf", "no_such_bsf", K::FFmpeg, "Unknown bitstream filter no_such_bsf"},
        {{}, "vbsf", " no_such_bsf=1 ", K::FFmpeg, "Unknown bitstream filter no_such_bsf=1"},
        {{}, "vtag", "XVI", K::Assertion, "video tag parameter must be 4 chars"},
        {{}, "atag", "ABCDE", K::Assertion, "audio tag parameter must be 4 chars"},
        {{}, "stag", "AB", K::Assertion, "subtitle tag parameter must be 4 chars"},
        {{}, "dframes", "x", K::Convert, IntError("x")},
        {{}, "vframes", "1.5", K::Convert, IntError("1.5")},
        {{}, "loop_output", "a", K::Convert, IntError("a")},
        {{}, "v", "loud", K::Convert, IntError("loud")},
        {{}, "vsync", "auto", K::Convert, IntError("auto")},
        {{}, "fs", "1MB", K::Convert, IntError("1MB")},
        {{}, "ar", "cd", K::Convert, IntError("cd")},
        {{}, "ac", "stereo", K::Convert, IntError("stereo")},
        {{}, "adrift_threshold", "x", K::Convert, FloatError("x")},
        {{}, "muxdelay", "0,7", K::Convert, FloatError("0,7")},
        {{}, "loglevel", "loud", K::Convert, IntError("loud")},
        {{}, "newvideo", "", K::FFmpeg, kNoOutput},
        {{}, "newaudio", "", K::FFmpeg, kNoOutput},
        {{}, "newsubtitle", "", K::FFmpeg, kNoOutput},
        {{{"r", "25"}}, "target", "svcd2", K::FFmpeg, "Unknown target type"},
        {{}, "target", "dvd", K::FFmpeg, "frame_rate is invalid."},
        {{}, "vpre", "no_such_preset", K::FFmpeg, "Preset \"no_such_preset\" not found"},
    };

    // Each case starts from a fresh engine, and its Before options are applied without a check.
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name + "=" + c.Value);
        E().InitEngine();
        for (const auto& [name, value] : c.Before) {
            E().SetOption(name, value);
        }
        // Taken so that a refused loglevel value can be shown not to have touched the logger.
        const TLogLevel logLevel = FFLogger().LogLevel();
        // Taken after the Before options, so only the failing call itself has to leave the state
        // unchanged.
        const std::string before = Fingerprint(E());
        try {
            E().SetOption(c.Name, c.Value);
            // Reached only when SetOption returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const FFmpegException& e) {
            // A message can match while the kind is wrong; this line catches that case.
            EXPECT_EQ(c.Kind, TErrorKind::FFmpeg);
            EXPECT_EQ(e.what(), c.Message);
        } catch (const EConvertError& e) {
            EXPECT_EQ(c.Kind, TErrorKind::Convert);
            EXPECT_EQ(e.what(), c.Message);
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(c.Kind, TErrorKind::Assertion);
            const std::string text = e.what();
            // rfind at position 0 returns 0 only when the text starts with the expected message.
            EXPECT_EQ(text.rfind(c.Message, 0), 0u) << text;
            // The source location follows the text.
            EXPECT_NE(text.find("OptionSetters.cpp, line "), std::string::npos) << text;
        }
        // A refused option may not leave any partial change behind, for example a crop that was
        // applied before the check failed.
        EXPECT_EQ(Fingerprint(E()), before);
        EXPECT_EQ(FFLogger().LogLevel(), logLevel);
    }
}

// Options are set in order, then Check reads the engine's fields; Label names the case in the
// failure trace.
struct TSuccessCase {
    std::vector<std::pair<std::string, std::string>> Options;
    std::function<void(const TCustomFFmpeg&)> Check;
    std::string Label;
};

TEST_F(EngineTest, OptionsSetTheirValues)
{
    // The timestamp case expects 12:00:00.6 to round up to the next second, and the sample format
    // case expects an unknown name to reset an earlier valid one to -1.
    const std::vector<TSuccessCase> cases = {
        {{{"dump", ""}}, [](auto& e) { EXPECT_TRUE(e.PacketDump); }, "dump with no value turns dumping on"},
        {{{"dump", ""}, {"dump", "0"}}, [](auto& e) { EXPECT_FALSE(e.PacketDump); }, "dump 0 turns it off"},
        {{{"hex", "yes"}, {"re", "1"}, {"loop_input", "x"}, {"shortest", ""}, {"isync", "1"}},
         [](auto& e) {
             EXPECT_TRUE(e.HexDump);
             EXPECT_TRUE(e.RateEmulation);
             EXPECT_TRUE(e.LoopInput);
             EXPECT_TRUE(e.Shortest);
             EXPECT_TRUE(e.InputSync);
         },
         "bool options: anything but 0 is true"},
        {{{"copyts", "0"}, {"xerror", "0"}},
         [](auto& e) {
             EXPECT_TRUE(e.CopyTs);
             EXPECT_TRUE(e.ExitOnError);
         },
         "copyts and xerror ignore their value"},
        {{{"map", "0.1"}},
         [](auto& e) {
             ASSERT_EQ(e.StreamMaps.size(), 1u);
             const TStreamMap& m = e.StreamMaps[0];
             // "0.1" gives file 0 and stream 1, and with no sync pair the sync indices repeat the
             // same pair.
             EXPECT_EQ((std::vector<int>{m.FileIndex, m.StreamIndex, m.SyncFileIndex, m.SyncStreamIndex}),
                       (std::vector<int>{0, 1, 0, 1}));
         },
         "map without a sync pair syncs to itself"},
        {{{"map", "0:1:0:0"}, {"map", "0x1.010"}},
         [](auto& e) {
             ASSERT_EQ(e.StreamMaps.size(), 2u);
             const TStreamMap& a = e.StreamMaps[0];
             const TStreamMap& b = e.StreamMaps[1];
             // "0:1:0:0" takes its last two numbers as the sync pair.
             EXPECT_EQ((std::vector<int>{a.FileIndex, a.StreamIndex, a.SyncFileIndex, a.SyncStreamIndex}),
                       (std::vector<int>{0, 1, 0, 0}));
             // "0x1.010" reads 0x1 as hex 1 and 010 as octal 8; with no sync pair it syncs to 1.8.
             EXPECT_EQ((std::vector<int>{b.FileIndex, b.StreamIndex, b.SyncFileIndex, b.SyncStreamIndex}),
                       (std::vector<int>{1, 8, 1, 8}));
         },
         "map with a sync pair; hex and octal numbers; every call appends"},
        {{{"map_meta_data", "1:0"}},
         [](auto& e) {
             ASSERT_EQ(e.MetadataMaps.size(), 1u);
             EXPECT_EQ(e.MetadataMaps[0].OutputFile, 1);
             EXPECT_EQ(e.MetadataMaps[0].InputFile, 0);
         },
         "map_meta_data"},
        {{{"itsscale", "1:2.5"}, {"itsscale", "0x2,0.5"}},
         [](auto& e) {
             // Both values go into row 0 because no input has been opened; "0x2,0.5" reads the
             // stream index in hex, so the second value lands at index 2.
             EXPECT_DOUBLE_EQ(e.InputTsScale[0][1], 2.5);
             EXPECT_DOUBLE_EQ(e.InputTsScale[0][2], 0.5);
         },
         "itsscale writes the row of the next input"},
        {{{"metadata", "title=a=b"}, {"metadata", "comment="}},
         [](auto& e) {
             ASSERT_EQ(e.Metadata.size(), 2u);
             // Only the first = splits, so "title=a=b" keeps "a=b" as the value, and "comment="
             // gives an empty value.
             EXPECT_EQ(e.Metadata[0], std::make_pair(std::string("title"), std::string("a=b")));
             EXPECT_EQ(e.Metadata[1], std::make_pair(std::string("comment"), std::string()));
         },
         "metadata splits at the first ="},
        {{{"streamid", "0:33"}, {"streamid", "19:0x10"}},
         [](auto& e) {
             EXPECT_EQ(e.StreamIdMap[0], 33);
             // "0x10" is read as hex, giving 16.
             EXPECT_EQ(e.StreamIdMap[19], 16);
         },
         "streamid"},
        {{{"aspect", "16:9"}}, [](auto& e) { EXPECT_FLOAT_EQ(e.FrameAspectRatio, 16.0f / 9.0f); }, "aspect w:h"},
        {{{"aspect", "1.7777"}}, [](auto& e) { EXPECT_FLOAT_EQ(e.FrameAspectRatio, 1.7777f); }, "aspect number"},
        {{{"vtag", "XVID"}},
         [](auto& e) {
             EXPECT_EQ(e.VideoCodecTag & 0xFF, static_cast<unsigned>('X'));
             EXPECT_EQ(e.VideoCodecTag >> 24, static_cast<unsigned>('D'));
             // The first character is the low byte: X=0x58, V=0x56, I=0x49, D=0x44 give
             // 0x44495658.
             EXPECT_EQ(e.VideoCodecTag, 0x44495658u);
         },
         "vtag is a little-endian fourcc"},
        {{{"atag", "mp4a"}, {"stag", "text"}, {"atag", ""}},
         [](auto& e) {
             // "mp4a" gives 0x6134706D; the later empty atag leaves that value in place.
             EXPECT_EQ(e.AudioCodecTag, 0x6134706Du);
             EXPECT_EQ(e.SubtitleCodecTag, 0x74786574u);
         },
         "atag and stag; an empty tag is ignored"},
        {{{"s", "640x480"}, {"croptop", "10"}, {"cropbottom", "20"}, {"cropleft", "0"}, {"cropright", "-5"},
          {"cropleft", "40"}},
         [](auto& e) {
             // CropLeft is 40 from the last call; the earlier 0 and the -5 for cropright were
             // ignored.
             EXPECT_EQ(e.CropTop, 10);
             EXPECT_EQ(e.CropBottom, 20);
             EXPECT_EQ(e.CropLeft, 40);
             EXPECT_EQ(e.CropRight, 0);
             // 480 - 10 - 20 = 450, and 640 - 40 = 600; each crop shrinks the stored frame size
             // when it is set.
             EXPECT_EQ(e.FrameHeight, 450);
             EXPECT_EQ(e.FrameWidth, 600);
         },
         "crops shrink the frame size; values <= 0 are ignored"},
        {{{"s", "pal"}, {"r", "ntsc"}},
         [](auto& e) {
             // "pal" is the 720x576 size, and "ntsc" is the 30000/1001 rate.
             EXPECT_EQ(e.FrameWidth, 720);
             EXPECT_EQ(e.FrameHeight, 576);
             EXPECT_EQ(e.FrameRate.num, 30000);
             EXPECT_EQ(e.FrameRate.den, 1001);
         },
         "size and rate abbreviations"},
        {{{"vcodec", "copy"}},
         [](auto& e) {
             EXPECT_EQ(e.VideoStreamCopy, 1);
             EXPECT_EQ(e.VideoCodecName, "");
         },
         "vcodec copy sets stream copy and no name"},
        {{{"vcodec", "copy"}, {"vcodec", "mpeg4"}},
         [](auto& e) {
             EXPECT_EQ(e.VideoStreamCopy, 1);
             EXPECT_EQ(e.VideoCodecName, "mpeg4");
         },
         "a later codec name keeps stream copy on"},
        {{{"acodec", "mp2"}, {"acodec", "copy"}, {"scodec", "dvdsub"}, {"scodec", ""}},
         [](auto& e) {
             // The second acodec, "copy", clears the name "mp2"; the empty scodec leaves "dvdsub"
             // set without turning on copy.
             EXPECT_EQ(e.AudioStreamCopy, 1);
             EXPECT_EQ(e.AudioCodecName, "");
             EXPECT_EQ(e.SubtitleCodecName, "dvdsub");
             EXPECT_EQ(e.SubtitleStreamCopy, 0);
         },
         "copy frees the pending name; an empty name is ignored"},
        {{{"vf", "scale=320:240"}, {"vf", ""}, {"vfilters", ""}},
         [](auto& e) { EXPECT_EQ(e.VideoFilters, "scale=320:240"); }, "vf with an empty value keeps the filters"},
        {{{"intra_matrix", CommaList(64) + ",99,100"}},
         [](auto& e) {
             // 66 numbers are given, but only the first 64 are stored.
             ASSERT_TRUE(e.IntraMatrix);
             EXPECT_EQ((*e.IntraMatrix)[0], 1);
             EXPECT_EQ((*e.IntraMatrix)[63], 64);
             EXPECT_FALSE(e.InterMatrix);
         },
         "64 coefficients fill the matrix; more text is ignored"},
        {{{"inter_matrix", CommaList(64)}, {"inter_matrix", "8" + std::string(63, ',')}},
         [](auto& e) {
             ASSERT_TRUE(e.InterMatrix);
             // "8" followed by 63 commas makes 64 fields; the empty ones read as 0 and replace all
             // of the earlier 1 to 64.
             EXPECT_EQ((*e.InterMatrix)[0], 8);
             EXPECT_EQ((*e.InterMatrix)[1], 0);
             EXPECT_EQ((*e.InterMatrix)[63], 0);
         },
         "a later matrix replaces every coefficient"},
        {{{"t", "1:02:03.5"}},
         [](auto& e) {
             // 1 h 2 min 3.5 s is 3723.5 s, stored in microseconds.
             EXPECT_EQ(e.RecordingTime, 3723500000);
             EXPECT_EQ(e.TotalDuration, 3723500000);
         },
         "t sets the recording time and the total duration"},
        {{{"ss", "90"}, {"itsoffset", "-0.5"}, {"fs", "1048576"}},
         [](auto& e) {
             // 90 s becomes 90000000 µs, and -0.5 s becomes -500000 µs.
             EXPECT_EQ(e.StartTime, 90000000);
             EXPECT_EQ(e.InputTsOffsetPending, -500000);
             EXPECT_EQ(e.LimitFileSize, 1048576);
         },
         "durations and file size"},
        {{{"timestamp", "2010-06-01 12:00:00.6Z"}},
         [](auto& e) { EXPECT_EQ(e.RecordingTimestamp, 1275393601); }, "timestamp rounds to the second"},
        {{{"pix_fmt", "yuv422p"}, {"sample_fmt", "s16"}},
         [](auto& e) {
             EXPECT_EQ(e.FramePixFmt, AV_PIX_FMT_YUV422P);
             EXPECT_EQ(e.AudioSampleFmt, AV_SAMPLE_FMT_S16);
         },
         "pixel and sample formats"},
        {{{"sample_fmt", "s16"}, {"sample_fmt", "nine"}}, [](auto& e) { EXPECT_EQ(e.AudioSampleFmt, -1); },
         "an unknown sample format is none"},
        {{{"f", "pgmyuv"}},
         [](auto& e) {
             // The pgmyuv name is swapped for image2, and a flag records that the input was
             // pgmyuv.
             EXPECT_EQ(e.FormatName, "image2");
             EXPECT_TRUE(e.PgmyuvInput);
         },
         "pgmyuv becomes image2"},
        {{{"ar", "22050"}, {"ar", "0"}, {"ac", "6"}, {"ac", "-1"}},
         [](auto& e) {
             // "ar 0" and "ac -1" are ignored, so the earlier 22050 and 6 remain.
             EXPECT_EQ(e.AudioSampleRate, 22050);
             EXPECT_EQ(e.AudioChannels, 6);
         },
         "ar and ac only take positive values"},
        {{{"qscale", "255"}, {"aq", "3.5"}, {"vol", "512"}, {"top", "1"}, {"dc", "10"}, {"vdt", "8"},
          {"me_threshold", "2"}, {"vc", "3"}, {"tvstd", "pal"}, {"programid", "7"}, {"copyinkf", "1"},
          {"vglobal", "2"}, {"pass", "2"}, {"passlogfile", "stats"}},
         [](auto& e) {
             EXPECT_FLOAT_EQ(e.VideoQScale, 255.0f);
             EXPECT_FLOAT_EQ(e.AudioQScale, 3.5f);
             EXPECT_EQ(e.AudioVolume, 512);
             EXPECT_EQ(e.TopFieldFirst, 1);
             EXPECT_EQ(e.IntraDcPrecision, 10);
             EXPECT_EQ(e.VideoDiscard, 8);
             EXPECT_EQ(e.MeThreshold, 2);
             EXPECT_EQ(e.VideoChannel, 3);
             EXPECT_EQ(e.VideoStandard, "pal");
             EXPECT_EQ(e.ProgramId, 7);
             EXPECT_EQ(e.CopyInitialNonKeyframes, 1);
             EXPECT_EQ(e.VideoGlobalHeader, 2);
             EXPECT_EQ(e.Pass, 2);
             EXPECT_EQ(e.PassLogFile, "stats");
         },
         "plain value options"},
        {{{"vframes", "100"}, {"aframes", "200"}, {"dframes", "300"}},
         [](auto& e) { EXPECT_EQ(e.MaxFrames, (std::array<int, 4>{100, 200, 300, 2147483647})); },
         "frame limits by media type"},
        {{{"vlang", "eng"}, {"alang", "ger"}, {"slang", "fre"}, {"vn", "1"}, {"an", ""}, {"sn", "0"}},
         [](auto& e) {
             EXPECT_EQ(e.VideoLanguage, "eng");
             EXPECT_EQ(e.AudioLanguage, "ger");
             EXPECT_EQ(e.SubtitleLanguage, "fre");
             EXPECT_TRUE(e.VideoDisable);
             EXPECT_TRUE(e.AudioDisable);
             EXPECT_FALSE(e.SubtitleDisable);
         },
         "languages and disable switches"},
        {{{"vbsf", "h264_mp4toannexb"}, {"absf", "aac_adtstoasc"}, {"sbsf", "null"}, {"vbsf", "=x"},
          {"absf", ""}, {"vbsf", "noise=amount=5"}},
         [](auto& e) {
             // "=x" and the empty absf add nothing; "noise=amount=5" splits at the first =, giving
             // the filter name and its arguments.
             ASSERT_EQ(e.VideoBitstreamFilters.size(), 2u);
             EXPECT_STREQ(e.VideoBitstreamFilters[0].Filter->name, "h264_mp4toannexb");
             EXPECT_STREQ(e.VideoBitstreamFilters[1].Filter->name, "noise");
             EXPECT_EQ(e.VideoBitstreamFilters[1].Args, "amount=5");
             ASSERT_EQ(e.AudioBitstreamFilters.size(), 1u);
             EXPECT_STREQ(e.AudioBitstreamFilters[0].Filter->name, "aac_adtstoasc");
             ASSERT_EQ(e.SubtitleBitstreamFilters.size(), 1u);
         },
         "bitstream filters join the chain of their stream kind"},
        {{{"vstats_file", "/tmp/stats.log"}}, [](auto& e) { EXPECT_EQ(e.VstatsFileName, "/tmp/stats.log"); },
         "vstats_file"},
        {{{"rc_override", "0,100,2/200,300,-50"}},
         [](auto& e) { EXPECT_EQ(e.RcOverride, "0,100,2/200,300,-50"); }, "rc_override is kept as text"},
        // Names match exactly and case-sensitively; anything else is a library option or nothing.
        {{{"S", "big"}, {"VCODEC", "x"}, {"no_such_option", "1"}, {"g", ""}},
         [](auto& e) {
             // "S" and "VCODEC" match nothing, and "g" with an empty value does not reach the
             // option contexts.
             EXPECT_EQ(e.FrameWidth, 0);
             EXPECT_EQ(e.VideoCodecName, "");
             EXPECT_TRUE(e.OptionContexts.OptionNames.empty());
         },
         "unknown names and empty library values are dropped"},
        {{{"preset", "fast"}, {"profile:v", "high"}, {"no_such_option:v", "1"}},
         [](auto& e) {
             // "no_such_option:v" is dropped; the ":v" suffix is removed from "profile" and
             // becomes the video type, while "preset" with no suffix keeps the unknown type.
             ASSERT_EQ(e.PendingPrivateOptions.size(), 2u);
             EXPECT_EQ(e.PendingPrivateOptions[0].Name, "preset");
             EXPECT_EQ(e.PendingPrivateOptions[0].Type, AVMEDIA_TYPE_UNKNOWN);
             EXPECT_EQ(e.PendingPrivateOptions[1].Name, "profile");
             EXPECT_EQ(e.PendingPrivateOptions[1].Type, AVMEDIA_TYPE_VIDEO);
             EXPECT_EQ(e.PendingPrivateOptions[1].Value, "high");
         },
         "options of encoders and muxers wait for the output's streams"},
        {{{"g", "33"}, {"bf", "2"}},
         [](auto& e) {
             EXPECT_EQ(e.OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]->gop_size, 33);
             EXPECT_EQ(e.OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]->max_b_frames, 2);
         },
         "library codec options reach the option contexts"},
    };

    // EXPECT_NO_THROW reports an option that throws but lets the case go on to its Check.
    for (const TSuccessCase& c : cases) {
        SCOPED_TRACE(c.Label);
        E().InitEngine();
        for (const auto& [name, value] : c.Options) {
            EXPECT_NO_THROW(E().SetOption(name, value)) << name << "=" << value;
        }
        c.Check(E());
    }
}

// Each name gets the value "out.avi" to show that the value is ignored as well.
TEST_F(EngineTest, NoOpNamesOnlyLogAndChangeNothing)
{
    for (const char* name : {"L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters", "i", "y",
                             "benchmark"}) {
        SCOPED_TRACE(name);
        ClearLog();
        const std::string before = Fingerprint(E());
        E().SetOption(name, "out.avi");
        EXPECT_EQ(Fingerprint(E()), before);
        EXPECT_TRUE(Logged(llInfo, std::string("Do nothing: option - ") + name));
    }
    // timelimit also changes nothing, but it logs a warning rather than the info line.
    ClearLog();
    const std::string before = Fingerprint(E());
    E().SetOption("timelimit", "10");
    EXPECT_EQ(Fingerprint(E()), before);
    EXPECT_TRUE(Logged(llWarning, "Warning: -timelimit not implemented on Windows"));
}

// The library refuses "many" for g and logs that itself; SetOption does not throw, and the state
// is unchanged.
TEST_F(EngineTest, InvalidLibraryValueIsOnlyLoggedByTheLibrary)
{
    const std::string before = Fingerprint(E());
    EXPECT_NO_THROW(E().SetOption("g", "many"));
    EXPECT_EQ(Fingerprint(E()), before);
    EXPECT_TRUE(LoggedContaining("Invalid value \"many\" for option \"g\""));
}

TEST_F(EngineTest, LowBitRateWarns)
{
    // Context picks the codec context whose bit_rate is read back; a BitRate of -1 means the rate
    // is expected to stay as it was.
    struct TCase {
        const char* Name;
        const char* Value;
        bool Warns;
        AVMediaType Context;
        std::int64_t BitRate;
    };
    const TCase cases[] = {
        {"b", "800", true, AVMEDIA_TYPE_VIDEO, 800},
        {"b", "800000", false, AVMEDIA_TYPE_VIDEO, 800000},
        {"vb", "999", true, AVMEDIA_TYPE_VIDEO, 999},
        {"ab", "64", true, AVMEDIA_TYPE_AUDIO, 64},
        {"ab", "128000", false, AVMEDIA_TYPE_AUDIO, 128000},
        {"b", "fast", false, AVMEDIA_TYPE_VIDEO, -1}, // refused by the library: no warning, no change
    };
    // In these cases 999 and below warn, while 128000 and 800000 do not; the value is still stored
    // when it warns.
    const std::string warning = "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s";
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "=" + c.Value);
        E().InitEngine();
        const std::int64_t before = E().OptionContexts.CodecContexts[c.Context]->bit_rate;
        ClearLog();
        E().SetOption(c.Name, c.Value);
        EXPECT_EQ(Logged(llWarning, warning), c.Warns);
        EXPECT_EQ(E().OptionContexts.CodecContexts[c.Context]->bit_rate, c.BitRate < 0 ? before : c.BitRate);
    }
}

TEST_F(EngineTest, CropIsLoggedAsDeprecated)
{
    // Sets a frame size first so that the crop is within range.
    E().SetOption("s", "320x240");
    ClearLog();
    E().SetOption("cropleft", "16");
    EXPECT_TRUE(Logged(llWarning, "CropXXX is deprecated in favor of the crop avfilter"));
    // 320 - 16 = 304.
    EXPECT_EQ(E().FrameWidth, 304);
}

TEST_F(EngineTest, FormatListsAreLoggedAndChangeNothing)
{
    // Non-default formats are set first, so "list" is seen to keep them rather than reset them.
    E().SetOption("pix_fmt", "rgb24");
    E().SetOption("sample_fmt", "fltp");
    const std::string before = Fingerprint(E());
    ClearLog();
    E().SetOption("pix_fmt", "list");
    E().SetOption("sample_fmt", "list");
    EXPECT_EQ(Fingerprint(E()), before);
    int lines = 0;
    bool yuv420p = false;
    bool fltp = false;
    for (const auto& line : Log()) {
        if (line.Level == llInfo) {
            ++lines;
            // Each listed line must come out unchanged from TrimControls.
            EXPECT_EQ(line.Text, TrimControls(line.Text));
            // rfind at 0 is a prefix test; the trailing space keeps other names that start with
            // "yuv420p" from matching.
            yuv420p = yuv420p || line.Text.rfind("yuv420p ", 0) == 0;
            fltp = fltp || line.Text.rfind("fltp ", 0) == 0;
        }
    }
    EXPECT_GT(lines, 100);
    EXPECT_TRUE(yuv420p);
    EXPECT_TRUE(fltp);
}

TEST_F(EngineTest, LogLevelOptionSetsTheLogger)
{
    // A level name is accepted, and so is a number; 48 maps to llDebug.
    E().SetOption("loglevel", "WARNING");
    EXPECT_EQ(FFLogger().LogLevel(), llWarning);
    E().SetOption("loglevel", "48");
    EXPECT_EQ(FFLogger().LogLevel(), llDebug);
}

TEST_F(EngineTest, VstatsNamesAFileBesideTheProgram)
{
    // vstats with an empty value still makes up a file name.
    E().SetOption("vstats", "");
    const std::string& name = E().VstatsFileName;
    ASSERT_GT(name.size(), 10u);
    const size_t slash = name.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    const std::string file = name.substr(slash + 1);
    // "vstats_" + hhnnss + ".log"
    ASSERT_EQ(file.size(), 17u) << file;
    EXPECT_EQ(file.substr(0, 7), "vstats_");
    EXPECT_EQ(file.substr(13), ".log");
    // Characters 7 to 12 must all be digits, so the first non-digit is at index 13.
    EXPECT_EQ(file.find_first_not_of("0123456789", 7), 13u);
}

TEST_F(EngineTest, TypedSettersFollowTheirRules)
{
    TCustomFFmpeg& e = E();
    // AV_NOPTS_VALUE is ignored by SetStartTime, so the 5000000 set before stays.
    e.SetStartTime(5000000);
    e.SetStartTime(AV_NOPTS_VALUE);
    EXPECT_EQ(e.StartTime, 5000000);
    // For SetRecordingTime, AV_NOPTS_VALUE sets TotalDuration to -1.
    e.SetRecordingTime(AV_NOPTS_VALUE);
    EXPECT_EQ(e.TotalDuration, -1);
    e.SetRecordingTime(7000000);
    EXPECT_EQ(e.RecordingTime, 7000000);
    EXPECT_EQ(e.TotalDuration, 7000000);
    // -1 reads back as 0, while 3 is kept.
    e.SetProgramId(-1);
    EXPECT_EQ(e.ProgramId, 0);
    e.SetProgramId(3);
    EXPECT_EQ(e.ProgramId, 3);
    // -1 gives 256, while 0 is kept, so zero volume is allowed.
    e.SetVolume(-1);
    EXPECT_EQ(e.AudioVolume, 256);
    e.SetVolume(0);
    EXPECT_EQ(e.AudioVolume, 0);
    // A preload of 0 reads back as 0.5 and a max delay of -1 as 0.7; positive values are kept.
    e.SetMuxPreload(0);
    e.SetMuxMaxDelay(-1);
    EXPECT_FLOAT_EQ(e.MuxPreload, 0.5f);
    EXPECT_FLOAT_EQ(e.MuxMaxDelay, 0.7f);
    e.SetMuxPreload(0.25);
    e.SetMuxMaxDelay(1.5);
    EXPECT_FLOAT_EQ(e.MuxPreload, 0.25f);
    EXPECT_FLOAT_EQ(e.MuxMaxDelay, 1.5f);
    // Sync methods are stored as given, negative or zero.
    e.SetAudioSync(-5);
    e.SetVideoSync(0);
    EXPECT_EQ(e.AudioSyncMethod, -5);
    EXPECT_EQ(e.VideoSyncMethod, 0);
    e.SetVerbose(-1);
    EXPECT_EQ(e.Verbose, -1);
    // 288 - 8 = 280, and 352 - 2 = 350.
    e.SetFrameSize("352x288");
    e.SetCropTop(8);
    e.SetCropRight(2);
    EXPECT_EQ(e.FrameHeight, 280);
    EXPECT_EQ(e.FrameWidth, 350);
    // 8 + 280 reaches 288, the height of the source, so the crop throws.
    EXPECT_THROW(e.SetCropBottom(280), FFmpegException);
    // "DIVX" gives D=0x44 in the low byte and X=0x58 in the high byte.
    e.SetVideoTag("DIVX");
    EXPECT_EQ(e.VideoCodecTag, 0x58564944u);
    // "ac3" has only three characters, so the assertion fails.
    EXPECT_THROW(e.SetAudioTag("ac3"), EAssertionFailed);
    // -44100 reads back as 44100, and 0 channels read back as 2.
    e.SetAudioRate(-44100);
    e.SetAudioChannels(0);
    EXPECT_EQ(e.AudioSampleRate, 44100);
    EXPECT_EQ(e.AudioChannels, 2);
    e.AddMetadata("artist", "me");
    ASSERT_EQ(e.Metadata.size(), 1u);
    EXPECT_EQ(e.Metadata[0].second, "me");
}

// What a command line may pass on: the table's names, the libraries' generic options (also
// through the "a"/"v"/"s" prefix), the old libx264 names, the options some encoder or muxer
// has itself, and codec options for the streams of one type; nothing else.
TEST_F(EngineTest, KnownOptionNames)
{
    // Covers table names, generic library options, the old libx264 names, encoder and muxer
    // private options, and codec options with a stream type suffix.
    for (const char* name : {"vcodec", "an", "newaudio", "vpre", "g", "bf", "flags", "strict", "packetsize",
                             "sws_flags", "ab", "vb", "crf", "me_method", "partitions", "directpred", "movflags",
                             "data_partitioning", "g:v", "b:a", "profile:v", "data_partitioning:v"}) {
        EXPECT_TRUE(vek::TCustomFFmpeg::IsKnownOption(name)) << name;
    }
    // A suffix is accepted only on library codec options with a known type letter, so "vcodec:v",
    // "g:x", "g:" and ":v" are refused, and names are matched case-sensitively.
    for (const char* name : {"vcodc", "foo", "", "-vcodec", "Vcodec", "vcodec:v", "g:x", "g:", ":v", "foo:a"}) {
        EXPECT_FALSE(vek::TCustomFFmpeg::IsKnownOption(name)) << name;
    }
}

} // namespace
