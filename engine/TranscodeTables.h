#pragma once
// The working tables of one transcode run: built by the set-up, used by the packet loop and
// the output paths, released at the end of the run.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "media/FFmpegApi.h"

namespace vek {

struct TFrameFree {
    void operator()(AVFrame* frame) const
    {
        if (ff::av_frame_free) {
            ff::av_frame_free(&frame);
        }
    }
};
using TFramePtr = std::unique_ptr<AVFrame, TFrameFree>;

struct TPacketFree {
    void operator()(AVPacket* packet) const
    {
        if (ff::av_packet_free) {
            ff::av_packet_free(&packet);
        }
    }
};
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFree>;

struct TBsfFree {
    void operator()(AVBSFContext* context) const
    {
        if (ff::av_bsf_free) {
            ff::av_bsf_free(&context);
        }
    }
};
using TBsfPtr = std::unique_ptr<AVBSFContext, TBsfFree>;

struct TSwrFree {
    void operator()(SwrContext* context) const
    {
        if (ff::swr_free) {
            ff::swr_free(&context);
        }
    }
};
using TSwrPtr = std::unique_ptr<SwrContext, TSwrFree>;

struct TSwsFree {
    void operator()(SwsContext* context) const
    {
        if (ff::sws_freeContext) {
            ff::sws_freeContext(context);
        }
    }
};
using TSwsPtr = std::unique_ptr<SwsContext, TSwsFree>;

struct TGraphFree {
    void operator()(AVFilterGraph* graph) const
    {
        if (ff::avfilter_graph_free) {
            ff::avfilter_graph_free(&graph);
        }
    }
};
using TGraphPtr = std::unique_ptr<AVFilterGraph, TGraphFree>;

// Film with soft pulldown encoded at the rate it is shown at (4 frames as 5): pictures made of
// the fields its display flags show, in their order (for encoders that code fields), or the
// frame each such picture starts with.
enum class TPulldown { None, Fields, Frames };

struct TInputStream {
    int FileIndex = 0;
    int StreamIndex = 0;
    AVStream* St = nullptr;
    // The engine's own decoder context (made from the stream's parameters at set-up).
    TCodecContextPtr Decoder;
    const AVCodec* DecoderCodec = nullptr;
    bool DecoderOpened = false;
    TFramePtr Decoded; // reused for every frame the decoder returns
    bool Discard = true; // no output stream takes this stream (yet)
    bool DecodingNeeded = false;
    bool FromSeek = false; // its input was sought to the start time: 0 µs is that start
    std::int64_t Start = 0;                 // µs clock at set-up (rate emulation)
    std::int64_t NextPts = AV_NOPTS_VALUE;  // µs
    std::int64_t Pts = 0;                   // µs
    // Pts as it was when the output side's current piece of work was made: what encoding
    // reads, as the reading stage may be ahead.
    std::int64_t OutputPts = 0;
    bool IsStart = true;
    bool MultiPacketWarned = false;
    bool PastRecordingTime = false;
    bool Flushed = false;
    // Two stages: the output stream whose pictures the reading side crops, and scales while
    // the encoding side is behind; -1: none. Its own scaler for that.
    int EarlyScaleOst = -1;
    TSwsPtr EarlyScaler;
    // Video: film with soft pulldown, or film telecined into the fields (found when asked
    // for), and the rate it is shown at.
    bool Film = false;
    bool Telecined = false;
    AVRational ShownRate{0, 1};
};

struct TInputFile {
    int IstIndex = 0;  // first entry in the input stream table
    int NbStreams = 0;
    bool EofReached = false;
};

// A bitstream filter made for one output stream from a pending chain entry.
struct TOutputBitstreamFilter {
    std::string Name;
    TBsfPtr Context;
};

struct TOutputStream {
    int FileIndex = 0;
    int Index = 0; // stream index in the output container
    AVStream* St = nullptr;
    AVCodecContext* Enc = nullptr; // owned by the engine's OutputCodecContexts
    int SourceIndex = -1;          // into the input stream table
    int SyncIndex = -1;
    bool StreamCopy = false;
    bool EncodingNeeded = false;
    bool EncoderOpened = false;
    int FrameNumber = 0;
    std::int64_t SyncOpts = 0; // next expected output timestamp, encoder time base
    // The output position: the next timestamp after what was written, stream time base.
    std::int64_t CurrentPts = 0;
    // Where the written content ends (latest presentation end), stream time base; none yet.
    std::int64_t ContentEnd = AV_NOPTS_VALUE;
    // Video.
    bool VideoResample = false;
    int ResampleWidth = 0;
    int ResampleHeight = 0;
    int ResamplePixFmt = -1;
    int OriginalWidth = 0;
    int OriginalHeight = 0;
    bool VideoCrop = false;
    int Crop[4] = {};       // top, bottom, left, right as given
    int CropActive[4] = {}; // the values in force
    TSwsPtr Scaler;          // cached: remade only when the input changes
    TFramePtr Picture;       // the scaled picture handed to the encoder
    TFramePtr CropView;      // the decoded picture with the crop bands cut off
    // Two stages: its pictures arrive cropped from the reading side, and scaled too when that
    // side had the time.
    bool PreparedEarly = false;
    TPulldown Pulldown = TPulldown::None;
    bool Detelecine = false; // the graph turns telecined film back into its frames
    bool PulldownStarted = false; // placed on the clock (again after a jump of the source)
    std::int64_t PulldownOrigin = 0; // the output position it was placed at, encoder time base
    std::int64_t ShownFields = 0;    // fields shown since then
    TFramePtr HeldField;          // Fields: the picture whose last field waits for its pair
    bool HeldTop = false;         // which field of it that is
    TFramePtr Woven;              // a picture woven from the fields of two
    TGraphPtr Graph;         // the filter graph when filters or deinterlacing are used
    AVFilterContext* GraphSource = nullptr;
    AVFilterContext* GraphSink = nullptr;
    TFramePtr Filtered;
    TPacketPtr Encoded;     // reused for every packet the encoder returns
    int Quality = -1;       // of the last coded frame, lambda units; -1 none
    std::int64_t LastDts = AV_NOPTS_VALUE; // of the last encoded packet, stream time base
    char PictureType = '?';
    // Audio.
    AVAudioFifo* Fifo = nullptr;
    bool AudioResample = false;
    TSwrPtr Resampler;
    int ResamplerInFormat = -1; // the input the resampler was made for
    int ResamplerInRate = 0;
    int ResamplerInChannels = 0;
    TFramePtr Converted;    // resampler output, grown on demand
    TFramePtr EncodeFrame;  // one encoder frame read from the FIFO
    bool SoundBegun = false; // the first block was taken (with silence before it where needed)
    std::int64_t LeadTrim = 0; // samples still to cut from the start (the encoder's delay)
    // Two-pass statistics.
    std::FILE* LogFile = nullptr;
    std::vector<char> StatsIn; // pass-2 input, zero-terminated
    int SavedCodecId = 0;      // join mode: the id to reopen the encoder with
    bool Active = false;
    std::vector<TOutputBitstreamFilter> BitstreamFilters;
};

// An output's chapters kept out of its header, so that they can end where its content ends;
// given back to the container when dropped, which then frees them with itself.
class THeldChapters {
public:
    THeldChapters() = default;
    explicit THeldChapters(AVFormatContext* Owner) : owner_(Owner)
    {
        items_ = Owner->chapters;
        count_ = Owner->nb_chapters;
        Owner->chapters = nullptr;
        Owner->nb_chapters = 0;
    }
    THeldChapters(THeldChapters&& other) noexcept { *this = std::move(other); }
    THeldChapters& operator=(THeldChapters&& other) noexcept
    {
        if (this != &other) {
            GiveBack();
            owner_ = other.owner_;
            items_ = other.items_;
            count_ = other.count_;
            other.owner_ = nullptr;
            other.items_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }
    THeldChapters(const THeldChapters&) = delete;
    THeldChapters& operator=(const THeldChapters&) = delete;
    ~THeldChapters() { GiveBack(); }

    AVFormatContext* Owner() const { return owner_; }
    void GiveBack()
    {
        if (owner_) {
            owner_->chapters = items_;
            owner_->nb_chapters = count_;
        }
        owner_ = nullptr;
        items_ = nullptr;
        count_ = 0;
    }

private:
    AVFormatContext* owner_ = nullptr;
    AVChapter** items_ = nullptr;
    unsigned count_ = 0;
};

struct TTranscodeTables {
    std::vector<TInputFile> InputFiles;
    std::vector<TInputStream> InputStreams;
    std::vector<TOutputStream> OutputStreams;
    int SegmentSize = 0; // streams of the first output (join mode)
    int BurnSourceIndex = -1; // the input subtitle stream drawn into the video; -1: none
    // While subtitles are drawn: decoded pictures wait until the input has been read far
    // enough past them that their subpictures (muxed after the picture's data) are in.
    struct THeldPicture {
        TFramePtr Frame;
        int IstIndex = 0;
        std::int64_t Pts = 0; // the stream's clock for this picture, µs
    };
    std::deque<THeldPicture> HeldPictures;
    std::vector<TFramePtr> SparePictures; // frames of released pictures, reused
    std::int64_t BurnReadClock = INT64_MIN; // the latest time stamp read from the input, µs
    std::int64_t StartClock = 0;
    std::int64_t LastReportClock = 0;
    std::string ProgressLine; // the report line, reused
    double ReportedTime = 0;  // the output time of the last report, s: reports never go back
    std::string ReadError;    // the first input that failed to read: the run's error at its end
    std::vector<THeldChapters> HeldChapters; // one per output that writes its chapters last
};

} // namespace vek
