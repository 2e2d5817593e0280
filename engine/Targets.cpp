#include <cmath>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"

namespace vek {

namespace {

// Frame rate by norm: PAL, NTSC, FILM.
const char* const kNormFrameRates[] = {"25", "30000/1001", "24000/1001"};

// 25000 -> PAL; 29970 or 23976 -> NTSC; anything else -> unknown.
int NormOfRate(long long millihertz)
{
    if (millihertz == 25000) {
        return tnPAL;
    }
    if (millihertz == 29970 || millihertz == 23976) {
        return tnNTSC;
    }
    return tnUnknown;
}

long long RoundedMillihertz(long long numerator, long long denominator)
{
    return std::llround(static_cast<double>(numerator) * 1000.0 / static_cast<double>(denominator));
}

} // namespace

int TCustomFFmpeg::DetectNorm(const std::string& Norm, const std::string& FallbackNorm)
{
    if (Norm == "pal") {
        return tnPAL;
    }
    if (Norm == "ntsc") {
        return tnNTSC;
    }
    if (Norm == "film") {
        return tnFILM;
    }
    if (FrameRate.den == 0) {
        throw FFmpegException("frame_rate is invalid.");
    }
    int norm = NormOfRate(RoundedMillihertz(FrameRate.num, FrameRate.den));
    // The inputs' video streams, in order; the first decisive one wins. The streams carry
    // their real frame rate (what the decoder's time base stood for).
    for (int i = 0; i < InputCount && norm == tnUnknown; ++i) {
        const AVFormatContext* input = InputFiles[static_cast<size_t>(i)];
        for (unsigned s = 0; input && s < input->nb_streams && norm == tnUnknown; ++s) {
            const AVStream* stream = input->streams[s];
            if (!stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
                continue;
            }
            AVRational rate = stream->r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0) {
                rate = stream->avg_frame_rate;
            }
            if (rate.num > 0 && rate.den > 0) {
                norm = NormOfRate(RoundedMillihertz(rate.num, rate.den));
            }
        }
    }
    if (norm == tnUnknown) {
        norm = FallbackNorm == "film" ? tnFILM : FallbackNorm == "ntsc" ? tnNTSC : tnPAL;
    }
    if (Verbose > 0) {
        FFLogger().LogFmt(this, llVerbose, "Assuming %s for target.", norm == tnPAL ? "PAL" : "NTSC");
    }
    return norm;
}

void TCustomFFmpeg::ApplyTargetOption(const std::string& Name, const std::string& Value)
{
    if (SetGenericOption(Name, Value)) {
        return;
    }
    // The MPEG muxers took the mux rate as a container option; now it is their own.
    if (Name == "muxrate") {
        PendingFormatOptions.Set(Name, Value);
    }
}

void TCustomFFmpeg::SetTarget(const std::string& Target, const std::string& Norm, const std::string& FallbackNorm)
{
    const int norm = DetectNorm(Norm, FallbackNorm);
    const bool pal = norm == tnPAL;
    const char* gop = pal ? "15" : "18";

    if (Target == "vcd") {
        SetCodecName(AVMEDIA_TYPE_VIDEO, "mpeg1video");
        SetCodecName(AVMEDIA_TYPE_AUDIO, "mp2");
        SetInputFormat("vcd");
        SetFrameSize(pal ? "352x288" : "352x240");
        SetFrameRate(kNormFrameRates[norm]);
        ApplyTargetOption("g", gop);
        ApplyTargetOption("b", "1150000");
        ApplyTargetOption("maxrate", "1150000");
        ApplyTargetOption("minrate", "1150000");
        ApplyTargetOption("bufsize", "327680");
        ApplyTargetOption("ab", "224000");
        AudioSampleRate = 44100;
        AudioChannels = 2;
        ApplyTargetOption("packetsize", "2324");
        ApplyTargetOption("muxrate", "1411200");
        MuxPreload = 0.44f;
        if (FrameAspectRatio == 0) {
            FFLogger().Log(this, llInfo, "Assuming 4:3 for aspect ratio");
            SetAspect("4:3");
        }
    } else if (Target == "svcd") {
        SetCodecName(AVMEDIA_TYPE_VIDEO, "mpeg2video");
        SetCodecName(AVMEDIA_TYPE_AUDIO, "mp2");
        SetInputFormat("svcd");
        SetFrameSize(pal ? "480x576" : "480x480");
        SetFrameRate(kNormFrameRates[norm]);
        ApplyTargetOption("g", gop);
        ApplyTargetOption("b", "2040000");
        ApplyTargetOption("maxrate", "2516000");
        ApplyTargetOption("minrate", "0");
        ApplyTargetOption("bufsize", "1835008");
        // "flags=+scan_offset": the SVCD scan-offset space is an MPEG-2 encoder option now.
        PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Set("scan_offset", "1");
        ApplyTargetOption("ab", "224000");
        AudioSampleRate = 44100;
        ApplyTargetOption("packetsize", "2324");
        if (AudioChannels == 1) {
            AudioChannels = 2;
        }
        if (FrameAspectRatio == 0) {
            FFLogger().Log(this, llInfo, "Assuming 4:3 for aspect ratio");
            SetAspect("4:3");
        }
    } else if (Target == "dvd") {
        SetCodecName(AVMEDIA_TYPE_VIDEO, "mpeg2video");
        SetCodecName(AVMEDIA_TYPE_AUDIO, "ac3");
        SetInputFormat("dvd");
        SetFrameSize(pal ? "720x576" : "720x480");
        SetFrameRate(kNormFrameRates[norm]);
        ApplyTargetOption("g", gop);
        ApplyTargetOption("b", "6000000");
        ApplyTargetOption("maxrate", "9000000");
        ApplyTargetOption("minrate", "0");
        ApplyTargetOption("bufsize", "1835008");
        ApplyTargetOption("packetsize", "2048");
        ApplyTargetOption("muxrate", "10080000");
        ApplyTargetOption("ab", "448000");
        AudioSampleRate = 48000;
        if (AudioChannels == 1) {
            AudioChannels = 2;
        }
        if (FrameAspectRatio == 0) {
            FFLogger().Log(this, llInfo, "Assuming 16:9 for aspect ratio");
            SetAspect("16:9");
        }
    } else if (Target == "dv" || Target == "dv50") {
        SetInputFormat("dv");
        SetFrameSize(pal ? "720x576" : "720x480");
        SetPixelFormat(Target == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
        SetFrameRate(kNormFrameRates[norm]);
        AudioSampleRate = 48000;
        AudioChannels = 2;
    } else {
        throw FFmpegException("Unknown target type");
    }
}

} // namespace vek
