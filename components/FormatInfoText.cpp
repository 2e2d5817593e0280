/*
 * Builds the probe's text description of an opened input from its format context. The lines run in
 * order: a file summary, the container's metadata, each program with its streams, then the streams
 * that belong to no program. StreamLine assembles each stream's line from the codec summary, the
 * aspect ratio, the rates and the times. RateText and SecondsText format the numbers, and the
 * local Format writes printf output into a std::string.
 */
#include "components/FormatInfoText.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>

#include "components/CodecTimeBase.h"
#include "components/ContainerFields.h"
#include "components/MetadataKeyNames.h"
#include "media/FFUtils.h"
#include "media/FFmpegApi.h"
#include "media/UnixTime.h"
#include "platform/LocalTime.h"

namespace vek {

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A copy of the argument list is used to measure, because one vsnprintf uses up a va_list; the +1
// leaves room for the terminator. A negative measure gives an empty string.
std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) {
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
    va_end(args);
    return text;
}

struct TCodecContextFree {
    void operator()(AVCodecContext* c) const noexcept { ff::avcodec_free_context(&c); }
};

// The library's one-line summary of the stream's codec ("Video: mpeg4 ..., 160x120 ...").
std::string CodecSummary(const AVStream* stream)
{
    // A scratch context is filled from the stream's parameters only so that avcodec_string can
    // describe them, and the deleter frees it on each return. If either step fails, the media
    // type's name (or "unknown") is returned instead.
    std::unique_ptr<AVCodecContext, TCodecContextFree> codec(ff::avcodec_alloc_context3(nullptr));
    if (!codec || ff::avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        const char* type = ff::av_get_media_type_string(stream->codecpar->codec_type);
        return type ? type : "unknown";
    }
    char buffer[256] = {};
    ff::avcodec_string(buffer, sizeof buffer, codec.get(), 0);
    return buffer;
}

bool IsSet(AVRational r) { return r.num != 0 && r.den != 0; }

std::string ProgramText(const AVProgram* program)
{
    return ProgramProviderName(program->metadata, "N/A") + "@" + ProgramServiceName(program->metadata, "N/A");
}

void AppendStream(std::vector<std::string>& lines, const AVFormatContext* context, unsigned index)
{
    lines.push_back(StreamLine(context, index));
    AppendMetadataBlock(lines, context->streams[index]->metadata, "  ");
}

} // namespace

std::string RateText(double rate, const char* unit)
{
    // The rate is rounded to hundredths to choose the form. 29.97 gives 2997, which is not whole,
    // so the output is ", 29.97 fps". 25 gives 2500, whole but not a multiple of 100000, so ", 25
    // tbr". 90000 gives 9000000, so ", 90k tbn".
    const long long hundredths = std::llrint(rate * 100);
    if (hundredths % 100 != 0) {
        return Format(", %3.2f %s", rate, unit);
    }
    if (hundredths % (100 * 1000) != 0) {
        return Format(", %1.0f %s", rate, unit);
    }
    return Format(", %1.0fk %s", rate / 1000, unit);
}

std::string SecondsText(std::int64_t microseconds)
{
    // The sign goes in front: the remainder of a negative time is written as its magnitude.
    const bool negative = microseconds < 0;
    // Negating in unsigned arithmetic handles INT64_MIN too; -1500000 gives "-1.500000" and 25
    // gives "0.000025".
    const std::uint64_t value = static_cast<std::uint64_t>(microseconds);
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - value : value;
    return Format("%s%" PRIu64 ".%.6" PRIu64, negative ? "-" : "", magnitude / 1000000, magnitude % 1000000);
}

