#pragma once
// The conversion engine: one object per conversion task, holding the task's whole state.
// The class is split into files by concern:
//   EngineState.cpp     construction, InitEngine, ResetOptions, CloseAll
//   OptionTable.cpp     SetOption and the option table, in dispatch order
//   OptionSetters.cpp   the typed setters and the actions the table shares with them
//   Presets.cpp         LoadPreset and the libx264 option translation
//   Targets.cpp         SetTarget (vcd, svcd, dvd, dv, dv50)
// Input opening, output creation, transcode set-up, the loop, the audio and video paths, run
// control and progress add their own files to this class.
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/FFmpegException.h"
#include "engine/FrameHooks.h"
#include "engine/LoopWork.h"
#include "engine/OptionValues.h"
#include "engine/Previewer.h"
#include "engine/SourceCadence.h"
#include "engine/SubtitleBurner.h"
#include "engine/TranscodeTables.h"
#include "media/BitmapConverter.h"
#include "media/FFmpegApi.h"
#include "media/OptionContexts.h"
#include "platform/Bitmap.h"
#include "platform/ManualResetEvent.h"
#include "platform/Object.h"

namespace vek {

class TConvertThread; // run control: the worker thread of a task
class TLoopWorkQueue; // the queue between the loop's two stages

// The machine's processor cores (at least 1).
int MachineCoreCount();

// Events. Sender is the engine; times are in µs.
using TCustomHookEvent = std::function<void(TObject* Sender, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS,
                                            bool& Update, bool& StopHook)>;
using TPreviewBitmapEvent = std::function<void(TObject* Sender, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS)>;
using TProgressEvent =
    std::function<void(TObject* Sender, int FileIndex, std::int64_t TotalDuration, std::int64_t Time,
                       std::int64_t Size, float Bitrate, float Quality, int FPS, int FrameNumber)>;
using TTerminateEvent = std::function<void(TObject* Sender)>;

class TCustomFFmpeg : public TObject {
public:
    TCustomFFmpeg();
    ~TCustomFFmpeg() override;

    // ---- Life cycle (EngineState.cpp) ----

    // Needs the media libraries (does nothing without them): CloseAll, ResetOptions, clears
    // the run flags and creates the option contexts with the current SwsFlags.
    void InitEngine();
    // Every option value, counter and switch back to its default.
    void ResetOptions();
    // Releases inputs, outputs, buffers and contexts (needs the media libraries).
    void CloseAll();

    // ---- Options (OptionTable.cpp) ----

    // One option by name (without "-"), as on a command line. Raises FFmpegException,
    // EConvertError or EAssertionFailed (tags); a failed option changes nothing.
    void SetOption(const std::string& Name, const std::string& Value);
    // A library option on the engine's option contexts; true when some context took it.
    bool SetGenericOption(const std::string& Name, const std::string& Value);
    // Whether SetOption has a use for the name: an entry of the option table, a library
    // option of the option contexts, an old libx264 name the translation knows, or an option
    // some encoder or muxer has (IsPrivateOptionName). Other names are dropped by SetOption;
    // a command line refuses them. Needs the libraries.
    static bool IsKnownOption(const std::string& Name);
    // A container option of the 2010 libraries that only some muxers now take as their own
    // ("muxrate" of the MPEG muxers): kept for the output's muxer, which takes or ignores it.
    static bool IsMuxerOption(const std::string& Name);
    // The option table's names in dispatch order.
    static std::vector<std::string> OptionTableNames();

    // ---- Typed setters (OptionSetters.cpp); each acts as the option in brackets ----

