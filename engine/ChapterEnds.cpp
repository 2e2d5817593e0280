#include <algorithm>
#include <cstring>
#include <string>

#include "engine/CustomFFmpeg.h"

namespace vek {

namespace {

// Containers whose muxers write chapters given only at the trailer, as they do those of the
// header (the QuickTime family without fragments, Matroska).
bool WritesLateChapters(const AVFormatContext* Container, const AVDictionary* FormatOptions)
{
    const char* name = Container->oformat ? Container->oformat->name : "";
    const bool quickTime = std::strcmp(name, "mp4") == 0 || std::strcmp(name, "mov") == 0 || std::strcmp(name, "ipod") == 0;
    const bool matroska = std::strcmp(name, "matroska") == 0 || std::strcmp(name, "webm") == 0;
    if (matroska) {
        return true;
    }
    if (!quickTime) {
        return false;
    }
    // A fragmented movie has its chapters in the first fragment's header or nowhere.
    auto fragmented = [](const std::string& flags) {
        for (const char* word : {"frag", "empty_moov", "isml", "dash", "cmaf"}) {
            if (flags.find(word) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    std::string flags;
    if (Container->priv_data) {
        std::uint8_t* text = nullptr;
        if (ff::av_opt_get(Container->priv_data, "movflags", 0, &text) >= 0 && text) {
            flags = reinterpret_cast<const char*>(text);
        }
        ff::av_free(text);
    }
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = ff::av_dict_get(FormatOptions, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        const std::string key = entry->key;
        if (key == "movflags") {
            flags += std::string("+") + entry->value;
        } else if (key.rfind("frag_", 0) == 0 || key == "min_frag_duration") {
            flags += "+frag";
        }
    }
    return !fragmented(flags);
}

void FreeChapter(AVChapter* Chapter)
{
    ff::av_dict_free(&Chapter->metadata);
    ff::av_free(Chapter);
}

} // namespace

void TCustomFFmpeg::HoldChaptersForTrailer(int OutputIndex, const AVDictionary* FormatOptions)
{
    AVFormatContext* oc = OutputFiles[static_cast<size_t>(OutputIndex)];
    if (oc->nb_chapters == 0 || !WritesLateChapters(oc, FormatOptions)) {
        return;
    }
    Tables.HeldChapters.emplace_back(oc);
}

void TCustomFFmpeg::EndChaptersWithContent()
{
    for (THeldChapters& held : Tables.HeldChapters) {
        AVFormatContext* oc = held.Owner();
        held.GiveBack();
        // The end of what was written, on the chapters' time line (the output's).
        std::int64_t end = AV_NOPTS_VALUE;
        for (const TOutputStream& ost : Tables.OutputStreams) {
            if (ost.ContentEnd == AV_NOPTS_VALUE || OutputFiles[static_cast<size_t>(ost.FileIndex)] != oc) {
                continue;
            }
            const std::int64_t streamEnd = ff::av_rescale_q(ost.ContentEnd, ost.St->time_base, AV_TIME_BASE_Q);
            end = end == AV_NOPTS_VALUE ? streamEnd : std::max(end, streamEnd);
        }
        // Chapters that begin at or after the end go; none runs past it, and the last one, when
        // it was cut by the recording time, ends with the content too.
        unsigned kept = 0;
        for (unsigned c = 0; c < oc->nb_chapters; ++c) {
            AVChapter* chapter = oc->chapters[c];
            const std::int64_t start = ff::av_rescale_q(chapter->start, chapter->time_base, AV_TIME_BASE_Q);
            if (end == AV_NOPTS_VALUE || start >= end) {
                FreeChapter(chapter);
                continue;
            }
            oc->chapters[kept++] = chapter;
        }
        for (unsigned c = 0; c < kept; ++c) {
            AVChapter* chapter = oc->chapters[c];
            const std::int64_t limit = std::max(chapter->start, ff::av_rescale_q(end, AV_TIME_BASE_Q, chapter->time_base));
            const bool cut = RecordingTime != INT64_MAX &&
                             chapter->end == ff::av_rescale_q(RecordingTime, AV_TIME_BASE_Q, chapter->time_base);
            if (chapter->end > limit || (cut && c + 1 == kept)) {
                chapter->end = limit;
            }
        }
        oc->nb_chapters = kept;
        if (kept == 0) {
            ff::av_freep(&oc->chapters);
        }
    }
    Tables.HeldChapters.clear();
}

} // namespace vek
