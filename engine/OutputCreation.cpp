/*
 * Creates output files for TCustomFFmpeg and adds streams to them. OpenOutputFile refuses an
 * output that is the same file as an input, then picks the muxer from FormatName or the file name.
 * It decides which of video, audio and subtitle streams to create from the options, the inputs'
 * stream types and the container's encoders. Next it registers the context in the slot at
 * OutputCount, applies metadata and format options, and opens the file. A single fail path frees
 * the context and clears the slot's per-output state, undoing the registration when it had
 * happened. In join mode the same context fills one slot per input. AddStreamToLastOutput later
 * appends streams to the newest output.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"
#include "media/LibraryFileName.h"
#include "media/LibraryFileOpener.h"

namespace vek {

namespace {

std::string CreationTimeText(std::int64_t seconds)
{
    // The seconds are shown in UTC with a fixed, all-zero six-digit fraction, as the creation_time
    // metadata text.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
    return text;
}

// Audio containers name a video codec for cover art (or, shared with video, the one of their
// family): an output in one carries pictures only when a video codec is asked for.
bool IsAudioContainer(const AVOutputFormat* format, const std::string& fileName)
{
    static const std::set<std::string> formats = {"mp3", "adts", "ogg", "oga", "flac", "wav", "ac3"};
    static const std::set<std::string> extensions = {"mp3", "m4a", "aac", "adts", "ogg", "oga",
                                                     "flac", "wav", "ac3", "mka", "wma"};
    // The extension loses its dot and is lowercased, so "Song.MP3" matches "mp3".
    std::string extension = std::filesystem::path(fileName).extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Either test is enough: the muxer's name or the file's extension.
    return formats.count(format->name) != 0 || extensions.count(extension) != 0;
}

// The local file a name stands for ("file:" and "unicode:" forms unwrapped); empty for
// names that are no existing local file (protocol addresses, DVD titles, new outputs).
std::filesystem::path ExistingLocalFile(const std::string& name)
{
    // The first test is on the unwrapped name itself; the second tries again with a leading
    // "file:" removed.
    const std::string local = FromLibraryFileName(name);
    std::error_code error;
    if (std::filesystem::exists(local, error)) {
        return local;
    }
    if (local.compare(0, 5, "file:") == 0 && std::filesystem::exists(local.substr(5), error)) {
        return local.substr(5);
    }
    return {};
}

} // namespace

const AVFormatContext* TCustomFFmpeg::InputOfSameFile(const std::string& FileName) const
{
    // An output name that is no existing file cannot clash with an input.
    const std::filesystem::path output = ExistingLocalFile(FileName);
    if (output.empty()) {
        return nullptr;
    }
    for (int i = 0; i < InputCount; ++i) {
        const AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
        if (!ic || !ic->url) {
            continue;
        }
        const std::filesystem::path input = ExistingLocalFile(ic->url);
        std::error_code error;
        // Same device and inode: any path, symbolic or hard link to the input.
        if (!input.empty() && std::filesystem::equivalent(input, output, error)) {
            return ic;
        }
    }
    return nullptr;
}

void TCustomFFmpeg::check_audio_video_sub_inputs(bool FirstInputOnly, bool& HasVideo, bool& HasAudio,
                                                 bool& HasSubtitle) const
{
    HasVideo = HasAudio = HasSubtitle = false;
    // With FirstInputOnly, only input 0 is looked at, and only if there is one.
    const int count = FirstInputOnly ? (InputCount > 0 ? 1 : 0) : InputCount;
    for (int j = 0; j < count; ++j) {
        const AVFormatContext* ic = InputFiles[static_cast<size_t>(j)];
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            const int type = ic->streams[i]->codecpar->codec_type;
            // The exception thrown here is caught by OpenOutputFile and turned into LastError.
            if (type < AVMEDIA_TYPE_UNKNOWN || type > AVMEDIA_TYPE_ATTACHMENT) {
                throw FFmpegException("invalid codec_type of input file");
            }
            HasVideo = HasVideo || type == AVMEDIA_TYPE_VIDEO;
            HasAudio = HasAudio || type == AVMEDIA_TYPE_AUDIO;
            HasSubtitle = HasSubtitle || type == AVMEDIA_TYPE_SUBTITLE;
        }
    }
}

std::string TCustomFFmpeg::AutomaticSubtitleRefusal(const AVOutputFormat* Format, bool FirstInputOnly) const
{
    // The stream the automatic mapping takes: the first subtitle stream that is read.
    const AVStream* source = nullptr;
    // With FirstInputOnly, std::min gives 0 or 1 inputs, matching check_audio_video_sub_inputs.
    const int count = FirstInputOnly ? std::min(InputCount, 1) : InputCount;
    for (int j = 0; j < count && !source; ++j) {
        const AVFormatContext* ic = InputFiles[static_cast<size_t>(j)];
        for (unsigned i = 0; i < ic->nb_streams && !source; ++i) {
            const AVStream* st = ic->streams[i];
            if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && st->discard != AVDISCARD_ALL) {
                source = st;
            }
        }
    }
    if (!source) {
        return {};
    }
    const AVCodec* encoder =
        Format->subtitle_codec == AV_CODEC_ID_NONE ? nullptr : ff::avcodec_find_encoder(Format->subtitle_codec);
    const char* sourceName = ff::avcodec_get_name(source->codecpar->codec_id);
    if (!encoder) {
        return FormatText("the format %s has no subtitle encoder for the %s subtitle", Format->name, sourceName);
    }
    const AVCodecDescriptor* in = ff::avcodec_descriptor_get(source->codecpar->codec_id);
    const AVCodecDescriptor* out = ff::avcodec_descriptor_get(encoder->id);
    const int kinds = AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB;
    const int inKind = in ? in->props & kinds : 0;
    const int outKind = out ? out->props & kinds : 0;
    // A source with neither text nor bitmap properties is refused, and so is one whose kind the
    // encoder lacks. For example, a text subtitle given to a bitmap-only encoder is refused with
    // "(text)". The word reports "pictures" whenever the source has the bitmap bit.
    if (inKind == 0 || (inKind & outKind) == 0) {
        return FormatText("the %s subtitle encoder of the format %s cannot take the %s subtitle (%s)", encoder->name,
                          Format->name, sourceName, inKind & AV_CODEC_PROP_BITMAP_SUB ? "pictures" : "text");
    }
    return {};
}

int TCustomFFmpeg::OpenOutputFile(const std::string& FileName, bool JoinFiles)
{
    // Once a join output exists, any further output is refused.
    if (Join) {
        LastError = "Cannot join more than one output file.";
        return -1;
    }
    if (OutputCount >= MaxFiles) {
        LastError = FormatText("max output files %d reached", MaxFiles);
        return -1;
    }
    // Opening the output would truncate the file before a single packet of it was read.
    if (const AVFormatContext* input = InputOfSameFile(FileName)) {
        LastError = FormatText("%s: the output is the same file as the input %s; choose another output name",
                               FileName.c_str(), FromLibraryFileName(input->url).c_str());
        return -1;
    }
    // Records whether video filters are set at the time this output is opened.
    FiltersInUse = !VideoFilters.empty();
    AVFormatContext* oc = ff::avformat_alloc_context();
    if (!oc) {
        LastError = "avformat_alloc_context failed";
        return -1;
    }
    const int fileIndex = OutputCount;
    bool registered = false;
    // Undoes every step up to a failure. It closes pb only when the muxer uses a file, frees the
    // context, and empties the per-slot codec, copy, option and filter state. Once registered, it
    // also gives the slot back by lowering OutputCount. Every failure after this point returns
    // through it with -1.
    auto fail = [&] {
        if (oc->pb && oc->oformat && !(oc->oformat->flags & AVFMT_NOFILE)) {
            CloseLibraryOutput(&oc->pb);
        }
        ff::avformat_free_context(oc);
        const auto slot = static_cast<size_t>(fileIndex);
        OutputCodecContexts[slot].clear();
        OutputStreamCopy[slot].clear();
        OutputCodecOptions[slot].clear();
        OutputFormatOptions[slot].Clear();
        for (TBitstreamFilterChain& chain : BitstreamFilters[slot]) {
            chain.clear();
        }
        if (registered) {
            --OutputCount;
            OutputFiles[slot] = nullptr;
            // The file may exist already: an empty one goes, as CloseAll would remove it.
            OutputFileNames[slot].clear();
            OutputOnDisk[slot] = false;
        }
        return -1;
    };

    const std::string libraryName = ToLibraryOutputName(FileName);
    const AVOutputFormat* format;
    // An explicit format name serves one output only: it is cleared, so the next output is guessed
    // from its name.
    if (!FormatName.empty()) {
        format = ff::av_guess_format(FormatName.c_str(), nullptr, nullptr);
        if (!format) {
            LastError = FormatText("Requested output format '%s' is not a suitable output format", FormatName.c_str());
            return fail();
        }
        FormatName.clear();
    } else {
        format = ff::av_guess_format(nullptr, libraryName.c_str(), nullptr);
        if (!format) {
            LastError = FormatText("Unable to find a suitable output format for '%s'", FileName.c_str());
            return fail();
        }
    }
    oc->oformat = format;
    // The stored url is cut to its first 1023 characters.
    oc->url = ff::av_strdup(libraryName.substr(0, 1023).c_str());

    // The feed output ("ffm") no longer exists in the libraries: its name is refused above.
    const bool defaultVideo = format->video_codec != AV_CODEC_ID_NONE && !IsAudioContainer(format, FileName);
    // A stream kind is wanted when it is copied, named, or the container's default. For example, a
    // .wav output with a video input and no video codec named gets no video stream, because the
    // audio-container test drops the default video.
    bool useVideo = VideoStreamCopy || defaultVideo || !VideoCodecName.empty();
    bool useAudio = AudioStreamCopy || format->audio_codec != AV_CODEC_ID_NONE || !AudioCodecName.empty();
    bool useSubtitle =
        SubtitleStreamCopy || format->subtitle_codec != AV_CODEC_ID_NONE || !SubtitleCodecName.empty();
    const bool subtitleDisable = SubtitleDisable;
    if (InputCount > 0) {
        bool hasVideo = false;
        bool hasAudio = false;
        bool hasSubtitle = false;
        try {
            check_audio_video_sub_inputs(JoinFiles, hasVideo, hasAudio, hasSubtitle);
        } catch (const std::exception& e) {
            LastError = FormatText("check_audio_video_sub_inputs fail: %s", e.what());
            return fail();
        }
        // With inputs present, a kind is kept only if some considered input has such a stream.
        // With no inputs, only the options decide.
        useVideo = useVideo && hasVideo;
        useAudio = useAudio && hasAudio;
        useSubtitle = useSubtitle && hasSubtitle;
    }
    // The disable flags override everything above, even an explicit copy or codec.
    useAudio = useAudio && !AudioDisable;
    useVideo = useVideo && !VideoDisable;
    useSubtitle = useSubtitle && !subtitleDisable;
    if (useSubtitle && !SubtitleStreamCopy && SubtitleCodecName.empty() && InputCount > 0) {
        // The automatic choice: a subtitle the container's encoder cannot take is left out
        // rather than failing the whole conversion.
        const std::string refusal = AutomaticSubtitleRefusal(format, JoinFiles);
        if (!refusal.empty()) {
            FFLogger().LogFmt(this, llWarning, "%s: %s; the subtitle is left out", FileName.c_str(), refusal.c_str());
            useSubtitle = false;
        }
    }

    // step names the call in progress, so the error message says which stream creation threw.
    const char* step = "new_video_stream";
    try {
        if (useVideo) {
            new_video_stream(oc, fileIndex);
        }
        step = "new_audio_stream";
        if (useAudio) {
            new_audio_stream(oc, fileIndex);
        }
        step = "new_subtitle_stream";
        if (useSubtitle) {
            new_subtitle_stream(oc, fileIndex);
        }
    } catch (const std::exception& e) {
        LastError = FormatText("%s fail: %s", step, e.what());
        return fail();
    }

    if (RecordingTimestamp != 0) {
        ff::av_dict_set(&oc->metadata, "creation_time", CreationTimeText(RecordingTimestamp).c_str(), 0);
    }
    // From the last to the first, so for a repeated key the value given first stays.
    for (auto it = Metadata.rbegin(); it != Metadata.rend(); ++it) {
        ff::av_dict_set(&oc->metadata, it->first.c_str(), it->second.c_str(), 0);
    }
    // Metadata is consumed by this output and does not carry over to the next one.
    Metadata.clear();

    // Registration happens before TakePrivateOptions and the file open, so a later failure must
    // also release the slot; registered tells fail to do this.
    OutputFiles[static_cast<size_t>(fileIndex)] = oc;
    OutputFileNames[static_cast<size_t>(fileIndex)] = FileName;
    OutputFormatOptions[static_cast<size_t>(fileIndex)] = PendingFormatOptions;
    PendingFormatOptions.Clear();
    ++OutputCount;
    registered = true;
    // TakePrivateOptions is called with stream index 0 here.
    try {
        TakePrivateOptions(oc, fileIndex, 0);
    } catch (const std::exception& e) {
        LastError = e.what();
        return fail();
    }

    // Muxers that write numbered files need a number pattern in the name.
    if ((format->flags & AVFMT_NEEDNUMBER) && !ff::av_filename_number_test(libraryName.c_str())) {
        LastError = FileName + ": Number syntax expected in filename";
        return fail();
    }
    if (!(format->flags & AVFMT_NOFILE)) {
        const int result = OpenLibraryOutput(&oc->pb, libraryName, AVIO_FLAG_WRITE);
        if (result < 0) {
            LastError = ErrorText(FileName, result);
            return fail();
        }
        std::error_code error;
        // OutputOnDisk is true only when the name is a regular file after opening, not a protocol
        // address.
        OutputOnDisk[static_cast<size_t>(fileIndex)] = std::filesystem::is_regular_file(FileName, error);
    }

    // The preload is an option of the muxers that use it (the MPEG program streams); the
    // maximum delay is still a field.
    if (format->priv_class &&
        ff::av_opt_find(const_cast<AVClass**>(&format->priv_class), "preload", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ)) {
        // Only muxers with a "preload" option get it. Seconds become microseconds, so 0.5 gives
        // "500000".
        OutputFormatOptions[static_cast<size_t>(fileIndex)].Set(
            "preload", std::to_string(static_cast<std::int64_t>(MuxPreload * 1000000)));
    }
    // The same seconds-to-microseconds scaling is used for the maximum delay.
    oc->max_delay = static_cast<int>(MuxMaxDelay * 1000000);
    if (LoopOutput >= 0) {
        OutputFormatOptions[static_cast<size_t>(fileIndex)].Set("loop", std::to_string(LoopOutput));
    }
    oc->flags |= AVFMT_FLAG_NONBLOCK;
    ApplyGenericOptions(OptionContexts, oc, OptionContexts.FormatContext, AV_OPT_FLAG_ENCODING_PARAM);

    StreamIdMap.fill(0);

    // Join mode needs the JoinFiles request and more than one input. It sums the known input
    // durations and fills the following slots with the same context, one per extra input, stopping
    // at MaxFiles.
    if (JoinFiles && InputCount > 1) {
        Join = true;
        std::int64_t total = 0;
        for (int i = 0; i < InputCount; ++i) {
            const AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
            if (ic->duration != AV_NOPTS_VALUE) {
                total += ic->duration;
            }
        }
        // When no input has a known duration, or the durations add to 0, the total is -1.
        TotalDuration = total == 0 ? -1 : total;
        for (int i = 1; i < InputCount && OutputCount < MaxFiles; ++i) {
            OutputFiles[static_cast<size_t>(OutputCount)] = oc;
            ++OutputCount;
        }
    }
    // On success the return value is the new OutputCount, which counts join slots too; failures
    // return -1 with LastError set.
    return OutputCount;
}

void TCustomFFmpeg::AddStreamToLastOutput(AVMediaType Type)
{
    // Streams always go to the newest output, so an output must have been opened first.
    if (OutputCount <= 0) {
        throw FFmpegException("At least one output file must be specified");
    }
    const int fileIndex = OutputCount - 1;
    AVFormatContext* oc = OutputFiles[static_cast<size_t>(fileIndex)];
    if (Type == AVMEDIA_TYPE_VIDEO) {
        new_video_stream(oc, fileIndex);
    } else if (Type == AVMEDIA_TYPE_AUDIO) {
        new_audio_stream(oc, fileIndex);
    } else {
        new_subtitle_stream(oc, fileIndex);
    }
    // The stream just created is the last one of the context, so its index is nb_streams - 1.
    TakePrivateOptions(oc, fileIndex, oc->nb_streams - 1);
}

} // namespace vek
