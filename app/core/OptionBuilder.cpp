#include "app/core/OptionBuilder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string_view>

#include <locale.h>
#include <stdlib.h>

#include "app/core/GlobalObject.h"
#include "components/AVProbe.h"
#include "components/FileSubtitleFit.h"
#include "platform/Text.h"

namespace vek {

namespace {

enum class TSourceKind { File, Title };

constexpr const char* AsSource = "as source";

// The value of a text that IsNumber accepted, in extended precision: the profile's rates
// were computed that way ("12.2" kbit/s is 12200 bit/s, not 12199).
long double ExtendedValue(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!cLocale) {
        return StrToFloat(text);
    }
    return strtold_l(text.c_str(), nullptr, cLocale);
}

// Truncation toward zero of a computed value; what cannot be represented gives 0 or the
// nearest end of the range instead of undefined behaviour.
std::int64_t Trunc(long double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= 0x1p63L) {
        return INT64_MAX;
    }
    if (x <= -0x1p63L) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(x);
}

int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// A division whose zero divisor (a malformed size such as 0x0) yields 0 rather than a
// non-finite value; the engine rejects such sizes later.
long double Ratio(long double a, long double b) { return b == 0 ? 0.0L : a / b; }

// Toward zero, to an even integer.
std::int64_t Even(std::int64_t x) { return x - x % 2; }

std::string Join(std::int64_t a, const char* separator, std::int64_t b)
{
    return std::to_string(a) + separator + std::to_string(b);
}

std::string PadBlack(std::int64_t w, std::int64_t h, std::int64_t x, std::int64_t y)
{
    char text[128];
    std::snprintf(text, sizeof text, "pad=%lld:%lld:%lld:%lld:black", static_cast<long long>(w),
        static_cast<long long>(h), static_cast<long long>(x), static_cast<long long>(y));
    return text;
}

// The disc target: true when the profile is one of the six disc formats.
bool ApplyDiscTarget(const TProfileParams& profile, TOutputOptions& out)
{
    struct TDisc {
        const char* Format;
        int Target;
        int Norm;
        const char* WideSize; // the size that makes a DVD 16:9; null for VCD and SVCD
    };
    static const TDisc discs[] = {
        {"ntsc-dvd", 3, 2, "720x480"},
        {"pal-dvd", 3, 1, "720x576"},
        {"ntsc-vcd", 1, 2, nullptr},
        {"pal-vcd", 1, 1, nullptr},
        {"ntsc-svcd", 2, 2, nullptr},
        {"pal-svcd", 2, 1, nullptr},
    };
    for (const TDisc& disc : discs) {
        if (SameText(profile.Format, disc.Format)) {
            out.Target = disc.Target;
            out.Norm = disc.Norm;
            out.AspectRatio = disc.WideSize && profile.VideoSize == disc.WideSize ? "16:9" : "4:3";
            return true;
        }
    }
    return false;
}

// The video encoder (libx264 with its preset, MPEG-2 with the DVD target); false for an
// audio-only profile (no video encoder).
bool ApplyVideoEncoder(const TProfileParams& profile, TOutputOptions& out)
{
    const std::string& encoder = profile.VideoEncoder;
    if (TrimControls(encoder).empty()) {
        return false;
    }
    static const char* const known[] = {"mpeg4", "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1",
        "msmpeg4v2", "huffyuv", "dvvideo", "rawvideo", "h263p", "h263", "rv10", "rv20", "ljpeg", "mjpeg", "svq1",
        "zlib", "wmv1", "wmv2", "libx264"};
    // Other names in the profile lists ("mov", "flv", ...) leave the choice to the format.
    if (std::any_of(std::begin(known), std::end(known), [&](const char* name) { return encoder == name; })) {
        out.VideoCodec = encoder;
    }
    if (encoder == "mpeg2video") {
        out.Target = 3; // the norm stays as it is: automatic unless a disc target set it
    } else if (encoder == "libx264") {
        if (SameText(profile.Format, "psp")) {
            out.VideoPreset = "libx264-psp";
        } else if (SameText(profile.Format, "ipod")) {
            out.VideoPreset = "libx264-ipod";
        } else if (SameText(profile.Format, "ps3")) {
            out.VideoPreset = "libx264-ps3";
        } else {
            out.VideoPreset = "libx264-mp4";
        }
    }
    return true;
}