    void SetVerbose(int Level);                         // "v"
    void SetInputFormat(const std::string& Name);       // "f"
    void SetFrameSize(const std::string& Text);         // "s"
    void SetFrameRate(const std::string& Text);         // "r"
    void SetAspect(const std::string& Text);            // "aspect"
    void SetCropTop(int Pixels);                        // "croptop"
    void SetCropBottom(int Pixels);                     // "cropbottom"
    void SetCropLeft(int Pixels);                       // "cropleft"
    void SetCropRight(int Pixels);                      // "cropright"
    void SetVideoCodec(const std::string& Name);        // "vcodec"
    void SetAudioCodec(const std::string& Name);        // "acodec"
    void SetSubtitleCodec(const std::string& Name);     // "scodec"
    void SetVideoTag(const std::string& Text);          // "vtag"
    void SetAudioTag(const std::string& Text);          // "atag"
    void SetAudioRate(int Hz);                          // "ar"
    void SetAudioChannels(int Channels);                // "ac"
    void SetVideoFilters(const std::string& Text);      // "vf"
    void SetDetelecine(const std::string& Value);       // "detelecine": "auto" or "off"
    void AddMetadata(const std::string& Key, const std::string& Value); // "metadata"
    // Only as typed calls:
    void SetStartTime(std::int64_t Micros);     // ignored for AV_NOPTS_VALUE
    void SetRecordingTime(std::int64_t Micros); // also TotalDuration; ignored for AV_NOPTS_VALUE
    void SetProgramId(int Id);                  // when >= 0
    void SetVolume(int Volume);                 // when >= 0
    void SetMuxPreload(double Seconds);         // when > 0
    void SetMuxMaxDelay(double Seconds);        // when > 0
    void SetAudioSync(int Method);
    void SetVideoSync(int Method);

    // ---- Presets and targets (Presets.cpp, Targets.cpp) ----

    // Kind: "apre", "vpre", "spre" or "fpre" (only the first letter counts).
    void LoadPreset(const std::string& Kind, const std::string& Name);
    // Target "vcd", "svcd", "dvd", "dv" or "dv50"; Norm "pal", "ntsc", "film" or anything else
    // for detection; FallbackNorm ("film", "ntsc", else PAL) when detection finds nothing.
    void SetTarget(const std::string& Target, const std::string& Norm, const std::string& FallbackNorm);

    // ---- Actions shared by the option table, the setters, presets and targets ----

    // "vcodec"/"acodec"/"scodec": empty ignored; "copy" sets the stream-copy switch.
    void SetCodecName(AVMediaType Type, const std::string& Value);
    // "vtag"/"atag"/"stag": empty ignored; else 4 characters.
    void SetCodecTag(AVMediaType Type, const std::string& Value);
    // "croptop"... with a parsed value (<= 0 ignored).
    void SetCrop(const std::string& OptionName, int Pixels);
    // "b", "vb", "ab".
    void SetBitrateOption(const std::string& Name, const std::string& Value);
    // "pix_fmt" / "sample_fmt" ("list" logs the formats).
    void SetPixelFormat(const std::string& Value);
    void SetSampleFormat(const std::string& Value);
    // "absf", "vbsf", "sbsf".
    void AddBitstreamFilter(const std::string& OptionName, const std::string& Value);
    // "vhook".
    void AddVideoHook(const std::string& Value);
    // "intra_matrix", "inter_matrix".
    void SetMatrix(bool Intra, const std::string& Value);
    // "newvideo", "newaudio", "newsubtitle": a further stream in the last output now.
    void AddStreamToLastOutput(AVMediaType Type);

    // The pending video codec is libx264 (also through an old alias): 2010 libx264 option
    // names are then translated to the current encoder's private options.
    bool PendingVideoCodecIsLibx264() const;
    // A codec option of the 2010 vocabulary: translated for libx264 when Libx264 is set,
    // else (and for what the translation leaves) a generic option. Context names the
    // preset or option in the verbose log lines of skipped items.
    bool SetCodecOption(const std::string& Key, const std::string& Value, bool Libx264, const std::string& Context);
    // Before a libx264 preset's own lines: the 2010 defaults of what such a preset may leave
    // unnamed (Libx264ImplicitDefaults), each where no earlier option has set it.
    void ApplyLibx264ImplicitDefaults(const std::string& Context);
    // An earlier option set the generic codec option Name on the type's option context.
    bool GenericCodecOptionTaken(AVMediaType Type, const std::string& Name) const;
    // An option of an encoder or a muxer that neither the option table nor the option
    // contexts took ("preset", "movflags", "profile:v"): kept for the next output, whose
    // encoders and muxer are not chosen yet. The name may end in a stream specifier ":v",
    // ":a" or ":s". False (nothing kept) when no encoder or muxer can have it. Origin: the
    // preset the option comes from, empty for an option.
    bool PendPrivateOption(const std::string& Name, const std::string& Value, const std::string& Origin);
    // The same for a line of a preset of the kind ('a', 'v', 's' or 'f'): when the preset's
    // codec is already chosen, only an option that encoder has (or, with a specifier, a codec
    // option) is kept.
    bool PendPresetOption(char Kind, const std::string& Name, const std::string& Value, const std::string& Origin);
    // Whether PendPrivateOption keeps an option of that name. Needs the libraries.
    static bool IsPrivateOptionName(const std::string& Name);

