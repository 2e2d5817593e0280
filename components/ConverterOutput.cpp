// SetOutputFile: the codec and preset defaults, the target, the record's fields in their
// fixed order, the output itself and the streams that "new…" lines add.
#include <cmath>
#include <ctime>
#include <exception>
#include <initializer_list>
#include <stdexcept>

#include "components/ConverterComponent.h"
#include "components/OptionText.h"
#include "platform/LocalTime.h"

namespace vek {

namespace {

// Out-of-range values fall back to "auto", as 0 does.
const char* NormText(int norm)
{
    switch (norm) {
    case 1: return "pal";
    case 2: return "ntsc";
    default: return "auto";
    }
}

// Record values that apply only when positive, each group in table order.
struct TPositiveOption {
    const char* Name;
    int Value;
};

// Through the option table (which knows the old names' units) or, generic, straight to the
// library's option contexts.
void SetPositiveOptions(TFFmpeg& e, std::initializer_list<TPositiveOption> options, bool generic = false)
{
    // Values of 0 or less, which covers the -1 defaults, are skipped; the rest go as decimal text,
    // so PacketSize 2048 becomes "2048".
    for (const TPositiveOption& option : options) {
        if (option.Value > 0) {
            if (generic) {
                e.SetGenericOption(option.Name, std::to_string(option.Value));
            } else {
                e.SetOption(option.Name, std::to_string(option.Value));
            }
        }
    }
}

// Set points to a member of TCustomFFmpeg, so calling it through a TFFmpeg needs TFFmpeg to derive
// from it.
struct TPositiveSetter {
    int Value;
    void (TCustomFFmpeg::*Set)(int);
};

// The setters run in list order, and only for positive values, so an unset field leaves the
// engine's setting alone.
void CallPositiveSetters(TFFmpeg& e, std::initializer_list<TPositiveSetter> setters)
{
    for (const TPositiveSetter& setter : setters) {
        if (setter.Value > 0) {
            (e.*setter.Set)(setter.Value);
        }
    }
}

} // namespace

std::int64_t StreamTimeStampSeconds(double TimeStamp)
{
    // 0 means the current time. UnixEpochDateTime and the local offset are both subtracted in
    // days, and the result is scaled to seconds and rounded. For example, stamp −
    // UnixEpochDateTime = 1.5 with an offset of 3600 s gives (1.5 − 0.041667) × 86400 = 126000.
    const double stamp = TimeStamp == 0 ? Now() : TimeStamp;
    // The offset is taken at the current moment, not at the stamp's own date.
    const double biasDays = static_cast<double>(LocalTimeOffsetSeconds(std::time(nullptr))) / 86400.0;
    return static_cast<std::int64_t>(std::llround((stamp - UnixEpochDateTime - biasDays) * 86400.0));
}

bool TCustomConverterComponent::SetOutputFile(int TaskIndex, const std::string& FileName,
                                              const TOutputOptions* Options)
{
    Guard("SetOutputFile");
    TFFmpeg& e = Task(TaskIndex);
    // When the task already holds MAX_FILES outputs, the call fails before anything is changed.
    if (e.OutputCount >= MAX_FILES) {
        lastErrMsg_ = "max output files " + std::to_string(MAX_FILES) + " reached";
        return false;
    }
    // The index the new output will take; its record is kept in OutputOptions at this index.
    const size_t slot = static_cast<size_t>(e.OutputCount);
    try {
        bool join = false;
        std::vector<TOptionLine> lines;
        std::unique_ptr<TStreamDefaults> defaults;
        if (Options) {
            // The stored record is a copy, and an empty FileName in it takes the FileName
            // argument.
            auto copy = std::make_unique<TOutputOptions>(*Options);
            if (copy->FileName.empty()) {
                copy->FileName = FileName;
            }
            e.OutputOptions[slot] = std::move(copy);
            lines = ParseOptionText(Options->ExtOptions);
            // The eight codec, preset, size and filter fields are handed over by option name
            // together with the parsed lines; later steps ask the defaults object by name instead
            // of reading these fields.
            defaults = std::make_unique<TStreamDefaults>(
                std::vector<std::pair<std::string, std::string>>{
                    {"acodec", Options->AudioCodec}, {"vcodec", Options->VideoCodec},
                    {"scodec", Options->SubtitleCodec}, {"apre", Options->AudioPreset},
                    {"vpre", Options->VideoPreset}, {"spre", Options->SubtitlePreset},
                    {"s", Options->FrameSize}, {"vf", Options->VideoFilters}},
                lines);
            // Only 1 to 3 choose a target. For example, Target 3, Norm 0 and DefaultNorm 1 call
            // SetTarget("dvd", "auto", "pal"); any DefaultNorm other than 1 gives "ntsc".
            if (Options->Target >= 1 && Options->Target <= 3) {
                static const char* const kTargets[] = {"vcd", "svcd", "dvd"};
                e.SetTarget(kTargets[Options->Target - 1], NormText(Options->Norm),
                            Options->DefaultNorm == 1 ? "pal" : "ntsc");
            }
            e.SetAudioCodec(defaults->Default("acodec"));
            e.SetVideoCodec(defaults->Default("vcodec"));
            e.SetSubtitleCodec(defaults->Default("scodec"));
            e.LoadPreset("apre", defaults->Default("apre"));
            e.LoadPreset("vpre", defaults->Default("vpre"));
            e.LoadPreset("spre", defaults->Default("spre"));
            // The ExtOptions lines are applied before the record's fields, and the frame size and
            // filters after both.
            ApplyOptionText(e, lines, false);
            ApplyOutputRecord(e, *Options);
            // An empty "s" leaves the frame size unset, while SetVideoFilters is called even with
            // an empty value.
            if (!defaults->Default("s").empty()) {
                e.SetFrameSize(defaults->Default("s"));
            }
            e.SetVideoFilters(defaults->Default("vf"));
            if (Options->CustomHook) {
                // The hook holds raw pointers to this component and the engine, so it is valid
                // only while both exist.
                TFFmpeg* engine = &e;
                e.OnCustomHook = [this, engine](TObject*, TBitmap* bitmap, int frameNumber, std::int64_t pts,
                                                bool& update, bool& stopHook) {
                    DoCustomHook(engine, bitmap, frameNumber, pts, update, stopHook);
                };
            }
            join = Options->Join;
        } else if (e.OutputOptions[slot]) {
            InitOutputOptions(*e.OutputOptions[slot]);
        }
        // A negative result means failure; the engine's message is copied and the stored record is
        // reset.
        if (e.OpenOutputFile(FileName, join) < 0) {
            lastErrMsg_ = e.LastError;
            if (e.OutputOptions[slot]) {
                InitOutputOptions(*e.OutputOptions[slot]);
            }
            return false;
        }
        // The "new…" lines are applied only once the output is open, using the same defaults
        // object.
        if (Options) {
            ApplyNewStreamLines(e, lines, *defaults);
        }
        return true;
    } catch (const std::exception& error) {
        lastErrMsg_ = error.what();
    } catch (...) {
        lastErrMsg_ = "Unknown error";
    }
    return false;
}

// Sets the engine from every field of the record in a fixed order. Fields at their "not set" value
// are mostly skipped, but some setters get the value as it is.
void TCustomConverterComponent::ApplyOutputRecord(TFFmpeg& e, const TOutputOptions& o)
{
    if (!o.FileFormat.empty()) {
        e.SetInputFormat(o.FileFormat);
    }
    // These two go straight to the library's option contexts, not through the option table.
    SetPositiveOptions(e, {{"packetsize", o.PacketSize}, {"muxrate", o.MuxRate}}, true);
    e.SetMuxMaxDelay(o.MuxDelay);
    e.SetMuxPreload(o.MuxPreload);
    if (o.DisableAudio) {
        e.SetOption("an", "1");
    }
    e.SetVolume(o.AudioVolume);
    CallPositiveSetters(e, {{o.AudioChannels, &TCustomFFmpeg::SetAudioChannels},
                            {o.AudioSampleRate, &TCustomFFmpeg::SetAudioRate}});
    // The bit rates go through the option table, which knows the old names' units.
    SetPositiveOptions(e, {{"ab", o.AudioBitrate}, {"abt", o.AudioBitrateTolerance}});
    // The languages are set even when empty.
    e.SetOption("alang", o.AudioLanguage);
    e.SetAudioSync(o.AudioSync);
    if (!o.AudioTag.empty()) {
        e.SetAudioTag(o.AudioTag);
    }
    if (o.DisableVideo) {
        e.SetOption("vn", "1");
    }
    if (!o.FrameRate.empty()) {
        e.SetFrameRate(o.FrameRate);
    }
    if (!o.AspectRatio.empty()) {
        e.SetAspect(o.AspectRatio);
    }
    CallPositiveSetters(e, {{o.CropTop, &TCustomFFmpeg::SetCropTop},
                            {o.CropBottom, &TCustomFFmpeg::SetCropBottom},
                            {o.CropLeft, &TCustomFFmpeg::SetCropLeft},
                            {o.CropRight, &TCustomFFmpeg::SetCropRight}});
    SetPositiveOptions(e, {{"g", o.GopSize},
                           {"vb", o.VideoBitrate},
                           {"maxrate", o.MaxRate},
                           {"minrate", o.MinRate},
                           {"bt", o.VideoBitrateTolerance},
                           {"bufsize", o.BufferSize}});
    e.SetVideoSync(o.VideoSync);
    if (!o.VideoTag.empty()) {
        e.SetVideoTag(o.VideoTag);
    }
    e.SetOption("vlang", o.VideoLanguage);
    if (o.DisableSubtitle) {
        e.SetOption("sn", "1");
    }
    e.SetOption("slang", o.SubtitleLanguage);
    if (o.BurnSubtitle) {
        e.SetOption("sburn", "1");
    }
    // Always set, as "0" or "1", unlike the other flags, which are sent only when true.
    e.SetOption("isync", o.InputSync ? "1" : "0");
    if (o.CopyTS) {
        e.SetOption("copyts", "1");
    }
    e.SetStartTime(o.StartTime);
    e.SetRecordingTime(o.RecordingTime);
    const TStreamInfo& m = o.Metadata;
    // Negative values and NaN fail both tests, so they leave RecordingTimestamp unchanged.
    if (m.TimeStamp == 0 || m.TimeStamp > 0) {
        e.RecordingTimestamp = StreamTimeStampSeconds(m.TimeStamp);
    }
    // Year and track are added only when positive, as decimal text.
    if (m.Year > 0) {
        e.AddMetadata("year", std::to_string(m.Year));
    }
    if (m.Track > 0) {
        e.AddMetadata("track", std::to_string(m.Track));
    }
    // The text metadata is added in this order, each entry only when it is not empty.
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &m.Title},     {"author", &m.Author}, {"copyright", &m.Copyright},
        {"comment", &m.Comment}, {"album", &m.Album},   {"genre", &m.Genre}};
    for (const auto& [key, value] : texts) {
        if (!value->empty()) {
            e.AddMetadata(key, *value);
        }
    }
}

} // namespace vek