void ApplyChannels(const std::string& channels, bool positiveOnly, TOutputOptions& out)
{
    if (channels != AsSource && IsInteger(channels)) {
        const int value = StrToInt(channels);
        if (!positiveOnly || value > 0) {
            out.AudioChannels = value;
        }
    }
}

void ApplySampleRate(const std::string& rate, TOutputOptions& out)
{
    if (rate != AsSource && IsInteger(rate) && StrToInt(rate) > 0) {
        out.AudioSampleRate = StrToInt(rate);
    }
}

void ApplyAudioBitRate(const std::string& rate, TOutputOptions& out)
{
    if (rate != AsSource && IsNumber(rate)) {
        const long double bits = ExtendedValue(rate) * 1000.0L;
        if (bits > 0) {
            out.AudioBitrate = ClampInt(Trunc(bits));
        }
    }
}

void ApplyVolume(const std::string& volume, TOutputOptions& out)
{
    if (volume != "256") {
        out.AudioVolume = StrToInt(volume); // a malformed value ends the build
    }
}

// An audio-only profile: its audio settings, video and subtitles off.
void ApplyAudioOnly(const TProfileParams& profile, TOutputOptions& out, TInputOptions& in)
{
    out.AudioCodec = profile.AudioEncoder.value_or("libfaac");
    ApplyChannels(profile.Channel, true, out);
    ApplySampleRate(profile.SampleRate, out);
    ApplyAudioBitRate(profile.AudioBitRate, out);
    ApplyVolume(profile.Volume, out);
    in.ExtOptions = "vn=1";
    out.DisableVideo = true;
    out.DisableSubtitle = true;
}

// The audio settings of a profile with video: no audio encoder turns the audio off.
void ApplyVideoProfileAudio(const TProfileParams& profile, TOutputOptions& out)
{
    std::string encoder = profile.AudioEncoder.value_or("");
    if (encoder == "libamr_nb") {
        encoder = "libopencore_amrnb";
    }
    out.AudioCodec = encoder;
    if (TrimControls(encoder).empty()) {
        out.DisableAudio = true;
    }
    ApplyChannels(profile.Channel, false, out);
    ApplyVolume(profile.Volume, out);
    ApplySampleRate(profile.SampleRate, out);
    ApplyAudioBitRate(profile.AudioBitRate, out);
}

// The video bit rate (a file keeps its own where the profile gives none), the frame rate and
// the container formats that are named outright.
void ApplyRatesAndContainer(TSourceKind kind, const TProfileParams& profile, const TSourceVideo* source,
    TOutputOptions& out)
{
    const std::string& rate = profile.VideoBitRate;
    const bool integer = IsInteger(rate);
    if (kind == TSourceKind::File && (rate == AsSource || !integer)) {
        out.VideoBitrate = source ? source->BitRate : -1;
    } else if (integer && StrToInt(rate) > 0) {
        out.VideoBitrate = ClampInt(std::int64_t{StrToInt(rate)} * 1000);
    }

    const std::string& frameRate = profile.FrameRate;
    if (frameRate != AsSource && IsNumber(frameRate) && StrToFloat(frameRate) > 0) {
        out.FrameRate = frameRate;
    }

    static const char* const containers[] = {"ipod", "3gp", "3g2", "avi", "psp", "mov", "vcd", "flv", "mpegts", "vob"};
    if (std::any_of(std::begin(containers), std::end(containers),
            [&](const char* name) { return SameText(profile.Format, name); })) {
        out.FileFormat = profile.Format;
    }
}

struct TSize {
    int W;
    int H;
    bool AsSource = false; // the source's own frame (also when the question was answered No)
};

// The largest frame side an encoder takes; the frame arithmetic stays within 64 bits for
// sides up to it.
constexpr int MaxFrameSide = 16384;

// One side of the profile's size; a text that is no side an encoder could take (not a whole
// number, negative, beyond MaxFrameSide) gives the source's side.
int ProfileSide(const std::string& text, int sourceSide)
{
    if (!IsInteger(text)) {
        return sourceSide;
    }
    const int side = StrToInt(text);
    return side >= 0 && side <= MaxFrameSide ? side : sourceSide;
}