    // ---- Inputs and outputs (InputOpening.cpp, CodecLookup.cpp, OutputCreation.cpp, StreamCreation.cpp) ----

    // Opens the next input with the pending input options. False with LastError when the
    // file cannot be opened; a broken set-up raises FFmpegException.
    bool OpenInputFile(const std::string& FileName);
    // Chapters, stream languages and codec headers that a custom input knows of its content.
    void ApplyInputFacts(AVFormatContext* ic);
    // How the frames of the input's (first) video stream are shown, from its first pictures
    // (read ahead for the loop); film with soft pulldown sets the frame rate to its own.
    void ReadInputCadence(AVFormatContext* ic);
    // Creates the next output with its streams; the new OutputCount, or -1 with LastError.
    int OpenOutputFile(const std::string& FileName, bool JoinFiles);
    // One stream of the type in Container (registered, or about to be, as output FileIndex)
    // from the pending values; FFmpegException on failure.
    void new_video_stream(AVFormatContext* Container, int FileIndex);
    void new_audio_stream(AVFormatContext* Container, int FileIndex);
    void new_subtitle_stream(AVFormatContext* Container, int FileIndex);
    // The opened input that is the same local file as FileName (same device and inode, by
    // whatever path or link), or nullptr.
    const AVFormatContext* InputOfSameFile(const std::string& FileName) const;
    // Which media types the inputs (or the first input only) carry.
    void check_audio_video_sub_inputs(bool FirstInputOnly, bool& HasVideo, bool& HasAudio, bool& HasSubtitle) const;
    // Why the subtitle stream that the automatic choice takes from the inputs (or the first
    // input only) cannot go through Format's own subtitle encoder (none, or bitmaps for text
    // or text for bitmaps); empty when it can.
    std::string AutomaticSubtitleRefusal(const AVOutputFormat* Format, bool FirstInputOnly) const;
    // Looks a decoder or encoder up by name (aliases of the old names applied). An empty name
    // succeeds with *Codec = nullptr. False with LastError set on failure.
    bool FindCodec(const std::string& Name, AVMediaType Type, bool Encoder, int Strictness, const AVCodec** Codec);

    // Sets a codec context's threads from ThreadCount before it is opened (CodecThreads.cpp).
    void ApplyCodecThreads(AVCodecContext* Context, const AVCodec* Codec) const;

    // ---- Run control (RunControl.cpp) ----

    // Starts the conversion: on a new worker thread (returned, already running) with InThread,
    // else synchronously (nullptr). Nullptr too when it did not start. Priority: a nice value.
    TConvertThread* StartConvert(bool InThread, int Priority = 0);
    // The worker's job: transcode, close what is left, CloseAll, DoTerminate. Never throws.
    void Run();
    void DoTerminate();
    void Stop(bool Wait);
    // Preview bits (bit 0 window, bit 1 bitmap event) under the preview lock shared by all
    // engines; clearing bit 0 frees the previewer.
    void SetPreviewFlags(std::uint8_t Flags);
    // Sets (Value) or clears the given preview bits under the preview lock, keeping the others.
    void ChangePreviewFlags(std::uint8_t Bits, bool Value);
    // The preview bits, read under the preview lock.
    std::uint8_t CurrentPreviewFlags() const;
    void Terminate(bool Wait);
    // A paused run waits at its next safe point (no codec lock or event lock held there).
    void Pause();
    void Resume();
    bool Paused() const;
    // Whether the worker is held at its pause gate now (a pause has taken effect).
    bool HeldAtPause() const;
    // The worker's safe point: returns at once unless paused.
    void PauseGate();
    void PaceToRealTime(const TInputStream& Ist);

