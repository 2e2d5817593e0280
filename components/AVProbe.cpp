/*
 * Wraps one opened media container of the libav libraries. The container is either opened from a
 * file by LoadFile, in which case it is owned and freed on close, or borrowed through Attach. Each
 * open, attach and close calls Refresh, which rebuilds a summary shared by the getters: the file
 * size, the stream counts per type and the first stream of each type, all -1 when nothing is open.
 * The getters fill the file, audio and video info records from the context. Without a file they
 * log a warning through Report and leave the records at their defaults. Errors are kept in
 * lastErrMsg_. CheckLibraries throws before opening if a needed library is not loaded.
 */
#include "components/AVProbe.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "components/ContainerFields.h"
#include "components/FormatInfoText.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileName.h"
#include "media/LibraryFileOpener.h"
#include "media/LogLevel.h"

namespace vek {

namespace {

// Library log levels handed to Report, which maps them with LogLevelFromLibrary.
constexpr int LevelError = 16;   // the library's AV_LOG_ERROR
constexpr int LevelWarning = 24; // AV_LOG_WARNING
constexpr char FileNotLoaded[] = "file not loaded.";

// The library keeps bit rates as 64-bit values; a value of 3000000000 is reported as 2147483647.
int ClampToInt(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// The library's "no time" marker becomes -1 in the records.
std::int64_t KnownOrMinusOne(std::int64_t value) { return value == AV_NOPTS_VALUE ? -1 : value; }

// A zero denominator would make every conversion of the stream's times meaningless; the
// repair stays in the open file, as the stream's users expect the same base.
void RepairTimeBase(AVStream* stream)
{
    if (stream->time_base.den == 0) {
        // A base of 1/0 becomes 1/1, and a base of 0/0 becomes 0/1.
        stream->time_base.den = stream->time_base.num != 0 ? stream->time_base.num : 1;
    }
}

// With a time base of 1/90000, the value 180000 gives 2000000 µs.
std::int64_t ToMicroseconds(std::int64_t value, AVRational timeBase)
{
    if (value == AV_NOPTS_VALUE) {
        return -1;
    }
    return ff::av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

// The fields both stream records share, in the stream's time base and in µs.
template <class TInfo>
void FillCommon(AVStream* stream, TInfo& info)
{
    info.Language = MetadataValue(stream->metadata, "language", "");
    info.CodecInfo = CodecDescription(stream->codecpar, false);
    // The repair must come before the two conversions below, which divide by the base's
    // denominator.
    RepairTimeBase(stream);
    info.StartTime = KnownOrMinusOne(stream->start_time);
    info.Duration = KnownOrMinusOne(stream->duration);
    info.StartTimeUS = ToMicroseconds(stream->start_time, stream->time_base);
    info.DurationUS = ToMicroseconds(stream->duration, stream->time_base);
    info.BitRate = ClampToInt(stream->codecpar->bit_rate);
}

} // namespace

TCustomAVProbe::TCustomAVProbe() = default;

// Only frees the context; the summary is not rebuilt, as the object is going away.
TCustomAVProbe::~TCustomAVProbe() { CloseFile(); }

// Throws the message of the first missing library in table order; avfilter and swresample are not
// required here.
void TCustomAVProbe::CheckLibraries() const
{
    static constexpr struct {
        int Index;
        const char* Message;
    } required[] = {
        {libAVCodec, "LibAVCodec not loaded."},
        {libAVFormat, "LibAVFormat not loaded."},
        {libAVUtil, "LibAVUtil not loaded."},
        {libSWScale, "LibSwScale not loaded."},
    };
    for (const auto& r : required) {
        if (!FFmpegLoader().LoadedLib(r.Index)) {
            throw std::runtime_error(r.Message);
        }
    }
}

// Each reported message also becomes the last error, and it is logged with this probe as its
// source.
void TCustomAVProbe::Report(int libraryLevel, const std::string& msg)
{
    lastErrMsg_ = msg;
    FFLogger().Log(this, LogLevelFromLibrary(libraryLevel), msg);
}

bool TCustomAVProbe::LoadFile(const std::string& FileName, const std::string& FormatName)
{
    CheckLibraries();
    // Any earlier file is released first, so even a failed load leaves the probe empty.
    Close();

    const AVInputFormat* format = nullptr;
    if (!FormatName.empty()) {
        format = ff::av_find_input_format(FormatName.c_str());
        if (!format) {
            // An unknown format is only stored as the last error, not logged.
            lastErrMsg_ = "Unknown input format: " + FormatName;
            return false;
        }
    }

    AVFormatContext* context = ff::avformat_alloc_context();
    if (!context) {
        Report(LevelError, ErrorText(FileName, AVERROR(ENOMEM)));
        return false;
    }
    // Set before opening, so that the Close calls on the failure paths free what was allocated
    // here.
    owner_ = true;
    context->flags |= AVFMT_FLAG_NONBLOCK;
    // The library frees a context it was given when opening fails.
    const int ret = OpenLibraryInput(&context, ToLibraryFileName(FileName), format, nullptr);
    context_ = context;
    if (ret < 0) {
        Report(LevelError, ErrorText(FileName, ret));
        Close();
        return false;
    }
    // Without stream info the codec fields read by the getters would be unset, so the load fails;
    // this message is stored and not logged.
    if (ff::avformat_find_stream_info(context_, nullptr) < 0) {
        lastErrMsg_ = FileName + ": could not find codec parameters";
        Close();
        return false;
    }
    Refresh();
    // Set after Refresh, as Close cleared it. It keeps the name that was asked for, possibly
    // empty, while GetFormatName reports the format that was detected.
    formatName_ = FormatName;
    return true;
}

void TCustomAVProbe::Attach(AVFormatContext* context)
{
    CheckLibraries();
    Close();
    // The context stays the caller's: with owner_ false, CloseFile never frees it, so it must
    // outlive the attachment. formatName_ stays empty after Close.
    owner_ = false;
    context_ = context;
    Refresh();
}

// Unlike Close, this leaves the summary and formatName_ as they were.
void TCustomAVProbe::CloseFile()
{
    if (context_ && owner_) {
        CloseLibraryInput(&context_);
    }
    context_ = nullptr;
    owner_ = false;
}

void TCustomAVProbe::Close()
{
    formatName_.clear();
    CloseFile();
    Refresh();
}

void TCustomAVProbe::ClearSummary()
{
    // -1 in every field marks "no file"; Refresh sets the counts to 0 only once a context exists.
    fileSize_ = -1;
    streamCount_ = -1;
    programCount_ = -1;
    audioStreamCount_ = -1;
    videoStreamCount_ = -1;
    subtitleStreamCount_ = -1;
    firstAudioStream_ = -1;
    firstVideoStream_ = -1;
    firstSubtitleStream_ = -1;
}

void TCustomAVProbe::Refresh()
{
    ClearSummary();
    if (!context_) {
        return;
    }

    const std::int64_t containerSize = ContainerFileSize(context_);
    // The container's own size is preferred; when it is not positive, the size is taken from the
    // named file if it exists.
    if (containerSize > 0) {
        fileSize_ = containerSize;
    } else {
        // Streams that cannot tell their size (custom or unseekable I/O) still name a file.
        const std::filesystem::path path(FromLibraryFileName(context_->url ? context_->url : ""));
        std::error_code ec;
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            const std::uintmax_t size = std::filesystem::file_size(path, ec);
            fileSize_ = ec ? -1 : static_cast<std::int64_t>(size);
        } else {
            // Neither source knows the size, so the container's answer, 0 or below, is kept.
            fileSize_ = containerSize;
        }
    }

    streamCount_ = static_cast<int>(context_->nb_streams);
    programCount_ = static_cast<int>(context_->nb_programs);
    audioStreamCount_ = 0;
    videoStreamCount_ = 0;
    subtitleStreamCount_ = 0;
    // Streams video, audio, audio, subtitle give 1 video, 2 audio and 1 subtitle stream, with the
    // first audio at 1 and the first subtitle at 3; a type with no stream keeps its first index at
    // -1.
    for (int i = 0; i < streamCount_; ++i) {
        switch (context_->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            ++videoStreamCount_;
            if (firstVideoStream_ < 0) {
                firstVideoStream_ = i;
            }
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++audioStreamCount_;
            if (firstAudioStream_ < 0) {
                firstAudioStream_ = i;
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            ++subtitleStreamCount_;
            if (firstSubtitleStream_ < 0) {
                firstSubtitleStream_ = i;
            }
            break;
        default:
            break; // data and attachments are not counted
        }
    }
}

void TCustomAVProbe::GetFileStreamInfo(TFileStreamInfo& Info)
{
    // Reset first, so a missing file yields the record's defaults.
    Info = TFileStreamInfo{};
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return;
    }
    const AVDictionary* metadata = context_->metadata;
    Info.StartTime = KnownOrMinusOne(context_->start_time);
    Info.Duration = KnownOrMinusOne(context_->duration);
    Info.BitRate = ClampToInt(context_->bit_rate);
    Info.TimeStamp = ContainerTimeStamp(metadata);
    Info.Year = ContainerYear(metadata);
    Info.Track = ContainerTrack(metadata);
    Info.Title = MetadataValue(metadata, "title", "");
    Info.Author = ContainerAuthor(metadata);
    Info.Copyright = MetadataValue(metadata, "copyright", "");
    Info.Comment = MetadataValue(metadata, "comment", "");
    Info.Album = MetadataValue(metadata, "album", "");
    Info.Genre = MetadataValue(metadata, "genre", "");
}

AVStream* TCustomAVProbe::StreamFor(int StreamIndex, int mediaType)
{
    // Any type other than audio is treated as video for the default stream and the messages; the
    // callers pass only audio and video.
    const bool audio = mediaType == AVMEDIA_TYPE_AUDIO;
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return nullptr;
    }
    // A negative index means the first stream of that type.
    if (StreamIndex < 0) {
        StreamIndex = audio ? firstAudioStream_ : firstVideoStream_;
        if (StreamIndex == -1) {
            Report(LevelError, audio ? "no audio stream." : "no video stream.");
            return nullptr;
        }
    }
    // No lower bound check is needed here, because a negative index has already been replaced by
    // an index of 0 or more.
    if (StreamIndex >= streamCount_) {
        Report(LevelError, "stream index #" + std::to_string(StreamIndex) + " is invalid.");
        return nullptr;
    }
    AVStream* stream = context_->streams[StreamIndex];
    if (stream->codecpar->codec_type != mediaType) {
        Report(LevelError, "stream #" + std::to_string(StreamIndex) +
                               (audio ? " is not audio stream." : " is not video stream."));
        return nullptr;
    }
    return stream;
}

void TCustomAVProbe::GetAudioStreamInfo(int StreamIndex, TAudioStreamInfo& Info)
{
    Info = TAudioStreamInfo{};
    AVStream* stream = StreamFor(StreamIndex, AVMEDIA_TYPE_AUDIO);
    if (!stream) {
        return;
    }
    FillCommon(stream, Info);
    const AVCodecParameters* par = stream->codecpar;
    Info.Channels = par->ch_layout.nb_channels;
    Info.SampleRate = par->sample_rate;
    Info.SampleFormat = par->format;
}

void TCustomAVProbe::GetVideoStreamInfo(int StreamIndex, TVideoStreamInfo& Info)
{
    Info = TVideoStreamInfo{};
    AVStream* stream = StreamFor(StreamIndex, AVMEDIA_TYPE_VIDEO);
    if (!stream) {
        return;
    }
    FillCommon(stream, Info);
    const AVCodecParameters* par = stream->codecpar;
    Info.Height = par->height;
    Info.Width = par->width;
    // An unset sample aspect (0/1) leaves the display aspect unknown.
    if (par->sample_aspect_ratio.num > 0 && par->sample_aspect_ratio.den > 0 && par->height > 0) {
        Info.DisplayAspectRatio = static_cast<float>(static_cast<double>(par->sample_aspect_ratio.num) /
                                                     par->sample_aspect_ratio.den * par->width / par->height);
    }
    Info.PixelFormat = par->format;
    Info.FrameRateNum = stream->r_frame_rate.num;
    Info.FrameRateDen = stream->r_frame_rate.den;
}

bool TCustomAVProbe::IsStreamOfType(int StreamIndex, int mediaType)
{
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return false;
    }
    // Unlike StreamFor, a negative index is refused here and not replaced by a default.
    if (StreamIndex < 0 || StreamIndex >= streamCount_) {
        Report(LevelError, "stream index #" + std::to_string(StreamIndex) + " is invalid.");
        return false;
    }
    return context_->streams[StreamIndex]->codecpar->codec_type == mediaType;
}