// The output frame size: the profile's, the source's for "as source"; a malformed size asks
// the question (yes: 320x240). An H.263 size the codec does not take becomes one it does.
TSize ProfileSize(const TProfileParams& profile, const TOutputOptions& out, int sw, int sh,
    TFrameSizeQuestion& question)
{
    const std::string& text = profile.VideoSize;
    if (text == AsSource) {
        return {sw, sh, true};
    }
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) {
        if (question.UseDefaultFrameSize()) {
            return {320, 240};
        }
        return {sw, sh, true};
    }
    const std::string before = text.substr(0, x);
    const std::string after = text.substr(x + 1);
    TSize size{ProfileSide(before, sw), ProfileSide(after, sh)};
    const std::string_view h263Sizes = "704x576,352x288,176x144,160x120,128x96";
    if (LowerCase(out.VideoCodec) == "h263" && h263Sizes.find(text) == std::string_view::npos) {
        if (size.W > 352) {
            size = {704, 576};
        } else if (size.W > 176) {
            size = {352, 288};
        }
    }
    return size;
}

// The profile's size made even: encoders of subsampled pictures (libx264) refuse odd sizes,
// which a source of odd size would bring in; the panel keeps its own sizes even already.
TSize TargetSize(const TProfileParams& profile, const TOutputOptions& out, int sw, int sh,
    TFrameSizeQuestion& question)
{
    const TSize size = ProfileSize(profile, out, sw, sh, question);
    return {static_cast<int>(Even(size.W)), static_cast<int>(Even(size.H)), size.AsSource};
}

TDisplayAspect Reduced(std::int64_t num, std::int64_t den)
{
    if (num <= 0 || den <= 0) {
        return {num, den};
    }
    const std::int64_t g = std::gcd(num, den);
    return {num / g, den / g};
}

bool SameAspect(const TDisplayAspect& a, std::int64_t w, std::int64_t h) { return a.Num * h == a.Den * w; }

// "w:h" when that is the aspect (the texts the profiles always gave), else the fraction.
std::string AspectText(const TDisplayAspect& a, std::int64_t w, std::int64_t h)
{
    return SameAspect(a, w, h) ? Join(w, ":", h) : Join(a.Num, ":", a.Den);
}

// The picture's shape on both sides. The arithmetic of the zoom modes works on the source
// as if its pixels were square (a 16:9 title of 720x576 is a picture 1024 wide) and on a
// target frame shown at its aspect: the frame's own size, the source's shape for "as
// source", or the disc's 4:3 or 16:9.
struct TShape {
    TDisplayAspect Source;
    TDisplayAspect Target;
    long double SourceWidth = 0; // the source's width as shown, in source rows
    long double TargetWidth = 0; // the frame's width as shown, in frame rows
    bool SquareSource = true;
    bool SquareTarget = true;
};

TShape MakeShape(int sw, int sh, const TDisplayAspect& source, TSize size, const std::string& discAspect)
{
    TShape s;
    s.Source = source.Num > 0 && source.Den > 0 ? source : Reduced(sw, sh);
    s.SquareSource = SameAspect(s.Source, sw, sh);
    if (size.AsSource && !s.SquareSource) {
        s.Target = s.Source;
    } else if (!size.AsSource && discAspect == "16:9") {
        s.Target = {16, 9};
    } else if (!size.AsSource && discAspect == "4:3") {
        s.Target = {4, 3};
    } else {
        s.Target = Reduced(size.W, size.H);
    }
    s.SquareTarget = SameAspect(s.Target, size.W, size.H);
    s.SourceWidth = s.SquareSource ? static_cast<long double>(sw) : Ratio(static_cast<long double>(sh) * s.Source.Num, s.Source.Den);
    s.TargetWidth =
        s.SquareTarget ? static_cast<long double>(size.W) : Ratio(static_cast<long double>(size.H) * s.Target.Num, s.Target.Den);
    return s;
}

// The aspect of a frame fw x fh whose pixels have the target's shape.
std::string ShownAspect(const TShape& s, std::int64_t fw, std::int64_t fh, int w, int h)
{
    if (s.SquareTarget) {
        return Join(fw, ":", fh);
    }
    const TDisplayAspect a = Reduced(fw * s.Target.Num * h, fh * s.Target.Den * w);
    return Join(a.Num, ":", a.Den);
}