    // ---- State. Defaults are the values after InitEngine. ----
    // Threads: options and pending values are set on the caller's thread before StartConvert;
    // starting the worker hands them over, and during a run groups 1 to 8 and Tables are the
    // worker's alone. Group 9 names the fields that cross threads.

    // 1. File tables.
    int MaxFiles = MAX_FILES;
    std::array<AVFormatContext*, MAX_FILES> InputFiles{};
    int InputCount = 0;
    std::array<std::int64_t, MAX_FILES> InputTsOffset{};
    // The start time (µs) an input of several programs is still to be sought to: the clock to
    // count it on is that of the program whose streams are mapped, known at set-up only.
    std::array<std::int64_t, MAX_FILES> InputSeekPending{};
    // Inputs read from a seek to their start time: what decodes before that start is dropped
    // (the seek lands on the key picture before it).
    std::array<bool, MAX_FILES> InputSought{};
    std::array<std::array<double, MAX_STREAMS>, MAX_FILES> InputTsScale{}; // 0 = no scaling
    std::vector<const AVCodec*> InputDecoders; // per input stream in order; nullptr = none forced
    // Per input: packets read ahead while the input was opened (the loop takes them first),
    // and how its video stream's frames are shown, as they told.
    std::array<std::deque<TPacketPtr>, MAX_FILES> InputReadAhead;
    std::array<TSourceCadence, MAX_FILES> InputCadence;
    std::array<AVFormatContext*, MAX_FILES> OutputFiles{};
    // The file names as given for each output (CloseAll deletes an output left empty).
    std::array<std::string, MAX_FILES> OutputFileNames;
    // The output was a file of the file system when it was opened (not a pipe or protocol).
    std::array<bool, MAX_FILES> OutputOnDisk{};
    // The engine's own encoder context per output stream (freed by CloseAll).
    std::array<std::vector<TCodecContextPtr>, MAX_FILES> OutputCodecContexts;
    std::vector<const AVCodec*> OutputEncoders; // per output stream in creation order
    // Per output file and stream: whether the stream is copied, and the encoder's private
    // options taken from the pending ones when the stream was made.
    std::array<std::vector<bool>, MAX_FILES> OutputStreamCopy;
    std::array<std::vector<TPrivateOptions>, MAX_FILES> OutputCodecOptions;
    // The container's private options, passed when the header is written.
    std::array<TPrivateOptions, MAX_FILES> OutputFormatOptions;
    int OutputCount = 0;
    std::vector<TStreamMap> StreamMaps;
    std::vector<TMetadataMap> MetadataMaps;
    std::array<int, MAX_STREAMS> StreamIdMap{};
    std::string FormatName;

    // 2. Pending video values.
    int FrameWidth = 0;
    int FrameHeight = 0;
    float FrameAspectRatio = 0;
    int FramePixFmt = -1;
    int AudioSampleFmt = -1;
    int CropTop = 0;
    int CropBottom = 0;
    int CropLeft = 0;
    int CropRight = 0;
    std::array<int, 4> MaxFrames{}; // by media type: video, audio, data, subtitle
    AVRational FrameRate{0, 0};     // 0/0 = not given
    float VideoQScale = 0;
    std::unique_ptr<TQuantMatrix> IntraMatrix;
    std::unique_ptr<TQuantMatrix> InterMatrix;
    std::string RcOverride;
    bool VideoDisable = false;
    int VideoDiscard = 0;
    std::string VideoCodecName;
    std::uint32_t VideoCodecTag = 0;
    std::string VideoLanguage;
    bool SameQuality = false;
    bool Deinterlace = false;
    int TopFieldFirst = -1;
    int MeThreshold = 0;
    int IntraDcPrecision = 8;
    bool LoopInput = false;
    int LoopOutput = -1;
    bool QpHistogram = false;
    std::string VideoFilters;
    bool FiltersInUse = false;
    TFilterGraphPtr FilterGraph;
    TOutputSinkDefinition OutputSink;

