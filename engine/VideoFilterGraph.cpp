/*
 * Builds the filter graph for one video output. Frames enter a buffer source whose timestamps are
 * in µs, matching what do_video_out feeds it. The chain then runs through either detelecining
 * (fieldmatch then decimate) or yadif, a crop by the engine's crop bands, and a scale to the
 * encoder's size when the cropped size differs. It ends in either the user's filter text or a
 * direct link to a buffersink that accepts only the encoder's pixel format. After configuration,
 * the encoder's size is read back from the sink and the plain crop and scale flags are cleared,
 * because the graph does both.
 */
#include <sstream>

#include "engine/CustomFFmpeg.h"
#include "media/FFUtils.h"
#include "media/FilterLibrary.h"

namespace vek {

namespace {

// Deleter for the open input and output lists that are handed to the graph parser.
struct TInOutFree {
    void operator()(AVFilterInOut* items) const { ff::avfilter_inout_free(&items); }
};
using TInOutPtr = std::unique_ptr<AVFilterInOut, TInOutFree>;

// Crop arguments of the old positional order "x:y:w:h" become named ones; the current
// positional order is w:h:x:y.
std::string RewriteOldCrop(const std::string& Text)
{
    // Splits the text at each ',' or ';' and copies the separators back unchanged.
    // "crop=10:20:640:480,scale=320:240" becomes "crop=x=10:y=20:w=640:h=480,scale=320:240"; crops
    // with any other number of parts, or with named options, stay as they are.
    std::string result;
    std::size_t start = 0;
    // Using <= here lets the last piece after the final separator be handled. For empty text this
    // runs once with an empty piece and returns an empty string.
    while (start <= Text.size()) {
        std::size_t end = Text.find_first_of(",;", start);
        if (end == std::string::npos) {
            end = Text.size();
        }
        std::string filter = Text.substr(start, end - start);
        const std::size_t first = filter.find_first_not_of(' ');
        if (first != std::string::npos && filter.compare(first, 5, "crop=") == 0 &&
            filter.find('=', first + 5) == std::string::npos) {
            std::vector<std::string> parts;
            std::stringstream args(filter.substr(first + 5));
            for (std::string part; std::getline(args, part, ':');) {
                parts.push_back(part);
            }
            if (parts.size() == 4) {
                // Any leading spaces before "crop=" are kept in front of the rewritten filter.
                filter = filter.substr(0, first) + "crop=x=" + parts[0] + ":y=" + parts[1] + ":w=" + parts[2] +
                         ":h=" + parts[3];
            }
        }
        result += filter;
        if (end < Text.size()) {
            result += Text[end];
        }
        start = end + 1;
    }
    return result;
}

// Creates a named filter instance inside the graph, which owns it and frees it with itself. It
// throws when the filter is unknown or rejects its arguments, and empty arguments are passed as
// null.
AVFilterContext* AddFilter(AVFilterGraph* graph, const char* filter, const char* name, const std::string& args)
{
    AVFilterContext* context = nullptr;
    const AVFilter* definition = ff::avfilter_get_by_name(filter);
    if (!definition) {
        throw FFmpegException(std::string("Error opening filters: no filter ") + filter);
    }
    const int result =
        ff::avfilter_graph_create_filter(&context, definition, name, args.empty() ? nullptr : args.c_str(), nullptr, graph);
    if (result < 0) {
        throw FFmpegException(ErrorText(std::string("Error opening filters: ") + filter, result));
    }
    return context;
}

// Links output pad 0 of one filter to input pad 0 of the next; every filter chained here uses a
// single pad.
void Link(AVFilterContext* from, AVFilterContext* to)
{
    if (ff::avfilter_link(from, 0, to, 0) < 0) {
        throw FFmpegException("Error opening filters!");
    }
}

} // namespace

void TCustomFFmpeg::ConfigureFilterGraph(TOutputStream& Ost, TInputStream& Ist)
{
    std::string missing;
    // On failure, LoadFilterLibrary fills in the name of what could not be loaded, and that name
    // is reported.
    if (!LoadFilterLibrary(missing)) {
        throw FFmpegException("Error opening filters: " + missing);
    }
    AVCodecContext* enc = Ost.Enc;
    const AVCodecParameters* in = Ist.St->codecpar;
    // The graph is owned by the output stream right away, so a throw later in set-up still frees
    // it.
    Ost.Graph.reset(ff::avfilter_graph_alloc());
    AVFilterGraph* graph = Ost.Graph.get();
    if (!graph) {
        throw FFmpegException("Error opening filters!");
    }
    // The graph's threads follow the task's thread count like its codecs do (set before the
    // first filter: the graph starts its threads then).
    graph->nb_threads = ThreadCount;
    // An unknown aspect ratio (numerator 0) is passed to the buffer source as square pixels.
    const AVRational sar = in->sample_aspect_ratio.num ? in->sample_aspect_ratio : AVRational{1, 1};
    std::string source = FormatText("video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d", in->width,
                                    in->height, in->format, sar.num, sar.den);
    if (Ost.Detelecine) {
        // Decimation times the film's frames from the rate the fields come at.
        source += FormatText(":frame_rate=%d/%d", Ist.ShownRate.num, Ist.ShownRate.den);
    }
    Ost.GraphSource = AddFilter(graph, "buffer", "src", source);
    Ost.GraphSink = AddFilter(graph, "buffersink", "out", "");
    // A one-entry list, so the graph must convert to exactly the encoder's pixel format before the
    // sink.
    const AVPixelFormat formats[] = {enc->pix_fmt};
    if (ff::av_opt_set_bin(Ost.GraphSink, "pix_fmts", reinterpret_cast<const std::uint8_t*>(formats), sizeof formats,
                           AV_OPT_SEARCH_CHILDREN) < 0) {
        throw FFmpegException("Error opening filters!");
    }
    AVFilterContext* last = Ost.GraphSource;
    if (Ost.Detelecine) {
        // Telecined film back to its frames: fields matched into whole frames, then the one
        // frame in five that repeats another dropped. Its frames are progressive again.
        AVFilterContext* match = AddFilter(graph, "fieldmatch", "fieldmatch", "combmatch=full");
        AVFilterContext* decimate = AddFilter(graph, "decimate", "decimate", "");
        Link(last, match);
        Link(match, decimate);
        last = decimate;
    } else if (Deinterlace) {
        AVFilterContext* yadif = AddFilter(graph, "yadif", "deinterlace", "");
        Link(last, yadif);
        last = yadif;
    }
    // The crop uses the engine's crop bands. For a 720x576 input with 8 cropped from both left and
    // right, width is 704, and a scale is added only if the encoder's width is not 704.
    const int width = in->width - CropLeft - CropRight;
    const int height = in->height - CropTop - CropBottom;
    if (Ost.VideoCrop) {
        AVFilterContext* crop =
            AddFilter(graph, "crop", "crop", FormatText("x=%d:y=%d:w=%d:h=%d", CropLeft, CropTop, width, height));
        Link(last, crop);
        last = crop;
    }
    if (width != enc->width || height != enc->height) {
        AVFilterContext* scale = AddFilter(graph, "scale", "scale", FormatText("%d:%d", enc->width, enc->height));
        Link(last, scale);
        last = scale;
    }
    // Sets the scaler flags for the scale filter and for any conversion the graph inserts by
    // itself.
    graph->scale_sws_opts = ff::av_strdup(FormatText("flags=0x%X", SwsFlags).c_str());
    if (!VideoFilters.empty()) {
        TInOutPtr outputs(ff::avfilter_inout_alloc());
        TInOutPtr inputs(ff::avfilter_inout_alloc());
        if (!outputs || !inputs) {
            throw FFmpegException("Error opening filters!");
        }
        // Inside the user's text, "in" names the end of the chain built so far and "out" names the
        // sink.
        outputs->name = ff::av_strdup("in");
        outputs->filter_ctx = last;
        outputs->pad_idx = 0;
        inputs->name = ff::av_strdup("out");
        inputs->filter_ctx = Ost.GraphSink;
        inputs->pad_idx = 0;
        // The parser may consume or replace the lists it is given, so ownership leaves the smart
        // pointers. Whatever is left afterwards is freed below on both success and failure.
        AVFilterInOut* openInputs = inputs.release();
        AVFilterInOut* openOutputs = outputs.release();
        const std::string text = RewriteOldCrop(VideoFilters);
        const int result = ff::avfilter_graph_parse_ptr(graph, text.c_str(), &openInputs, &openOutputs, nullptr);
        ff::avfilter_inout_free(&openInputs);
        ff::avfilter_inout_free(&openOutputs);
        if (result < 0) {
            throw FFmpegException(ErrorText("Error opening filters: " + text, result));
        }
    } else {
        Link(last, Ost.GraphSink);
    }
    // Checks every link and negotiates formats; a filter left unconnected by the user's text fails
    // here.
    const int result = ff::avfilter_graph_config(graph, nullptr);
    if (result < 0) {
        throw FFmpegException(ErrorText("Error opening filters: ", result));
    }
    // The user's filters may change the size, so the encoder takes whatever size the sink
    // produces.
    enc->width = ff::av_buffersink_get_w(Ost.GraphSink);
    enc->height = ff::av_buffersink_get_h(Ost.GraphSink);
    // The graph crops and scales: the plain path does neither.
    Ost.VideoResample = false;
    Ost.VideoCrop = false;
}

} // namespace vek