// The letterbox pads. r1 and r2 are doubles; the divisions by them run in extended
// precision, as the stored profiles were computed. Widths are the shown ones; the side pads
// are counted in the frame's pixels.
struct TPads {
    double R1;
    double R2;
    std::int64_t Px;
    std::int64_t Py;
};

// pictureWidth, pictureHeight: the part of the source that the frame shows (the source, or
// what its crop leaves), its width as shown.
TPads Pads(const TShape& s, long double pictureWidth, int pictureHeight, int w, int h)
{
    TPads p{};
    p.R1 = static_cast<double>(Ratio(pictureWidth, s.TargetWidth));
    p.R2 = static_cast<double>(Ratio(pictureHeight, h));
    p.Py = 2 * ((h - 2 * (Trunc(Ratio(pictureHeight, p.R1)) / 2)) / 4);
    long double width = Ratio(pictureWidth, p.R2);
    if (!s.SquareTarget) {
        width = Ratio(width * w, s.TargetWidth);
    }
    p.Px = 2 * ((w - 2 * (Trunc(width) / 2)) / 4);
    return p;
}

// The ratio rule of the letterbox: only the pad of the longer side's axis is kept.
void KeepRatioPad(TPads& p)
{
    if (p.R1 > p.R2) {
        p.Px = 0;
    } else if (p.R1 < p.R2) {
        p.Py = 0;
    } else {
        p.Px = p.Py = 0;
    }
}

std::string CropFilter(const TlvFilesRecord& row, int sw, int sh)
{
    return "crop=" + std::to_string(row.CropLeft) + ":" + std::to_string(row.CropTop) + ":" +
        std::to_string(std::int64_t{sw} - row.CropLeft - row.CropRight) + ":" +
        std::to_string(std::int64_t{sh} - row.CropTop - row.CropBottom);
}

bool HasCrop(const TlvFilesRecord& row)
{
    return row.CropTop > 0 || row.CropBottom > 0 || row.CropLeft > 0 || row.CropRight > 0;
}

// A shape within half a percent of the frame's own: square pixels (what an evened odd size
// or a crop of a row or two changes is not worth a sample aspect no format stores exactly).
bool NearlySquare(const TDisplayAspect& a, std::int64_t w, std::int64_t h)
{
    if (a.Num <= 0 || a.Den <= 0 || w <= 0 || h <= 0) {
        return true;
    }
    const double ratio = static_cast<double>(a.Num) * static_cast<double>(h) / (static_cast<double>(a.Den) * static_cast<double>(w));
    return std::fabs(ratio - 1.0) < 0.005;
}

// What the crop leaves of the source, its width as shown (in source rows).
struct TCropArea {
    std::int64_t Width;
    std::int64_t Height;
    long double ShownWidth;
};

TCropArea CropArea(const TlvFilesRecord& row, const TShape& shape, int sw, int sh)
{
    TCropArea a{};
    a.Width = std::int64_t{sw} - std::max(0, row.CropLeft) - std::max(0, row.CropRight);
    a.Height = std::int64_t{sh} - std::max(0, row.CropTop) - std::max(0, row.CropBottom);
    a.ShownWidth = shape.SquareSource ? static_cast<long double>(a.Width)
                                      : Ratio(shape.SourceWidth * static_cast<long double>(a.Width), sw);
    return a;
}

// The crop area's shape as shown: a frame that holds it stretched shows it at this aspect.
TDisplayAspect CropAreaAspect(const TCropArea& a, const TShape& shape, int sw, int sh)
{
    if (a.Width <= 0 || a.Height <= 0 || sw <= 0 || sh <= 0) {
        return shape.Target;
    }
    return Reduced(a.Width * sh * shape.Source.Num, a.Height * sw * shape.Source.Den);
}

