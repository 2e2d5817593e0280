/*
 * Checks how the engine's VCD, SVCD, DVD, DV and DV50 targets fill in frame size, rate, codecs,
 * pixel format, rate control, audio and muxer settings. A norm is chosen from the given name, the
 * "r" option, or the open inputs' frame rate, and otherwise from a fallback. Each case
 * reinitialises the engine, applies any options first, clears the log, calls SetTarget or the
 * "target" option, and then reads the engine fields and option contexts back. Log lines record
 * which norm or aspect ratio was assumed, and an unknown target throws and leaves the engine's
 * fingerprint unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/CustomFFmpeg.h"
#include "media/LibraryFileOpener.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

using namespace vek;
using vektest::EngineTest;

namespace {

// One target with its expected results, in the order they are compared. Before holds options set
// ahead of the target, to show which of them the target replaces and which it keeps. A negative
// VideoBitRate or AudioBitRate means the context's prior value must remain.
struct TTargetCase {
    std::string Target, Norm;
    std::vector<std::pair<std::string, std::string>> Before;
    int Width, Height, RateNum, RateDen, Gop;
    std::string VideoCodec, AudioCodec, Format;
    int PixFmt;
    int SampleRate, Channels;
    std::int64_t VideoBitRate, MaxRate, MinRate;
    int BufferSize, PacketSize;
    std::int64_t AudioBitRate;
    std::string MuxRate, ScanOffset;
    float Preload, Aspect;
};

TEST_F(EngineTest, TargetsSetTheirDiscSettings)
{
    // Stands for "no pixel format set" in the cases below.
    const int none = -1;
    const float ar43 = 4.0f / 3.0f;
    const float ar169 = 16.0f / 9.0f;
    // The results show which earlier options survive. SVCD PAL after "ac 6" and "ar 48000" keeps 6
    // channels but ends at 44100 Hz. DVD NTSC after "ac 1" still gets 2 channels. VCD NTSC after
    // "ac 6" gets 2.
    const std::vector<TTargetCase> cases = {
        {"vcd", "pal", {}, 352, 288, 25, 1, 15, "mpeg1video", "mp2", "vcd", none, 44100, 2, 1150000, 1150000, 1150000,
         327680, 2324, 224000, "1411200", "", 0.44f, ar43},
        {"vcd", "ntsc", {{"ac", "6"}}, 352, 240, 30000, 1001, 18, "mpeg1video", "mp2", "vcd", none, 44100, 2, 1150000,
         1150000, 1150000, 327680, 2324, 224000, "1411200", "", 0.44f, ar43},
        {"vcd", "film", {}, 352, 240, 24000, 1001, 18, "mpeg1video", "mp2", "vcd", none, 44100, 2, 1150000, 1150000,
         1150000, 327680, 2324, 224000, "1411200", "", 0.44f, ar43},
        {"svcd", "pal", {{"ac", "6"}, {"ar", "48000"}}, 480, 576, 25, 1, 15, "mpeg2video", "mp2", "svcd", none, 44100, 6,
         2040000, 2516000, 0, 1835008, 2324, 224000, "", "1", 0.5f, ar43},
        {"svcd", "ntsc", {{"ac", "1"}}, 480, 480, 30000, 1001, 18, "mpeg2video", "mp2", "svcd", none, 44100, 2, 2040000,
         2516000, 0, 1835008, 2324, 224000, "", "1", 0.5f, ar43},
        {"dvd", "pal", {{"aspect", "4:3"}}, 720, 576, 25, 1, 15, "mpeg2video", "ac3", "dvd", none, 48000, 2, 6000000,
         9000000, 0, 1835008, 2048, 448000, "10080000", "", 0.5f, ar43},
        {"dvd", "ntsc", {{"ac", "1"}}, 720, 480, 30000, 1001, 18, "mpeg2video", "ac3", "dvd", none, 48000, 2, 6000000,
         9000000, 0, 1835008, 2048, 448000, "10080000", "", 0.5f, ar169},
        {"dv", "pal", {{"ac", "6"}}, 720, 576, 25, 1, 12, "", "", "dv", AV_PIX_FMT_YUV420P, 48000, 2, -1, 0, 0, 0,
         0, -1, "", "", 0.5f, 0},
        {"dv", "ntsc", {}, 720, 480, 30000, 1001, 12, "", "", "dv", AV_PIX_FMT_YUV411P, 48000, 2, -1, 0, 0, 0, 0,
         -1, "", "", 0.5f, 0},
        {"dv50", "ntsc", {}, 720, 480, 30000, 1001, 12, "", "", "dv", AV_PIX_FMT_YUV422P, 48000, 2, -1, 0, 0, 0, 0,
         -1, "", "", 0.5f, 0},
        {"dv50", "pal", {}, 720, 576, 25, 1, 12, "", "", "dv", AV_PIX_FMT_YUV422P, 48000, 2, -1, 0, 0, 0, 0, -1,
         "", "", 0.5f, 0},
    };
    for (const TTargetCase& c : cases) {
        SCOPED_TRACE(c.Target + " " + c.Norm);
        E().InitEngine();
        for (const auto& [name, value] : c.Before) {
            E().SetOption(name, value);
        }
        // -1: the option context's own default stays.
        const std::int64_t videoBitRate = E().OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]->bit_rate;
        const std::int64_t audioBitRate = E().OptionContexts.CodecContexts[AVMEDIA_TYPE_AUDIO]->bit_rate;
        // Only the lines SetTarget logs are checked below.
        ClearLog();
        // The fallback norm passed here is PAL.
        E().SetTarget(c.Target, c.Norm, "pal");
        const TCustomFFmpeg& e = E();
        EXPECT_EQ(e.FrameWidth, c.Width);
        EXPECT_EQ(e.FrameHeight, c.Height);
        EXPECT_EQ(e.FrameRate.num, c.RateNum);
        EXPECT_EQ(e.FrameRate.den, c.RateDen);
        EXPECT_EQ(e.VideoCodecName, c.VideoCodec);
        EXPECT_EQ(e.AudioCodecName, c.AudioCodec);
        EXPECT_EQ(e.FormatName, c.Format);
        EXPECT_EQ(e.FramePixFmt, c.PixFmt);
        EXPECT_EQ(e.AudioSampleRate, c.SampleRate);
        EXPECT_EQ(e.AudioChannels, c.Channels);
        const AVCodecContext& video = *e.OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO];
        EXPECT_EQ(video.gop_size, c.Gop);
        EXPECT_EQ(video.bit_rate, c.VideoBitRate < 0 ? videoBitRate : c.VideoBitRate);
        EXPECT_EQ(video.rc_max_rate, c.MaxRate);
        EXPECT_EQ(video.rc_min_rate, c.MinRate);
        EXPECT_EQ(video.rc_buffer_size, c.BufferSize);
        EXPECT_EQ(e.OptionContexts.CodecContexts[AVMEDIA_TYPE_AUDIO]->bit_rate,
                  c.AudioBitRate < 0 ? audioBitRate : c.AudioBitRate);
        EXPECT_EQ(static_cast<int>(e.OptionContexts.FormatContext->packet_size), c.PacketSize);
        EXPECT_EQ(e.PendingFormatOptions.Get("muxrate"), c.MuxRate);
        EXPECT_EQ(e.PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Get("scan_offset"), c.ScanOffset);
        EXPECT_FLOAT_EQ(e.MuxPreload, c.Preload);
        EXPECT_FLOAT_EQ(e.FrameAspectRatio, c.Aspect);
        // An aspect line is expected only when the target sets an aspect and no "aspect" option
        // came first. DVD PAL, given "aspect 4:3", logs nothing. DVD NTSC logs 16:9. The DV
        // targets set 0 and log nothing.
        const bool assumed = c.Aspect != 0 && c.Before.end() == std::find_if(c.Before.begin(), c.Before.end(),
                                                                              [](auto& o) { return o.first == "aspect"; });
        EXPECT_EQ(Logged(llInfo, c.Aspect == ar169 ? "Assuming 16:9 for aspect ratio" : "Assuming 4:3 for aspect ratio"),
                  assumed);
    }
}

// A frame-rate option, the norm and fallback passed to SetTarget, the verbosity, and the expected
// VCD height, rate numerator and GOP size.
struct TNormCase {
    std::string Rate; // "" = none given
    std::string Norm, Fallback;
    int Verbose;
    int Height, RateNum, Gop;
    std::string Logged; // "" = no norm line
};

TEST_F(EngineTest, TargetNormIsDetectedFromTheFrameRate)
{
    // 25 fps leads to PAL. 30000/1001, 24000/1001 and 29.97 lead to NTSC. A rate of 10 matches
    // neither, so the fallback decides: film gives 24000/1001 and SECAM gives PAL. Verbosity 0
    // hides the line, an explicit "ntsc" or "pal" logs nothing, and "" or "x" act like "auto".
    const std::vector<TNormCase> cases = {
        {"25", "auto", "ntsc", 1, 288, 25, 15, "Assuming PAL for target."},
        {"30000/1001", "auto", "pal", 1, 240, 30000, 18, "Assuming NTSC for target."},
        {"24000/1001", "", "pal", 1, 240, 30000, 18, "Assuming NTSC for target."},
        {"29.97", "x", "pal", 1, 240, 30000, 18, "Assuming NTSC for target."},
        {"10", "auto", "ntsc", 1, 240, 30000, 18, "Assuming NTSC for target."},
        {"10", "auto", "film", 1, 240, 24000, 18, "Assuming NTSC for target."},
        {"10", "auto", "pal", 1, 288, 25, 15, "Assuming PAL for target."},
        {"10", "auto", "secam", 1, 288, 25, 15, "Assuming PAL for target."},
        {"25", "auto", "ntsc", 0, 288, 25, 15, ""},
        {"25", "ntsc", "pal", 1, 240, 30000, 18, ""},
        {"", "pal", "ntsc", 1, 288, 25, 15, ""},
    };
    for (const TNormCase& c : cases) {
        SCOPED_TRACE(c.Rate + " " + c.Norm + " " + c.Fallback);
        E().InitEngine();
        if (!c.Rate.empty()) {
            E().SetOption("r", c.Rate);
        }
        // Set after the options, so it governs the norm line that SetTarget writes.
        E().SetVerbose(c.Verbose);
        ClearLog();
        E().SetTarget("vcd", c.Norm, c.Fallback);
        EXPECT_EQ(E().FrameHeight, c.Height);
        EXPECT_EQ(E().FrameRate.num, c.RateNum);
        EXPECT_EQ(E().OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]->gop_size, c.Gop);
        // Any norm line at all is matched here, so the cases that expect none also fail if some
        // other norm is logged.
        const bool anyNormLine = LoggedContaining("for target.");
        EXPECT_EQ(anyNormLine, !c.Logged.empty());
        if (!c.Logged.empty()) {
            EXPECT_TRUE(Logged(llVerbose, c.Logged));
        }
    }
}

TEST_F(EngineTest, TargetNormIsDetectedFromTheInputs)
{
    vektest::TTempDir dir("targets");
    struct TClip {
        vektest::TFixtureRational Rate;
        const char* Fallback;
        int Height;
    };
    // 25 fps gives a PAL height of 576 and 30000/1001 gives an NTSC height of 480, whatever the
    // fallback. 15 fps matches neither, so the NTSC fallback gives 480.
    const TClip clips[] = {{{25, 1}, "ntsc", 576}, {{30000, 1001}, "pal", 480}, {{15, 1}, "ntsc", 480}};
    int index = 0;
    for (const TClip& clip : clips) {
        SCOPED_TRACE(clip.Rate.Num);
        const std::string path = (dir / ("clip" + std::to_string(index++) + ".avi")).string();
        vektest::TMediaFixture media;
        media.Audio.Present = false;
        media.Video.FrameRate = clip.Rate;
        media.Duration = 0.5;
        ASSERT_TRUE(vektest::WriteMediaFixture(path, media));

        E().InitEngine();
        // The input goes straight into slot 0 and InputCount is set by hand, so SetTarget sees one
        // open input. Its stream info is read first.
        ASSERT_EQ(OpenLibraryInput(&E().InputFiles[0], path, nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(E().InputFiles[0], nullptr), 0);
        E().InputCount = 1;
        E().SetOption("r", "10"); // decides nothing, so the input's stream does
        E().SetTarget("dvd", "auto", clip.Fallback);
        EXPECT_EQ(E().FrameHeight, clip.Height);
    }
    // Closes the inputs placed in slot 0 by hand.
    E().CloseAll();
}

TEST_F(EngineTest, TargetOptionTakesTheNormFromItsPrefix)
{
    struct TCase {
        const char* Value;
        const char* Rate;
        int Height;
        int RateNum;
    };
    // A "pal-", "ntsc-" or "film-" prefix sets the norm even against the rate: "ntsc-dv50" with
    // rate 25 still gives 480 lines. Without a prefix the rate decides, so 25 gives 576 and 10
    // gives NTSC. Spaces around the value are accepted.
    const TCase cases[] = {
        {"pal-dvd", "", 576, 25},     {"ntsc-vcd", "", 240, 30000}, {"film-vcd", "", 240, 24000},
        {" dvd ", "25", 576, 25},     {"dvd", "10", 480, 30000},   {"ntsc-dv50", "25", 480, 30000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        E().InitEngine();
        if (*c.Rate) {
            E().SetOption("r", c.Rate);
        }
        E().SetOption("target", c.Value);
        EXPECT_EQ(E().FrameHeight, c.Height);
        EXPECT_EQ(E().FrameRate.num, c.RateNum);
    }
}

TEST_F(EngineTest, UnknownTargetAppliesNothing)
{
    E().SetOption("r", "25");
    // Snapshot of the engine's settings, compared after the failed call.
    const std::string before = Fingerprint(E());
    try {
        E().SetTarget("laserdisc", "pal", "pal");
        ADD_FAILURE() << "no error";
    } catch (const FFmpegException& e) {
        EXPECT_STREQ(e.what(), "Unknown target type");
    }
    EXPECT_EQ(Fingerprint(E()), before);
}

} // namespace
