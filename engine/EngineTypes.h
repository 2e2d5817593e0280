#pragma once
// Limits, records and small owners of the engine state.
#include <memory>
#include <string>
#include <vector>

#include "engine/CodecOptionTranslation.h"
#include "media/FFmpegApi.h"

namespace vek {

constexpr int MAX_FILES = 20;          // inputs and outputs per engine
constexpr int MAX_STREAMS = 20;        // stream slots per file in the per-file tables
constexpr int MAX_STREAM_MAPS = 400;   // reference size of the stream-map table
constexpr int MAX_META_DATA_MAPS = 20;

// Frame-rate table and norm values of the disc targets.
enum TTargetNorm : int { tnPAL = 0, tnNTSC = 1, tnFILM = 2, tnUnknown = 3 };

// A bitstream filter waiting for the stream it will be attached to. The filter context is
// made when the stream exists (it needs the stream's parameters).
struct TBitstreamFilterEntry {
    const AVBitStreamFilter* Filter = nullptr;
    std::string Args; // text after "=" in the option value, when there was one
};
using TBitstreamFilterChain = std::vector<TBitstreamFilterEntry>;

// Private options of an encoder or muxer (named as the current library names them), kept
// until the codec or container is opened; a later Set of the same key replaces the value.
class TPrivateOptions {
public:
    void Set(const std::string& key, const std::string& value);
    // Empty when the key is not there.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;
    const std::vector<TPrivateOption>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    // Adds every option to *dictionary (for avcodec_open2 / avformat_write_header).
    // Returns 0 or the first negative library code.
    int AddTo(AVDictionary** dictionary) const;

private:
    std::vector<TPrivateOption> items_;
};

struct TCodecContextFree {
    void operator()(AVCodecContext* context) const
    {
        if (ff::avcodec_free_context) {
            ff::avcodec_free_context(&context);
        }
    }
};
using TCodecContextPtr = std::unique_ptr<AVCodecContext, TCodecContextFree>;

struct TFilterGraphFree {
    void operator()(AVFilterGraph* graph) const
    {
        if (ff::avfilter_graph_free) {
            ff::avfilter_graph_free(&graph);
        }
    }
};
using TFilterGraphPtr = std::unique_ptr<AVFilterGraph, TFilterGraphFree>;

// The engine's own output sink of the video filter graph: one video input pad, no outputs,
// accepting exactly the output codec's pixel format.
struct TOutputSinkDefinition {
    std::string Name;
    std::string InputPadName;
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
};

} // namespace vek