    // 3. Pending audio and subtitle values.
    bool IntraOnly = false;
    int AudioSampleRate = 44100;
    std::int64_t ChannelLayout = 0;
    float AudioQScale = -99999;
    bool AudioDisable = false;
    int AudioChannels = 2;
    std::string AudioCodecName;
    std::uint32_t AudioCodecTag = 0;
    std::string AudioLanguage;
    bool SubtitleDisable = false;
    std::string SubtitleCodecName;
    std::string SubtitleLanguage;
    std::uint32_t SubtitleCodecTag = 0;
    // "sburn": the input's subtitles are drawn into the encoded video instead of a track.
    bool BurnSubtitles = false;
    // "detelecine auto": inputs opened from then on are looked at for film woven into the
    // video's fields (3:2), which is then turned back into its own frames.
    bool Detelecine = false;

    // 4. Timing and muxing.
    float MuxPreload = 0.5f;
    float MuxMaxDelay = 0.7f;
    std::int64_t RecordingTime = INT64_MAX; // unlimited
    std::int64_t StartTime = 0;
    std::int64_t RecordingTimestamp = 0; // seconds
    std::int64_t InputTsOffsetPending = 0;
    std::vector<std::pair<std::string, std::string>> Metadata; // for the next output file

    // 5. Switches.
    bool HexDump = false;
    bool PacketDump = false;
    bool Psnr = false;
    int Pass = 0;
    std::string PassLogFile;
    int AudioStreamCopy = 0;
    int VideoStreamCopy = 0;
    int SubtitleStreamCopy = 0;
    int VideoSyncMethod = -1;
    int AudioSyncMethod = 0;
    float AudioDriftThreshold = 0.1f;
    bool CopyTs = false;
    bool Shortest = false;
    int VideoGlobalHeader = 0;
    std::string VstatsFileName;
    std::FILE* VstatsFile = nullptr; // opened on first use, closed by CloseAll
    int ProgramId = 0;
    int CopyInitialNonKeyframes = 0;
    bool RateEmulation = false;
    int VideoChannel = 0;
    std::string VideoStandard;
    int AudioVolume = 256;
    bool ExitOnError = false;
    bool FrameHooksActive = false;
    int Verbose = 1;
    // Codec threads of every decoder and encoder the run opens: 0 the cores shared out among
    // the loop's stages (libx264 its own choice), 1 a single thread (outputs identical from run
    // to run).
    int ThreadCount = 1;
    // The transcode loop's threads: 0 two when ThreadCount is not 1, 1 one, 2 two (reading and
    // decoding on a thread of their own, the output side on the worker) when the run allows
    // it: one input, no join, no frame, size or rate limits, each output timed by its source.
    // Both give the same packets in the same order.
    int LoopStages = 0;
    // Work pieces the reading stage may be ahead of the output side.
    int LoopQueueSlots = 16;
    // Two stages, a video stream whose pictures the reading side crops: who scales them. 0 the
    // reading side while the output side is behind (the queue at least half full: the heavier
    // side takes less), else the output side; 1 always the reading side; 2 the two in turn,
    // picture by picture. The output is the same either way.
    int LoopScaling = 0;

    // 6. Counters and tuning.
    std::int64_t VideoSize = 0;
    std::int64_t AudioSize = 0;
    std::int64_t ExtraSize = 0;
    int DupCount = 0;
    int DropCount = 0;
    bool ReportDirty = false;
    bool InputSync = false;
    std::int64_t LimitFileSize = 0;
    bool ForceFps = false;
    bool PgmyuvInput = false;
    float DtsDeltaThreshold = 10;
    int SwsFlags = 4;

    // 7. Option contexts (created by InitEngine, freed by CloseAll).
    TOptionContexts OptionContexts;

    // Private options of the next video, audio, subtitle ... encoder (by media type) and of
    // the next output container, in the current libraries' names. The stream and output
    // creation take them and pass them to avcodec_open2 / avformat_write_header.
    std::array<TPrivateOptions, TOptionContexts::MediaTypeCount> PendingCodecOptions;
    TPrivateOptions PendingFormatOptions;
    // Options kept by PendPrivateOption, in order: Type is the stream specifier's media
    // type, AVMEDIA_TYPE_UNKNOWN without one.
    struct TPendingPrivateOption {
        std::string Name;
        AVMediaType Type = AVMEDIA_TYPE_UNKNOWN;
        std::string Value;
        std::string Origin;
    };
    std::vector<TPendingPrivateOption> PendingPrivateOptions;