// Pan and scan to 4:3, in extended precision throughout; the ratios are the shown ones.
void PanAndScan(const TlvFilesRecord& row, const TShape& shape, int sw, int sh, TOutputOptions& out)
{
    const long double k = 4.0L / 3.0L;
    // Shown width over stored width (1 for square pixels, where it is left out).
    const long double f = shape.SquareSource ? 1.0L : Ratio(shape.SourceWidth, sw);
    auto shown = [&](long double ratio) { return shape.SquareSource ? ratio : ratio * f; };
    const long double width = static_cast<long double>(sw) - row.CropLeft - row.CropRight;
    const long double height = static_cast<long double>(sh) - row.CropTop - row.CropBottom;
    if (height == 0) {
        return; // no picture height left: no ratio to correct
    }
    const long double q = shown(width / height);
    if (q > k) {
        const long double a = static_cast<long double>(sw) - out.CropLeft - out.CropRight;
        const long double b = static_cast<long double>(sh) - out.CropTop - out.CropBottom;
        if (b != 0) {
            const std::int64_t v = Trunc((shown(a / b) - k) * a);
            const int m = ClampInt(Even(std::llabs(v / 2) + row.CropLeft));
            out.CropLeft = out.CropRight = m;
        }
    } else if (q < k) {
        const long double a = static_cast<long double>(sh) - out.CropTop - out.CropBottom;
        const long double b = static_cast<long double>(sw) - out.CropLeft - out.CropRight;
        if (b != 0 && f != 0) {
            const std::int64_t v = Trunc(((shape.SquareSource ? a / b : a / (b * f)) - k) * a);
            const int m = ClampInt(Even(std::llabs(v / 2) + row.CropTop));
            out.CropTop = out.CropBottom = m;
        }
    }
}

// The "center" zoom of a file: the five size cases in order, each overwriting what an earlier
// one set.
void Center(const TShape& shape, int sw, int sh, int w, int h, TOutputOptions& out, std::string& filter)
{
    const TPads p = Pads(shape, shape.SourceWidth, sh, w, h);
    std::int64_t cx = 0;
    const std::string aspect = AspectText(shape.Target, w, h);
    auto vertical = [&](bool sourceForm) {
        out.FrameSize = Join(w, "x", h - 2 * cx);
        out.AspectRatio = aspect;
        filter = sourceForm ? PadBlack(sw, sh + 2 * p.Py, 0, p.Py) : PadBlack(w, h, 0, p.Py);
    };
    auto horizontal = [&]() {
        cx = p.Px;
        out.FrameSize = Join(w - 2 * p.Px, "x", h);
        out.AspectRatio = aspect;
        filter = PadBlack(sw + 2 * p.Px, sh, p.Px, 0);
    };
    auto both = [&]() {
        cx = p.Px;
        out.FrameSize = Join(w - 2 * p.Px, "x", h - 2 * p.Py);
        out.AspectRatio = aspect;
        filter = PadBlack(sw + 2 * p.Px, sh + 2 * p.Py, p.Px, p.Py);
    };
    auto byRatio = [&](bool sourceForm) {
        if (p.R1 > p.R2) {
            vertical(sourceForm);
        } else if (p.R1 < p.R2) {
            horizontal();
        } else {
            both();
        }
    };
    if (w <= sw && h >= sh) {
        vertical(true);
    }
    if (w >= sw && h <= sh) {
        horizontal();
    }
    if (w >= sw && h >= sh) {
        byRatio(true);
    }
    if (w <= sw && h <= sh) {
        byRatio(false);
    }
    if (w == sw && h == sh) {
        out.FrameSize = Join(w, "x", h);
        out.AspectRatio = aspect;
    }
}

