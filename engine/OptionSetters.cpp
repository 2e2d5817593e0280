/*
 * Setters that turn command-line values into TCustomFFmpeg fields. Most ignore a value that means
 * unset (empty text, zero or negative numbers, AV_NOPTS_VALUE) and keep the earlier setting.
 * Others parse with FFmpeg helpers and raise FFmpegException on text they reject, leaving the
 * fields unchanged. Per-type setters for codec names, tags and crop sides funnel into one shared
 * method that picks the field by media type or option name.
 */
#include "engine/CodecAliases.h"
#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "platform/Text.h"

namespace vek {

void TCustomFFmpeg::SetVerbose(int Level) { Verbose = Level; }

void TCustomFFmpeg::SetInputFormat(const std::string& Name)
{
    // pgmyuv is read as image2 with PgmyuvInput set; the name pgmyuv itself is never stored.
    if (Name == "pgmyuv") {
        FormatName = "image2";
        PgmyuvInput = true;
        FFLogger().Log(this, llInfo, "pgmyuv format is deprecated, use image2");
        return;
    }
    FormatName = Name;
}

void TCustomFFmpeg::SetFrameSize(const std::string& Text)
{
    int width = 0;
    int height = 0;
    // Takes sizes such as 640x480 or the library's abbreviations; on failure neither dimension
    // changes.
    if (ff::av_parse_video_size(&width, &height, Text.c_str()) < 0) {
        throw FFmpegException("Incorrect frame size");
    }
    FrameWidth = width;
    FrameHeight = height;
}

void TCustomFFmpeg::SetFrameRate(const std::string& Text)
{
    AVRational rate{0, 0};
    // Takes a number or a fraction such as 30000/1001 (or a library abbreviation); FrameRate is
    // stored only after parsing succeeds.
    if (ff::av_parse_video_rate(&rate, Text.c_str()) < 0) {
        throw FFmpegException("Incorrect frame rate");
    }
    FrameRate = rate;
}

void TCustomFFmpeg::SetAspect(const std::string& Text) { FrameAspectRatio = ParseAspect(Text); }

void TCustomFFmpeg::SetCropTop(int Pixels) { SetCrop("croptop", Pixels); }
void TCustomFFmpeg::SetCropBottom(int Pixels) { SetCrop("cropbottom", Pixels); }
void TCustomFFmpeg::SetCropLeft(int Pixels) { SetCrop("cropleft", Pixels); }
void TCustomFFmpeg::SetCropRight(int Pixels) { SetCrop("cropright", Pixels); }

void TCustomFFmpeg::SetCrop(const std::string& OptionName, int Pixels)
{
    // Zero or negative means no crop: nothing is checked, logged or stored.
    if (Pixels <= 0) {
        return;
    }
    const bool vertical = OptionName == "croptop" || OptionName == "cropbottom";
    // Checked against the size left by earlier crops: with FrameHeight 480, croptop 16 leaves 464,
    // and a cropbottom of 464 or more then throws.
    if (vertical && Pixels >= FrameHeight) {
        throw FFmpegException("Vertical crop dimensions are outside the range of the original image.\n"
                              "Remember to crop first and scale second.");
    }
    if (!vertical && Pixels >= FrameWidth) {
        throw FFmpegException("Horizontal crop dimensions are outside the range of the original image.\n"
                              "Remember to crop first and scale second.");
    }
    FFLogger().Log(this, llWarning, "CropXXX is deprecated in favor of the crop avfilter");
    // The warning and the stored side come only after both checks pass; the matching frame
    // dimension then shrinks by Pixels.
    if (OptionName == "croptop") {
        CropTop = Pixels;
    } else if (OptionName == "cropbottom") {
        CropBottom = Pixels;
    } else if (OptionName == "cropleft") {
        CropLeft = Pixels;
    } else {
        CropRight = Pixels;
    }
    (vertical ? FrameHeight : FrameWidth) -= Pixels;
}

void TCustomFFmpeg::SetVideoCodec(const std::string& Name) { SetCodecName(AVMEDIA_TYPE_VIDEO, Name); }
void TCustomFFmpeg::SetAudioCodec(const std::string& Name) { SetCodecName(AVMEDIA_TYPE_AUDIO, Name); }
void TCustomFFmpeg::SetSubtitleCodec(const std::string& Name) { SetCodecName(AVMEDIA_TYPE_SUBTITLE, Name); }

void TCustomFFmpeg::SetCodecName(AVMediaType Type, const std::string& Value)
{
    if (Value.empty()) {
        return;
    }
    // Any type other than video or audio selects the subtitle fields.
    std::string& name = Type == AVMEDIA_TYPE_VIDEO   ? VideoCodecName
                        : Type == AVMEDIA_TYPE_AUDIO ? AudioCodecName
                                                     : SubtitleCodecName;
    int& streamCopy = Type == AVMEDIA_TYPE_VIDEO   ? VideoStreamCopy
                      : Type == AVMEDIA_TYPE_AUDIO ? AudioStreamCopy
                                                   : SubtitleStreamCopy;
    // The old name is cleared first, so copy leaves no codec name behind.
    name.clear();
    if (Value == "copy") {
        streamCopy = 1;
    } else {
        // The copy switch stays: stream copy wins when the stream is created.
        name = Value;
    }
}

void TCustomFFmpeg::SetVideoTag(const std::string& Text) { SetCodecTag(AVMEDIA_TYPE_VIDEO, Text); }
void TCustomFFmpeg::SetAudioTag(const std::string& Text) { SetCodecTag(AVMEDIA_TYPE_AUDIO, Text); }

void TCustomFFmpeg::SetCodecTag(AVMediaType Type, const std::string& Value)
{
    if (Value.empty()) {
        return;
    }
    // A type other than video or audio goes to the subtitle tag, and each tag is stored as
    // ParseCodecTag returns it.
    if (Type == AVMEDIA_TYPE_VIDEO) {
        VideoCodecTag = ParseCodecTag("video", Value);
    } else if (Type == AVMEDIA_TYPE_AUDIO) {
        AudioCodecTag = ParseCodecTag("audio", Value);
    } else {
        SubtitleCodecTag = ParseCodecTag("subtitle", Value);
    }
}

void TCustomFFmpeg::SetAudioRate(int Hz)
{
    // Non-positive rates are ignored, keeping the earlier value; channel counts below are handled
    // alike.
    if (Hz > 0) {
        AudioSampleRate = Hz;
    }
}

void TCustomFFmpeg::SetAudioChannels(int Channels)
{
    if (Channels > 0) {
        AudioChannels = Channels;
    }
}

void TCustomFFmpeg::SetVideoFilters(const std::string& Text)
{
    if (!Text.empty()) {
        VideoFilters = Text;
    }
}

void TCustomFFmpeg::AddMetadata(const std::string& Key, const std::string& Value) { Metadata.emplace_back(Key, Value); }

void TCustomFFmpeg::SetStartTime(std::int64_t Micros)
{
    // AV_NOPTS_VALUE means unset and leaves the earlier start time.
    if (Micros != AV_NOPTS_VALUE) {
        StartTime = Micros;
    }
}

void TCustomFFmpeg::SetRecordingTime(std::int64_t Micros)
{
    if (Micros != AV_NOPTS_VALUE) {
        RecordingTime = Micros;
        TotalDuration = Micros;
    }
}

void TCustomFFmpeg::SetProgramId(int Id)
{
    // Negative ids are ignored, while 0 is stored.
    if (Id >= 0) {
        ProgramId = Id;
    }
}

void TCustomFFmpeg::SetVolume(int Volume)
{
    // Only negative volumes are ignored; 0 is stored.
    if (Volume >= 0) {
        AudioVolume = Volume;
    }
}

void TCustomFFmpeg::SetMuxPreload(double Seconds)
{
    // Zero or negative seconds keep the earlier setting; the value is narrowed to float.
    if (Seconds > 0) {
        MuxPreload = static_cast<float>(Seconds);
    }
}

void TCustomFFmpeg::SetMuxMaxDelay(double Seconds)
{
    if (Seconds > 0) {
        MuxMaxDelay = static_cast<float>(Seconds);
    }
}

void TCustomFFmpeg::SetAudioSync(int Method) { AudioSyncMethod = Method; }
void TCustomFFmpeg::SetVideoSync(int Method) { VideoSyncMethod = Method; }

void TCustomFFmpeg::SetBitrateOption(const std::string& Name, const std::string& Value)
{
    // Nothing is checked when the generic option rejects the name or value.
    if (!SetGenericOption(Name, Value)) {
        return;
    }
    // The first letter picks the context: ab gives audio, b and vb give video. A value of 800
    // meant as kbit/s is taken as 800 bit/s and warned about; 1000 and up pass silently.
    const AVCodecContext* context =
        OptionContexts.CodecContexts[Name.compare(0, 1, "a") == 0 ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO];
    if (context && context->bit_rate < 1000) {
        FFLogger().Log(this, llWarning,
                       "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
    }
}

void TCustomFFmpeg::SetPixelFormat(const std::string& Value)
{
    // list only logs the known formats and leaves FramePixFmt as it was.
    if (Value == "list") {
        for (const std::string& line : PixelFormatListing()) {
            FFLogger().Log(this, llInfo, line);
        }
        return;
    }
    const AVPixelFormat format = ff::av_get_pix_fmt(Value.c_str());
    if (format == AV_PIX_FMT_NONE) {
        throw FFmpegException(FormatText("Unknown pixel format requested: %s", Value.c_str()));
    }
    FramePixFmt = format;
}

void TCustomFFmpeg::SetSampleFormat(const std::string& Value)
{
    // list logs the formats and returns; any other name is looked up by av_get_sample_fmt and
    // stored as that call returns it.
    if (Value == "list") {
        for (const std::string& line : SampleFormatListing()) {
            FFLogger().Log(this, llInfo, line);
        }
        return;
    }
    AudioSampleFmt = ff::av_get_sample_fmt(Value.c_str());
}

void TCustomFFmpeg::AddBitstreamFilter(const std::string& OptionName, const std::string& Value)
{
    // Empty text, or text starting with =, names no filter and is skipped without error.
    if (Value.empty() || Value[0] == '=') {
        return;
    }
    const std::string name = TrimControls(BitstreamFilterName(Value));
    const AVBitStreamFilter* filter = ff::av_bsf_get_by_name(name.c_str());
    if (!filter) {
        throw FFmpegException(FormatText("Unknown bitstream filter %s", TrimControls(Value).c_str()));
    }
    // Everything after the first = is the filter's argument text; without = the argument text is
    // empty.
    const size_t equals = Value.find('=');
    TBitstreamFilterEntry entry{filter, equals == std::string::npos ? std::string() : Value.substr(equals + 1)};
    // The option's first letter picks the chain: vbsf gives video, absf audio, and anything else
    // (sbsf) subtitle. Entries are appended, so repeated options keep the order given.
    TBitstreamFilterChain& chain = OptionName.compare(0, 1, "v") == 0   ? VideoBitstreamFilters
                                   : OptionName.compare(0, 1, "a") == 0 ? AudioBitstreamFilters
                                                                        : SubtitleBitstreamFilters;
    chain.push_back(std::move(entry));
}

void TCustomFFmpeg::AddVideoHook(const std::string& Value)
{
    // A nonzero result throws with the full hook text, and FrameHooksActive is set only after the
    // hook was added.
    if (AddFrameHook(FrameHooks, SplitHookWords(Value)) != 0) {
        throw FFmpegException("Failed to add video hook function: " + Value);
    }
    FrameHooksActive = true;
}

void TCustomFFmpeg::SetMatrix(bool Intra, const std::string& Value)
{
    // Parsed before the matrix is touched, so the held matrix changes only once ParseMatrix
    // returns; it is allocated on first use and then overwritten in place.
    const TQuantMatrix parsed = ParseMatrix(Value);
    std::unique_ptr<TQuantMatrix>& matrix = Intra ? IntraMatrix : InterMatrix;
    if (!matrix) {
        matrix = std::make_unique<TQuantMatrix>();
    }
    *matrix = parsed;
}

// AddStreamToLastOutput is in OutputCreation.cpp.

bool TCustomFFmpeg::PendingVideoCodecIsLibx264() const { return EncoderNameAlias(VideoCodecName) == "libx264"; }

void TCustomFFmpeg::SetDetelecine(const std::string& Value)
{
    // Only the exact lowercase words auto and off are taken; anything else throws and keeps the
    // earlier setting.
    if (Value != "auto" && Value != "off") {
        throw FFmpegException(FormatText("Invalid detelecine value '%s': auto or off", Value.c_str()));
    }
    Detelecine = Value == "auto";
}

} // namespace vek