    // 8. Work buffers.
    std::vector<std::uint8_t> AudioBuffer;
    std::vector<std::uint8_t> AudioOutBuffer;
    std::vector<std::uint8_t> SilenceBuffer;
    std::vector<std::uint8_t> SampleBuffer;
    TBitstreamFilterChain VideoBitstreamFilters; // pending, for the next video stream
    TBitstreamFilterChain AudioBitstreamFilters;
    TBitstreamFilterChain SubtitleBitstreamFilters;
    std::array<std::array<TBitstreamFilterChain, MAX_STREAMS>, MAX_FILES> BitstreamFilters; // [output][stream]
    int VideoEncodeBufferSize = 262144;
    std::vector<std::uint8_t> VideoEncodeBuffer;
    TFrameHookChain FrameHooks;
    std::vector<std::uint8_t> HookPictureBuffer;
    TBitmapConverter HookConverter; // the custom hook's picture-to-bitmap converter
    int HookFrameNumber = 0;

    // 9. Run control.
    // The running worker: set by StartConvert, cleared by DoTerminate on the worker (atomic,
    // as other threads may look at it); WorkerThread owns it until it is joined.
    std::atomic<TConvertThread*> ConvertThread{nullptr};
    std::unique_ptr<TConvertThread> WorkerThread;
    // Set when the worker (or Terminate's own short thread) has ended, waited for by the
    // window thread and the destructors. Manual reset, created set.
    TEvent ConvertFinishedEvent{true};
    TEvent TerminateFinishedEvent{true};
    // Preview: the worker's, except PreviewFlags, which the window thread writes and the worker
    // reads, both under the preview lock shared by all engines.
    TBitmapConverter PreviewConverter;
    std::unique_ptr<TPreviewer> Previewer; // created on the first preview picture
    // The monotonic clock starts at boot: "never" must not look like a recent preview.
    static constexpr std::int64_t NoPreviewYet = INT64_MIN;
    std::int64_t LastPreviewTime = NoPreviewYet;
    std::int64_t PreviewTime = 0;
    std::uint8_t PreviewFlags = 0; // bit 0 preview window, bit 1 preview bitmap; preview lock
    bool Join = false;
    // Run flags: Running, Finished and Terminated written by the worker, read by the window
    // thread; StopRequested written by the window thread (Stop), read by the worker.
    std::atomic<bool> Running{false};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> Finished{false};
    std::atomic<bool> Terminated{false};
    // Terminate of an engine that is not running has handed DoTerminate to its thread: no
    // start from then on, and no second such thread.
    std::atomic<bool> TerminateQueued{false};
    // Written by the worker; read by its OnTerminate handler, on the worker too.
    bool ErrorOccurred = false;
    std::string ErrorMessage;
    // Every output's trailer is written: an error recorded after that leaves usable files.
    bool TrailersWritten = false;
    // The threads the last run's loop had: 1 or 2 (written by the worker at set-up, before the
    // codecs open).
    int LoopStagesUsed = 0;
    std::int64_t TotalDuration = -1;
    std::string LastError;
    TCustomHookEvent OnCustomHook;
    TPreviewBitmapEvent OnPreviewBitmap;
    TProgressEvent OnProgress;
    TTerminateEvent OnTerminate;
    std::int64_t ProgressInterval = 500000;
    std::int64_t PreviewInterval = 100000;