// The zoom mode ("full", "lbox", "pan", "center"): frame size, aspect, crop and the filter
// text it needs.
// fixedAspect: the frame's aspect is the format's (disc targets, DV), not the picture's.
std::string ApplyZoom(TSourceKind kind, const TlvFilesRecord& row, const TShape& shape, int sw, int sh, TSize size,
    bool fixedAspect, TOutputOptions& out)
{
    const int w = size.W;
    const int h = size.H;
    std::string filter;
    const std::string& mode = row.ZoomMode;
    if (mode == "full") {
        if (HasCrop(row)) {
            out.CropTop = row.CropTop;
            out.CropBottom = row.CropBottom;
            out.CropLeft = row.CropLeft;
            out.CropRight = row.CropRight;
        }
        out.FrameSize = Join(w, "x", h);
        // The picture fills the frame and shows at its own shape: the frame's pixels take
        // the shape that needs (anamorphic), where the format does not fix the aspect.
        const TDisplayAspect shown = fixedAspect ? shape.Target : CropAreaAspect(CropArea(row, shape, sw, sh), shape, sw, sh);
        out.AspectRatio = NearlySquare(shown, w, h) ? Join(w, ":", h) : AspectText(shown, w, h);
    } else if (mode == "lbox") {
        // The bars leave the picture its shape: that of the part the crop keeps.
        const TCropArea area = CropArea(row, shape, sw, sh);
        TPads p = Pads(shape, area.ShownWidth, static_cast<int>(area.Height), w, h);
        KeepRatioPad(p);
        const std::string pad = "pad=" + Join(w, ":", h) + ":" + Join(p.Px, ":", p.Py);
        // The engine's frame before the filters is the source's (no size given) unless a
        // size is given; its aspect must give the frame's pixels their shape.
        const bool square = shape.SquareSource && shape.SquareTarget;
        if (kind == TSourceKind::File) {
            filter = CropFilter(row, sw, sh) + ",scale=" + Join(w - 2 * p.Px, ":", h - 2 * p.Py) + "," + pad;
            if (w == sw && h == sh) {
                out.FrameSize = Join(w, "x", h);
                out.AspectRatio = AspectText(shape.Target, w, h);
            } else if (!square) {
                out.AspectRatio = ShownAspect(shape, sw, sh, w, h);
            }
        } else {
            const std::int64_t w2 = w - 2 * p.Px;
            const std::int64_t h2 = h - 2 * p.Py;
            if (HasCrop(row)) {
                out.AspectRatio = square ? Join(w2, ":", h2) : ShownAspect(shape, sw, sh, w, h);
                filter = CropFilter(row, sw, sh) + ",scale=" + Join(w2, ":", h2) + "," + pad;
            } else {
                out.FrameSize = Join(w2, "x", h2);
                out.AspectRatio = ShownAspect(shape, w2, h2, w, h);
                filter = pad;
            }
        }
    } else if (mode == "pan") {
        PanAndScan(row, shape, sw, sh, out);
        out.FrameSize = Join(w, "x", h);
        out.AspectRatio = AspectText(shape.Target, w, h);
    } else if (mode == "center" && kind == TSourceKind::File) {
        Center(shape, sw, sh, w, h, out, filter);
    }
    return filter;
}

// The title's chosen subtitle: a track of the disc's own subpictures in the containers that
// carry them, drawn into the picture in the others; "Default" (id 0) asks for none.
void ApplyTitleSubtitle(const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& out)
{
    if (row.SubtitleID == 0) {
        out.DisableSubtitle = true;
        return;
    }
    static const char* const tracks[] = {"matroska", "mpeg", "vob", "pal-dvd", "ntsc-dvd"};
    if (std::any_of(std::begin(tracks), std::end(tracks), [&](const char* name) { return SameText(profile.Format, name); })) {
        out.SubtitleCodec = "copy";
    } else if (SameText(profile.Format, "mpegts")) {
        // Transport streams name bitmap subtitles only as DVB subtitles.
        out.SubtitleCodec = "dvbsub";
    } else {
        out.DisableSubtitle = true;
        out.BurnSubtitle = true;
    }
}

void Build(TSourceKind kind, const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& out,
    const TSourceVideo* source, int sw, int sh, const TDisplayAspect& aspect, TInputOptions& in,
    TFrameSizeQuestion& question)
{
    const bool disc = ApplyDiscTarget(profile, out);
    if (disc && kind == TSourceKind::File) {
        return;
    }
    std::string discAspect = disc ? out.AspectRatio : std::string();
    if (SameText(profile.Format, "dv")) {
        // DV frames show at 4:3 or 16:9 only: the one nearer the source's shape.
        const TDisplayAspect a = aspect.Num > 0 && aspect.Den > 0 ? aspect : Reduced(sw, sh);
        discAspect = a.Num * 72 >= a.Den * 111 ? "16:9" : "4:3"; // 111/72: between 4/3 and 16/9
    }
    if (!ApplyVideoEncoder(profile, out)) {
        ApplyAudioOnly(profile, out, in);
        return;
    }
    if (kind == TSourceKind::File && source && source->VideoStreamCount <= 0) {
        out.DisableVideo = true;
        ApplyVideoProfileAudio(profile, out);
        return;
    }
    ApplyRatesAndContainer(kind, profile, source, out);
    const TSize size = TargetSize(profile, out, sw, sh, question);
    for (int* crop : {&out.CropTop, &out.CropBottom, &out.CropLeft, &out.CropRight}) {
        if (*crop == -1) {
            *crop = 0;
        }
    }
    const TShape shape = MakeShape(sw, sh, aspect, size, discAspect);
    const std::string filter = ApplyZoom(kind, row, shape, sw, sh, size, !discAspect.empty(), out);
    out.VideoFilters = out.VideoFilters.empty() ? filter : out.VideoFilters + "," + filter;
    ApplyVideoProfileAudio(profile, out);
    if (kind == TSourceKind::Title) {
        ApplyTitleSubtitle(row, profile, out);
    }
}

} // namespace