bool TCustomAVProbe::IsAudioStream(int StreamIndex) { return IsStreamOfType(StreamIndex, AVMEDIA_TYPE_AUDIO); }

bool TCustomAVProbe::IsVideoStream(int StreamIndex) { return IsStreamOfType(StreamIndex, AVMEDIA_TYPE_VIDEO); }

std::string TCustomAVProbe::GetFileName()
{
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return {};
    }
    // Turns the library's form of the name back into the program's form; an empty string when the
    // context has no URL.
    return FromLibraryFileName(context_->url ? context_->url : "");
}

std::string TCustomAVProbe::GetFormatName()
{
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return {};
    }
    // The detected format's short name, or empty when the library gives none.
    return context_->iformat && context_->iformat->name ? context_->iformat->name : "";
}

void TCustomAVProbe::GetFormatInfo(std::string& Text)
{
    Text.clear();
    if (!context_) {
        Report(LevelWarning, FileNotLoaded);
        return;
    }
    // The lines are joined with '\n', with no newline at the end; GetFileName is called while a
    // context is open, so it logs no warning.
    for (const std::string& line : FormatInfoLines(context_, GetFileName(), fileSize_)) {
        if (!Text.empty()) {
            Text += '\n';
        }
        Text += line;
    }
}

} // namespace vek