    // The working tables of the current run and the codecs it opened (closed by Run when a
    // failure left them open).
    TTranscodeTables Tables;
    // The subtitles waiting to be drawn (with BurnSubtitles).
    TSubtitleBurner SubtitleBurner;
    std::vector<AVCodecContext*> OpenedEncoders;
    std::vector<AVCodecContext*> OpenedDecoders;

private:
    // Transcode set-up (StreamSetup.cpp).
    void Transcode();
    void SetupTranscode();
    void BuildInputTables();
    void BuildOutputTables();
    void MapStreams();
    // An input whose mapped streams all belong to one program that starts later than the
    // file (a second service of a transport stream) is timed from that program's start.
    void AlignInputsToMappedPrograms();
    // The program that holds every mapped stream of input InputIndex, if there is one.
    const AVProgram* MappedProgram(int InputIndex) const;
    // Seeks the inputs whose start time waits for their mapped streams (InputSeekPending),
    // each by its mapped program's clock and one of those streams.
    void SeekInputsByMappedClock();
    // The pending private options to the output's encoded streams from FirstStream on (of
    // their type, when a specifier gives one) and to its muxer, each where it is known: an
    // encoder's own option, else, with a specifier, the codec context's; without one, the
    // muxer's too. An option none of them knows, or a value one refuses, raises
    // FFmpegException naming it. The pending list ends empty.
    void TakePrivateOptions(AVFormatContext* Container, int FileIndex, unsigned FirstStream);
    void SetupStreamCopy(TOutputStream& Ost, TInputStream& Ist);
    void SetupStreamEncoding(TOutputStream& Ost, TInputStream& Ist, int Position);
    // Film with soft pulldown encoded at the rate it is shown at: how its frames become that.
    TPulldown PulldownOf(const TOutputStream& Ost, const TInputStream& Ist) const;
    void OpenEncoder(TOutputStream& Ost, int Position);
    // A text subtitle encoder's styles: the ASS header of the source's opened decoder.
    void TakeSubtitleHeader(TOutputStream& Ost, const TInputStream& Ist);
    void OpenDecoders();
    // Opens the decoder of an input stream entry; false with the failure's text.
    bool OpenDecoder(TInputStream& Ist, size_t Index, std::string& Failure);
    // With BurnSubtitles: the subtitle stream drawn into the video, its decoder opened. A
    // subtitle that cannot be decoded is left out with a warning.
    void SetupSubtitleBurning();
    // Subtitle burning (SubtitleBurning.cpp), on the encoding side of the loop: a decoded
    // picture of stream IstIndex at Pts waits for its subpictures (the frame's content is taken
    // over); the work read moves the input's clock on; pictures read far enough behind are
    // handed on (all of them with INT64_MAX).
    void HoldPicture(int IstIndex, AVFrame* Frame, std::int64_t Pts);
    void AdvanceBurnReadClock(int IstIndex, std::int64_t Time);
    void ReleaseHeldPictures(std::int64_t Limit);
    // A decoded picture to every output stream it feeds: pre-processing, then the video path.
    void DeliverPicture(int IstIndex, AVFrame* Frame);
    void CopyMetadataMaps();
    void CopyChapters();
    // Chapters of containers that can write them last are kept out of the header (ChapterEnds.cpp)
    // and, before the trailer, cut to where the written content ends.
    void HoldChaptersForTrailer(int OutputIndex, const AVDictionary* FormatOptions);
    void EndChaptersWithContent();
    void WriteHeaders();
    void ReportStreamMapping();
    void DumpOutputs();
    // A set-up failure: the outputs dumped, text logged at llError and thrown.
    [[noreturn]] void FailSetUp(const std::string& text);
    void ReleaseTables();
    // Closes one codec of the opened lists under the codec lock.
    void CloseOpenedCodec(AVCodecContext* Context, bool Encoder);
    void CloseOpenedCodecs();

    // The loop (TranscodeLoop.cpp) and packet routing (PacketRouting.cpp). TranscodeLoop reads
    // and decodes; the output side's work goes through DeliverWork, done at once or, with two
    // stages (TwoStageLoop.cpp), queued for the worker.
    void TranscodeLoop();
    bool TwoStagesAllowed() const;
    void RunTwoStageLoop();
    void DeliverWork(TLoopWork& Work);
    // Marks the video streams whose cropping and scaling the reading side takes over; false
    // clears the marks.
    void MarkEarlyScaling(bool Enable);
    void DoLoopWork(TLoopWork& Work);
    // The clock (µs) an output stream's encoding is timed by: its sync stream's, as the
    // output side saw it.
    std::int64_t SyncClock(const TOutputStream& Ost) const;
    bool EndJoinSegment(int Segment); // true: the last segment ended
    void FinishTranscode();
    // Fails the run when an output file opened on disk is no longer there (its folder was
    // removed): what is written would go nowhere. written: checked after the trailers.
    void CheckOutputsInPlace(bool written);
    // The input's next packet: what was read ahead first, then av_read_frame.
    int ReadInputPacket(int FileIndex, AVPacket* Packet);
    bool route_input_packet(int IstIndex, const AVPacket* Packet);
    void CopyPacket(TOutputStream& Ost, TInputStream& Ist, const AVPacket* Packet);
    void DrainEncoders(int IstIndex);