TSourceVideo SourceVideoOf(TCustomAVProbe& probe)
{
    TSourceVideo source;
    source.VideoStreamCount = probe.VideoStreamCount() > 0 ? probe.VideoStreamCount() : 0;
    if (source.VideoStreamCount > 0) {
        TVideoStreamInfo info;
        probe.GetVideoStreamInfo(-1, info);
        source.Width = info.Width;
        source.Height = info.Height;
        source.BitRate = info.BitRate;
        source.DisplayAspect = info.DisplayAspectRatio;
    }
    return source;
}

TDisplayAspect TitleDisplayAspect(const TDVDTitleInfo& title)
{
    switch (title.AspectRatio) {
    case 0: return {4, 3};
    case 3: return {16, 9};
    default: return Reduced(title.Width, title.Height);
    }
}

TDisplayAspect FileDisplayAspect(const TSourceVideo& source)
{
    const TDisplayAspect stored = Reduced(source.Width, source.Height);
    if (source.DisplayAspect <= 0 || source.Width <= 0 || source.Height <= 0) {
        return stored;
    }
    // The sample aspect as the nearest fraction with a denominator up to 255 (the stored
    // ratio is a float): 64:45, 16:15, 1:1 ...
    const double sar = source.DisplayAspect * source.Height / source.Width;
    std::int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double x = sar;
    for (int i = 0; i < 32 && std::isfinite(x); ++i) {
        const auto a = static_cast<std::int64_t>(std::floor(x));
        const std::int64_t h2 = a * h1 + h0;
        const std::int64_t k2 = a * k1 + k0;
        if (k2 > 255 || h2 > 255 * 255) {
            break;
        }
        h0 = h1;
        h1 = h2;
        k0 = k1;
        k1 = k2;
        if (x - static_cast<double>(a) < 1e-9) {
            break;
        }
        x = 1.0 / (x - static_cast<double>(a));
    }
    if (h1 <= 0 || k1 <= 0) {
        return stored;
    }
    return Reduced(std::int64_t{source.Width} * h1, std::int64_t{source.Height} * k1);
}

void BuildOptionsForFile(const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& output,
    const TSourceVideo& source, TInputOptions& input, TFrameSizeQuestion& question)
{
    Build(TSourceKind::File, row, profile, output, &source, source.Width, source.Height, FileDisplayAspect(source),
        input, question);
}

void BuildOptionsForTitle(const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& output,
    const TDVDTitleInfo& title, TInputOptions& input, TFrameSizeQuestion& question)
{
    Build(TSourceKind::Title, row, profile, output, nullptr, title.Width, title.Height, TitleDisplayAspect(title),
        input, question);
}

void BuildOptionsForFile(const TlvFilesRecord& row, int profileCode, TOutputOptions& output, TCustomAVProbe& probe,
    TInputOptions& input, TFrameSizeQuestion& question, const TGlobalObject& global)
{
    const TProfileParams profile = ReadProfileParams(global.SettingsIniPath(), global.FormatIniPath(), profileCode);
    BuildOptionsForFile(row, profile, output, SourceVideoOf(probe), input, question);
    // A file's subtitle goes where its container can hold it; the engine's own choice would
    // fail the conversion where the container's encoder does not fit it.
    ApplyFileSubtitleFit(probe, output);
}

void BuildOptionsForTitle(const TlvFilesRecord& row, int profileCode, TOutputOptions& output,
    const TDVDTitleInfo& title, TInputOptions& input, TFrameSizeQuestion& question, const TGlobalObject& global)
{
    const TProfileParams profile = ReadProfileParams(global.SettingsIniPath(), global.FormatIniPath(), profileCode);
    BuildOptionsForTitle(row, profile, output, title, input, question);
}

} // namespace vek
