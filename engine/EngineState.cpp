#include <filesystem>
#include <system_error>

#include "engine/ConvertThread.h"
#include "engine/CustomFFmpeg.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"

namespace vek {

namespace {

bool LibrariesLoaded() { return FFmpegLoader().Loaded(ConverterLibSet); }

// Frees a buffer's memory, not only its contents (CloseAll gives the memory back).
void Release(std::vector<std::uint8_t>& buffer) { std::vector<std::uint8_t>().swap(buffer); }

// An output that ended without a single byte is removed, so a failed run leaves no file;
// so is an unusable one: of a run that failed before its trailers were written (a write that
// failed half-way, a full disk, a file-size limit), or stopped before its first packet
// (headers only). A read error ends the input instead, and the closed output stays.
void DeleteIfEmpty(const std::string& fileName, bool unusable)
{
    if (fileName.empty()) {
        return;
    }
    std::error_code error;
    const std::filesystem::path path(fileName);
    if (std::filesystem::is_regular_file(path, error) &&
        (unusable || (std::filesystem::file_size(path, error) == 0 && !error))) {
        std::filesystem::remove(path, error);
    }
}

} // namespace

TCustomFFmpeg::TCustomFFmpeg()
{
    // The events and the two picture-to-bitmap converters are members; the limits and
    // intervals have their construction values above.
    ResetOptions();
}

TCustomFFmpeg::~TCustomFFmpeg()
{
    // A running conversion stops and is waited for before anything is closed.
    Stop(true);
    TerminateFinishedEvent.WaitFor(-1);
    if (LibrariesLoaded()) {
        CloseAll();
    } else {
        // Nothing can be freed without the libraries; forget rather than call unbound code.
        OptionContexts.Clear();
        for (auto& contexts : OutputCodecContexts) {
            for (TCodecContextPtr& context : contexts) {
                context.release();
            }
        }
        FilterGraph.release();
    }
}

void TCustomFFmpeg::InitEngine()
{
    if (!LibrariesLoaded()) {
        return;
    }
    CloseAll();
    ResetOptions();
    Join = false;
    Running = false;
    StopRequested = false;
    Finished = false;
    Terminated = false;
    TerminateQueued = false;
    TotalDuration = -1;
    OptionContexts.Create(SwsFlags);
}

void TCustomFFmpeg::ResetOptions()
{
    // 1. File tables (the open handles are CloseAll's).
    InputTsOffset.fill(0);
    InputSeekPending.fill(0);
    InputSought.fill(false);
    for (auto& row : InputTsScale) {
        row.fill(0);
    }
    InputDecoders.clear();
    OutputEncoders.clear();
    StreamMaps.clear();
    MetadataMaps.clear();
    StreamIdMap.fill(0);
    FormatName.clear();

    // 2. Pending video values.
    FrameWidth = 0;
    FrameHeight = 0;
    FrameAspectRatio = 0;
    FramePixFmt = -1;
    AudioSampleFmt = -1;
    CropTop = CropBottom = CropLeft = CropRight = 0;
    MaxFrames.fill(2147483647);
    FrameRate = AVRational{0, 0};
    VideoQScale = 0;
    IntraMatrix.reset();
    InterMatrix.reset();
    RcOverride.clear();
    VideoDisable = false;
    VideoDiscard = 0;
    VideoCodecName.clear();
    VideoCodecTag = 0;
    VideoLanguage.clear();
    SameQuality = false;
    Deinterlace = false;
    TopFieldFirst = -1;
    MeThreshold = 0;
    IntraDcPrecision = 8;
    LoopInput = false;
    LoopOutput = -1;
    QpHistogram = false;
    VideoFilters.clear();
    FiltersInUse = false;
    OutputSink.Name = "ffmpeg_output";
    OutputSink.InputPadName = "default";
    OutputSink.PixelFormat = AV_PIX_FMT_NONE;

    // 3. Pending audio and subtitle values.
    IntraOnly = false;
    AudioSampleRate = 44100;
    ChannelLayout = 0;
    AudioQScale = -99999;
    AudioDisable = false;
    AudioChannels = 2;
    AudioCodecName.clear();
    AudioCodecTag = 0;
    AudioLanguage.clear();
    SubtitleDisable = false;
    SubtitleCodecName.clear();
    SubtitleLanguage.clear();
    SubtitleCodecTag = 0;
    BurnSubtitles = false;
    Detelecine = false;

    // 4. Timing and muxing.
    MuxPreload = 0.5f;
    MuxMaxDelay = 0.7f;
    RecordingTime = INT64_MAX;
    StartTime = 0;
    RecordingTimestamp = 0;
    InputTsOffsetPending = 0;
    Metadata.clear();

    // 5. Switches.
    HexDump = false;
    PacketDump = false;
    Psnr = false;
    Pass = 0;
    PassLogFile.clear();
    AudioStreamCopy = VideoStreamCopy = SubtitleStreamCopy = 0;
    VideoSyncMethod = -1;
    AudioSyncMethod = 0;
    AudioDriftThreshold = 0.1f;
    CopyTs = false;
    Shortest = false;
    VideoGlobalHeader = 0;
    VstatsFileName.clear();
    ProgramId = 0;
    CopyInitialNonKeyframes = 0;
    RateEmulation = false;
    VideoChannel = 0;
    VideoStandard.clear();
    AudioVolume = 256;
    ExitOnError = false;
    FrameHooksActive = false;
    Verbose = 1;
    ThreadCount = 1;
    LoopStages = 0;
    LoopQueueSlots = 16;
    LoopScaling = 0;

    // 6. Counters and tuning.
    VideoSize = AudioSize = ExtraSize = 0;
    DupCount = DropCount = 0;
    ReportDirty = false;
    InputSync = false;
    LimitFileSize = 0;
    ForceFps = false;
    PgmyuvInput = false;
    DtsDeltaThreshold = 10;
    SwsFlags = 4;

    for (TPrivateOptions& options : PendingCodecOptions) {
        options.Clear();
    }
    PendingFormatOptions.Clear();
    PendingPrivateOptions.clear();

    // 8. Work buffers: the pending and per-stream bitstream-filter chains and the sizes.
    VideoBitstreamFilters.clear();
    AudioBitstreamFilters.clear();
    SubtitleBitstreamFilters.clear();
    for (auto& file : BitstreamFilters) {
        for (TBitstreamFilterChain& chain : file) {
            chain.clear();
        }
    }
    VideoEncodeBufferSize = 262144;
    HookFrameNumber = 0;

    // 9. Run control.
    ErrorOccurred = false;
    TotalDuration = -1;
}

void TCustomFFmpeg::CloseAll()
{
    if (!LibrariesLoaded()) {
        return;
    }

    // 1. Option contexts and the audio buffers.
    OptionContexts.Free();
    Release(AudioBuffer);
    Release(AudioOutBuffer);
    Release(SilenceBuffer);
    Release(SampleBuffer);

    // 2. Outputs. In join mode several slots hold the same container: each is closed once.
    for (int i = 0; i < OutputCount && i < MAX_FILES; ++i) {
        AVFormatContext* output = OutputFiles[static_cast<size_t>(i)];
        bool seen = false;
        for (int j = 0; j < i; ++j) {
            seen = seen || OutputFiles[static_cast<size_t>(j)] == output;
        }
        if (!output || seen) {
            continue;
        }
        // The muxer counts what it wrote per stream: streams but not one packet is headers only.
        bool packets = output->nb_streams == 0;
        for (unsigned s = 0; s < output->nb_streams; ++s) {
            packets = packets || output->streams[s]->nb_frames > 0;
        }
        if (output->oformat && !(output->oformat->flags & AVFMT_NOFILE) && output->pb) {
            CloseLibraryOutput(&output->pb);
        }
        // Streams, chapters, programs and all their metadata go with the container.
        ff::avformat_free_context(output);
        DeleteIfEmpty(OutputFileNames[static_cast<size_t>(i)], (ErrorOccurred && !TrailersWritten) || !packets);
    }
    for (size_t i = 0; i < OutputFiles.size(); ++i) {
        OutputFiles[i] = nullptr;
        OutputFileNames[i].clear();
        OutputOnDisk[i] = false;
        OutputCodecContexts[i].clear();
        OutputStreamCopy[i].clear();
        OutputCodecOptions[i].clear();
        OutputFormatOptions[i].Clear();
    }
    OutputEncoders.clear();
    OutputCount = 0;
    TrailersWritten = false;

    // 3. Inputs.
    for (int i = 0; i < InputCount && i < MAX_FILES; ++i) {
        if (InputFiles[static_cast<size_t>(i)]) {
            CloseLibraryInput(&InputFiles[static_cast<size_t>(i)]);
        }
    }
    InputFiles.fill(nullptr);
    InputCount = 0;
    for (std::deque<TPacketPtr>& packets : InputReadAhead) {
        packets.clear();
    }
    InputCadence.fill(TSourceCadence{});

    // 4. Matrices, statistics file and the library-held texts.
    IntraMatrix.reset();
    InterMatrix.reset();
    if (VstatsFile) {
        std::fclose(VstatsFile);
        VstatsFile = nullptr;
    }
    VstatsFileName.clear();
    VideoCodecName.clear();
    AudioCodecName.clear();
    SubtitleCodecName.clear();
    VideoStandard.clear();
    RcOverride.clear();
    VideoLanguage.clear();
    AudioLanguage.clear();
    SubtitleLanguage.clear();
    SubtitleCodecTag = 0;

    // 5. Video work state, hooks, filters, converters and the preview.
    Release(VideoEncodeBuffer);
    ReleaseFrameHooks(FrameHooks);
    Release(HookPictureBuffer);
    FilterGraph.reset();
    HookConverter.Reset();
    PreviewConverter.Reset();
    Previewer.reset();
    LastPreviewTime = NoPreviewYet;
    PreviewTime = 0;
}

} // namespace vek