    // Muxing (PacketMuxing.cpp): bitstream filters and interleaved writing.
    void mux_packet(AVFormatContext* Container, AVPacket* Packet, AVCodecContext* Enc, TOutputStream& Ost);

    // The output paths: audio (AudioOutputPath.cpp), video (VideoOutput.cpp), subtitles
    // (OutputPaths.cpp).
    void do_audio_out(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame);
    void do_video_out(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame);
    void do_subtitle_out(TOutputStream& Ost, TInputStream& Ist, AVSubtitle* Subtitle, std::int64_t Pts);
    // Audio (AudioOutputPath.cpp): the resampler for the block's format, the rest of the FIFO at
    // the end (padded unless the encoder takes a short last frame), one encoder frame.
    void PrepareResampler(TOutputStream& Ost, const AVFrame* Frame);
    void FlushAudio(TOutputStream& Ost);
    void EncodeAudioFrame(TOutputStream& Ost, AVFrame* Frame);
    // Video (VideoOutput.cpp, VideoFilterGraph.cpp, FrameHooks.cpp, PreviewHandOff.cpp).
    void PreprocessVideoFrame(TInputStream& Ist, AVFrame* Frame);
    void RunCustomHook(AVFrame* Frame, std::int64_t Pts);
    void ConfigureFilterGraph(TOutputStream& Ost, TInputStream& Ist);
    void FlushVideoFilters(TOutputStream& Ost, TInputStream& Ist);
    int VideoFrameCount(TOutputStream& Ost, std::int64_t SyncPts);
    // Film with soft pulldown at the rate it is shown at (Pulldown.cpp): the decoded picture's
    // fields as its display flags show them, paired into pictures (or the picture each pair
    // starts with), placed by the clock at the start and wherever the source jumps.
    void emit_pulldown_frame(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame, std::int64_t SyncPts);
    // Encodes one picture of the pulldown at the next output position.
    void EncodePulldownPicture(TOutputStream& Ost, AVFrame* Picture, bool Interlaced, bool TopFirst);
    // The picture with the crop bands cut off (the frame itself without bands), following a
    // change of the input's size; nullptr on a crop failure that does not end the run.
    AVFrame* CropVideoPicture(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame);
    // Scales to the encoder's size and format with Scaler into Target (nullptr: the stream's
    // own picture).
    AVFrame* ScaleVideoPicture(TOutputStream& Ost, TSwsPtr& Scaler, const AVFrame* Picture, AVFrame* Target);
    // Both: the picture the encoder takes.
    AVFrame* PrepareVideoPicture(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame);
    // A picture that arrived cropped from the reading side, scaled unless it was scaled there.
    AVFrame* ScaleIfNeeded(TOutputStream& Ost, AVFrame* Frame);
    void emit_video_frame(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame, std::int64_t SyncPts);
    // Sends one frame (nullptr drains) and writes what the encoder returns; the bytes written.
    int EncodeAndWrite(TOutputStream& Ost, AVFrame* Frame);
    void PreviewHandOff(AVFrame* Frame, std::int64_t Pts);
    void WriteVideoStatistics(TOutputStream& Ost, int FrameBytes);

    // Progress (ProgressReport.cpp): the status line and statistics at the loop's points; Last
    // for the final one.
    void ReportProgress(bool Last, int FileIndex);

    // Pause: PauseRequested written by the window thread (Pause, Resume), waited on by the
    // worker at its safe points; both under PauseMutex.
    mutable std::mutex PauseMutex;
    std::condition_variable PauseChanged;
    bool PauseRequested = false;
    bool Held = false; // the worker waits at the gate
    std::mutex StartMutex;  // StartConvert's and Terminate's choice between run and end
    std::mutex WorkerMutex; // guards WorkerThread (start and join)
    // Set while the two-stage loop runs; used by the reading stage only.
    TLoopWorkQueue* LoopQueue = nullptr;
    unsigned EarlyScaleTurn = 0; // LoopScaling 2: whose turn it is

    void ApplyTargetOption(const std::string& Name, const std::string& Value);
    int DetectNorm(const std::string& Norm, const std::string& FallbackNorm);
};

} // namespace vek
