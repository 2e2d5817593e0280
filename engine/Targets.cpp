#include <cmath>
#include <string>
#include <utility>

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

// The disc targets. Each setting only sets a pending value that no other one reads, so the
// table applies them group by group.
struct TDiscTarget {
    const char* Name; // also the container format
    const char* VideoCodec;
    const char* AudioCodec;
    const char* PalSize;
    const char* NtscSize; // NTSC and FILM
    std::pair<const char*, const char*> Options[8]; // after "g", in this order; unused rows null
    bool ScanOffset;
    int SampleRate;
    bool AlwaysStereo; // false: only a mono output becomes stereo
    float MuxPreload;  // < 0: left as it is
    const char* Aspect; // when no aspect ratio was given
};

const TDiscTarget kDiscTargets[] = {
    {"vcd", "mpeg1video", "mp2", "352x288", "352x240",
     {{"b", "1150000"}, {"maxrate", "1150000"}, {"minrate", "1150000"}, {"bufsize", "327680"}, {"ab", "224000"},
      {"packetsize", "2324"}, {"muxrate", "1411200"}},
     false, 44100, true, 0.44f, "4:3"},
    {"svcd", "mpeg2video", "mp2", "480x576", "480x480",
     {{"b", "2040000"}, {"maxrate", "2516000"}, {"minrate", "0"}, {"bufsize", "1835008"}, {"ab", "224000"},
      {"packetsize", "2324"}},
     true, 44100, false, -1, "4:3"},
    {"dvd", "mpeg2video", "ac3", "720x576", "720x480",
     {{"b", "6000000"}, {"maxrate", "9000000"}, {"minrate", "0"}, {"bufsize", "1835008"}, {"packetsize", "2048"},
      {"muxrate", "10080000"}, {"ab", "448000"}},
     false, 48000, false, -1, "16:9"},
};

const TDiscTarget* FindDiscTarget(const std::string& target)
{
    for (const TDiscTarget& disc : kDiscTargets) {
        if (target == disc.Name) {
            return &disc;
        }
    }
    return nullptr;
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
    if (IsMuxerOption(Name)) {
        PendingFormatOptions.Set(Name, Value);
    }
}

void TCustomFFmpeg::SetTarget(const std::string& Target, const std::string& Norm, const std::string& FallbackNorm)
{
    const int norm = DetectNorm(Norm, FallbackNorm);
    const bool pal = norm == tnPAL;
    const char* gop = pal ? "15" : "18";

    if (const TDiscTarget* disc = FindDiscTarget(Target)) {
        SetCodecName(AVMEDIA_TYPE_VIDEO, disc->VideoCodec);
        SetCodecName(AVMEDIA_TYPE_AUDIO, disc->AudioCodec);
        SetInputFormat(disc->Name);
        SetFrameSize(pal ? disc->PalSize : disc->NtscSize);
        SetFrameRate(kNormFrameRates[norm]);
        ApplyTargetOption("g", gop);
        for (const auto& [name, value] : disc->Options) {
            if (name) {
                ApplyTargetOption(name, value);
            }
        }
        if (disc->ScanOffset) {
            // "flags=+scan_offset": the SVCD scan-offset space is an MPEG-2 encoder option now.
            PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Set("scan_offset", "1");
        }
        AudioSampleRate = disc->SampleRate;
        if (disc->AlwaysStereo || AudioChannels == 1) {
            AudioChannels = 2;
        }
        if (disc->MuxPreload >= 0) {
            MuxPreload = disc->MuxPreload;
        }
        if (FrameAspectRatio == 0) {
            FFLogger().Log(this, llInfo, std::string("Assuming ") + disc->Aspect + " for aspect ratio");
            SetAspect(disc->Aspect);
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