void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* metadata, const std::string& indent)
{
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this fetches the first entry
    // and the loop below walks them all in order.
    const AVDictionaryEntry* first = ff::av_dict_get(metadata, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    if (!first) {
        return;
    }
    // A dictionary whose only entry is language prints nothing; otherwise language is still left
    // out of the block, and StreamLine shows a stream's language in parentheses instead.
    if (std::strcmp(first->key, "language") == 0 && !ff::av_dict_get(metadata, "", first, AV_DICT_IGNORE_SUFFIX)) {
        return;
    }
    lines.push_back(indent + "Metadata:");
    for (const AVDictionaryEntry* e = first; e; e = ff::av_dict_get(metadata, "", e, AV_DICT_IGNORE_SUFFIX)) {
        if (std::strcmp(e->key, "language") != 0) {
            lines.push_back(Format("%s  %-16s: %s", indent.c_str(), MetadataDisplayKey(e->key).c_str(), e->value));
        }
    }
}

std::string StreamLine(const AVFormatContext* context, unsigned index)
{
    const AVStream* st = context->streams[index];
    const AVCodecParameters* par = st->codecpar;
    std::string line = Format("Stream #%u", index);
    // Formats flagged AVFMT_SHOW_IDS add the stream's own id in hex, as in "Stream #0[0x1e0]".
    if (context->iformat && (context->iformat->flags & AVFMT_SHOW_IDS)) {
        line += Format("[0x%x]", static_cast<unsigned>(st->id));
    }
    const std::string language = MetadataValue(st->metadata, "language", "");
    if (!language.empty()) {
        line += "(" + language + ")";
    }
    // The time base is reduced for display, so 2/50 shows as 1/25; a 0/0 base keeps g at 1 to
    // avoid dividing by zero.
    int g = std::gcd(st->time_base.num, st->time_base.den);
    if (g == 0) {
        g = 1;
    }
    line += Format(", %d/%d", st->time_base.num / g, st->time_base.den / g);
    line += ": " + CodecSummary(st);

    // Added only when the stream's aspect ratio is set and differs from the codec parameters'. The
    // display ratio is width times SAR.num over height times SAR.den, reduced within 1048576:
    // 720x576 at 16:15 gives 11520/8640, which is 4:3.
    if (st->sample_aspect_ratio.num && av_cmp_q(st->sample_aspect_ratio, par->sample_aspect_ratio) != 0) {
        AVRational display{0, 1};
        ff::av_reduce(&display.num, &display.den, static_cast<std::int64_t>(par->width) * st->sample_aspect_ratio.num,
                      static_cast<std::int64_t>(par->height) * st->sample_aspect_ratio.den, 1024 * 1024);
        line = Format("%s, PAR %d:%d DAR %d:%d", line.c_str(), st->sample_aspect_ratio.num, st->sample_aspect_ratio.den,
                      display.num, display.den);
    }

    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (IsSet(st->avg_frame_rate)) {
            line += RateText(av_q2d(st->avg_frame_rate), "fps");
        }
        if (IsSet(st->r_frame_rate)) {
            line += RateText(av_q2d(st->r_frame_rate), "tbr");
        }
        // tbn and tbc are the inverses of the stream and codec time bases; 1/90000 gives ", 90k
        // tbn".
        if (IsSet(st->time_base)) {
            line += RateText(1 / av_q2d(st->time_base), "tbn");
        }
        if (const AVRational codecBase = CodecTimeBase(st); IsSet(codecBase)) {
            line += RateText(1 / av_q2d(codecBase), "tbc");
        }
    }

    // Times are rescaled to microseconds only when both parts of the time base are positive;
    // otherwise the start is left out and the duration shows N/A.
    const bool timeBaseUsable = st->time_base.num > 0 && st->time_base.den > 0;
    if (st->start_time != AV_NOPTS_VALUE && timeBaseUsable) {
        line += ", StartTime: " + SecondsText(ff::av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q));
    }
    if (st->duration == AV_NOPTS_VALUE || !timeBaseUsable) {
        line += ", Duration: N/A";
    } else {
        line += ", Duration: " + TimeText(ff::av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q));
    }
    return line;
}

std::vector<std::string> FormatInfoLines(const AVFormatContext* context, const std::string& fileName,
                                         std::int64_t fileSize)
{
    std::vector<std::string> lines;
    const AVInputFormat* format = context->iformat;
    lines.push_back("File Name: " + fileName);
    lines.push_back(std::string("Format Name: ") + (format && format->name ? format->name : ""));
    lines.push_back(std::string("Format Long Name: ") + (format && format->long_name ? format->long_name : ""));
    lines.push_back("File Size: " + SizeText(fileSize));

    // The container's duration and start are already in AV_TIME_BASE microseconds; negative values
    // count as unknown.
    if (context->duration == AV_NOPTS_VALUE || context->duration < 0) {
        lines.push_back("Duration: N/A");
    } else {
        lines.push_back("Duration: " + TimeText(context->duration));
    }
    if (context->start_time != AV_NOPTS_VALUE && context->start_time >= 0) {
        lines.push_back("StartTime: " + SecondsText(context->start_time));
    }
    if (context->bit_rate < 1) {
        lines.push_back("Bit Rate: N/A");
    } else {
        // bit_rate is in bits per second and is shown in kb/s, truncated by the integer division.
        lines.push_back(Format("Bit Rate: %" PRId64 " kb/s", context->bit_rate / 1000));
    }
    if (const std::int64_t stamp = ContainerTimeStamp(context->metadata); stamp > 0) {
        lines.push_back("Time Stamp: " + FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixTimeToLocal(stamp)));
    }
    AppendMetadataBlock(lines, context->metadata, "");

    // A stream is listed under every program that names it, and inProgram keeps the last loop from
    // listing it again; out-of-range indexes are ignored.
    std::vector<bool> inProgram(context->nb_streams, false);
    for (unsigned p = 0; p < context->nb_programs; ++p) {
        const AVProgram* program = context->programs[p];
        lines.push_back(Format("Program %d %s", program->id, ProgramText(program).c_str()));
        AppendMetadataBlock(lines, program->metadata, "  ");
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
            const unsigned index = program->stream_index[k];
            if (index < context->nb_streams) {
                inProgram[index] = true;
                AppendStream(lines, context, index);
            }
        }
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (!inProgram[i]) {
            AppendStream(lines, context, i);
        }
    }
    return lines;
}

} // namespace vek
