/*
 * Maps option names to actions through one table of name and function pairs, scanned in order by
 * SetOption, IsKnownOption and OptionTableNames. Table actions mostly parse the value with the
 * OptionValues helpers and store it, or forward to the TCustomFFmpeg setters; a few only log, or
 * throw for retired options. Names outside the table go in turn to the muxer option, the generic
 * codec options, the libx264 translation and finally the pending private options.
 */
#include <ctime>
#include <iterator>

#include "engine/CodecOptionTranslation.h"
#include "engine/CustomFFmpeg.h"
#include "engine/OptionValues.h"
#include "media/FFLogger.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

namespace vek {

namespace {

using TOptionAction = void (*)(TCustomFFmpeg& engine, const std::string& name, const std::string& value);

// One table row: the exact option name, and the function run with the engine, that name and the
// raw value text.
struct TOptionEntry {
    const char* Name;
    TOptionAction Action;
};

// For options that need no action here; the call is only logged at info level.
void DoNothing(TCustomFFmpeg& engine, const std::string& name, const std::string&)
{
    FFLogger().Log(&engine, llInfo, "Do nothing: option - " + name);
}

// Options that are listed but not handled throw, so they stop the parse instead of falling through
// to the generic options.
void NotSupported(TCustomFFmpeg&, const std::string& name, const std::string&)
{
    throw FFmpegException("TODO: option - " + name);
}

// The pad options are refused outright and point to the pad filter.
void UsePadFilter(TCustomFFmpeg&, const std::string&, const std::string&)
{
    throw FFmpegException("Please use vfilters=pad");
}

// "%svstats_%s.log": the program folder and the local time as hhnnss.
std::string StatisticsFileName()
{
    // The local time of the call gives the name: at 14:05:09 it ends in vstats_140509.log.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H%M%S", &local);
    // ProgramFolder is placed directly before vstats_, with no separator added here.
    return FormatText("%svstats_%s.log", ProgramFolder().c_str(), clock);
}

// Seconds, rounded to the nearest (halves away from zero).
std::int64_t RoundToSeconds(std::int64_t micros)
{
    // Division and % truncate toward zero, so the remainder takes the sign of micros and both
    // directions round alike: 2,500,000 gives 3, 1,499,999 gives 1, -1,500,000 gives -2.
    const std::int64_t seconds = micros / 1000000;
    const std::int64_t rest = micros % 1000000;
    return rest >= 500000 ? seconds + 1 : rest <= -500000 ? seconds - 1 : seconds;
}

// The option table in dispatch order. The first entry whose name equals the option name
// (exactly, case-sensitively) acts; names that match none go to the generic options.
// clang-format off
const TOptionEntry kOptionTable[] = {
    {"L", DoNothing}, {"h", DoNothing}, {"version", DoNothing}, {"formats", DoNothing},
    {"codecs", DoNothing}, {"bsfs", DoNothing}, {"protocols", DoNothing}, {"filters", DoNothing},
    {"loglevel", [](TCustomFFmpeg&, const std::string&, const std::string& v) { FFLogger().SetLogLevelText(v); }},
    {"f", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetInputFormat(v); }},
    {"i", DoNothing}, {"y", DoNothing},
    {"map", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.StreamMaps.push_back(ParseStreamMap(v)); }},
    {"map_meta_data", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // Like map, each use appends one parsed entry, so entries keep the order given.
        e.MetadataMaps.push_back(ParseMetadataMap(v)); }},
    {"t", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) {
        // t and ss go through OptionTime with false as its third argument, while timestamp passes
        // true.
        e.RecordingTime = OptionTime(n, v, false);
        e.TotalDuration = e.RecordingTime; }},
    {"fs", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.LimitFileSize = OptionInt64(v); }},
    {"ss", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.StartTime = OptionTime(n, v, false); }},
    {"itsoffset", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) {
        // Kept in a pending field rather than set on any input opened so far.
        e.InputTsOffsetPending = OptionTime(n, v, false); }},
    {"itsscale", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        const TTimestampScale scale = ParseTimestampScale(v, MAX_STREAMS);
        // The row of the input opened next; there is none beyond the last input slot.
        if (e.InputCount >= MAX_FILES) {
            throw FFmpegException(FormatText("max input files %d reached", MAX_FILES));
        }
        e.InputTsScale[static_cast<size_t>(e.InputCount)][static_cast<size_t>(scale.StreamIndex)] = scale.Scale; }},
    {"timestamp", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) {
        // Stored in whole seconds, not microseconds: 12,600,000 µs becomes 13.
        e.RecordingTimestamp = RoundToSeconds(OptionTime(n, v, true)); }},
    {"metadata", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        const auto pair = ParseMetadata(v);
        // Each use appends through AddMetadata, so a repeated key is added again rather than
        // replacing the earlier value.
        e.AddMetadata(pair.first, pair.second); }},
    {"dframes", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // The data-stream frame cap sits in the same per-type array as vframes and aframes.
        e.MaxFrames[AVMEDIA_TYPE_DATA] = OptionInt(v); }},
    {"benchmark", DoNothing},
    {"timelimit", [](TCustomFFmpeg& e, const std::string&, const std::string&) {
        // Accepted, but only warned about; no limit is set.
        FFLogger().Log(&e, llWarning, "Warning: -timelimit not implemented on Windows"); }},
    {"dump", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.PacketDump = OptionBool(v); }},
    {"hex", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.HexDump = OptionBool(v); }},
    {"re", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.RateEmulation = OptionBool(v); }},
    {"loop_input", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.LoopInput = OptionBool(v); }},
    {"loop_output", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.LoopOutput = OptionInt(v); }},
    {"v", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetVerbose(OptionInt(v)); }},
    {"target", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        std::string target = TrimControls(v);
        std::string norm = "auto";
        // The prefixes are tried in this order, and the first match stops the search.
        for (const char* prefix : {"pal-", "ntsc-", "film-"}) {
            const std::string p(prefix);
            // A leading pal-, ntsc- or film- is split off as the norm: pal-dvd gives norm pal and
            // target dvd, while a bare dvd keeps norm auto.
            if (target.compare(0, p.size(), p) == 0) {
                norm = p.substr(0, p.size() - 1);
                // The target passed on has the prefix removed; SetTarget also receives ntsc as its
                // third argument.
                target = target.substr(p.size());
                break;
            }
        }
        e.SetTarget(target, norm, "ntsc"); }},
    {"threads", NotSupported},
    {"vsync", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoSyncMethod = OptionInt(v); }},
    {"async", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.AudioSyncMethod = OptionInt(v); }},
    {"adrift_threshold", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // Float options are read as double and narrowed to float.
        e.AudioDriftThreshold = static_cast<float>(OptionFloat(v)); }},
    {"vglobal", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoGlobalHeader = OptionInt(v); }},
    {"copyts", [](TCustomFFmpeg& e, const std::string&, const std::string&) { e.CopyTs = true; }},
    {"shortest", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.Shortest = OptionBool(v); }},
    {"dts_delta_threshold", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        e.DtsDeltaThreshold = static_cast<float>(OptionFloat(v)); }},
    {"programid", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.ProgramId = OptionInt(v); }},
    {"xerror", [](TCustomFFmpeg& e, const std::string&, const std::string&) { e.ExitOnError = true; }},
    {"copyinkf", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        e.CopyInitialNonKeyframes = OptionInt(v); }},
    {"b", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetBitrateOption(n, v); }},
    {"vb", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetBitrateOption(n, v); }},
    {"vframes", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // vframes and aframes set MaxFrames for their own type only; other types keep their caps.
        e.MaxFrames[AVMEDIA_TYPE_VIDEO] = OptionInt(v); }},
    {"r", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetFrameRate(v); }},
    {"s", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetFrameSize(v); }},
    {"aspect", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetAspect(v); }},
    {"pix_fmt", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetPixelFormat(v); }},
    {"croptop", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetCrop(n, OptionInt(v)); }},
    {"cropbottom", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetCrop(n, OptionInt(v)); }},
    {"cropleft", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetCrop(n, OptionInt(v)); }},
    {"cropright", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetCrop(n, OptionInt(v)); }},
    {"padtop", UsePadFilter}, {"padbottom", UsePadFilter}, {"padleft", UsePadFilter},
    {"padright", UsePadFilter}, {"padcolor", UsePadFilter},
    {"intra", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.IntraOnly = OptionBool(v); }},
    {"vn", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoDisable = OptionBool(v); }},
    {"vdt", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoDiscard = OptionInt(v); }},
    {"qscale", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        const double q = OptionFloat(v);
        // The accepted range is (0, 255]: 0 and negatives throw, while 255 is allowed.
        if (q <= 0 || q > 255) {
            throw FFmpegException("qscale must be > 0.0 and <= 255");
        }
        e.VideoQScale = static_cast<float>(q); }},
    {"rc_override", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.RcOverride = v; }},
    {"vcodec", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetVideoCodec(v); }},
    {"me_threshold", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.MeThreshold = OptionInt(v); }},
    {"sameq", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SameQuality = OptionBool(v); }},
    {"pass", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        const int pass = OptionInt(v);
        // Any pass other than 1 or 2 throws and leaves Pass unchanged.
        if (pass != 1 && pass != 2) {
            throw FFmpegException("pass number can be only 1 or 2");
        }
        e.Pass = pass; }},
    {"passlogfile", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.PassLogFile = v; }},
    {"deinterlace", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.Deinterlace = OptionBool(v); }},
    {"psnr", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.Psnr = OptionBool(v); }},
    {"vstats", [](TCustomFFmpeg& e, const std::string&, const std::string&) { e.VstatsFileName = StatisticsFileName(); }},
    {"vstats_file", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VstatsFileName = v; }},
    {"vhook", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.AddVideoHook(v); }},
    {"vfilters", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetVideoFilters(v); }},
    {"vf", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetVideoFilters(v); }},
    {"intra_matrix", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetMatrix(true, v); }},
    {"inter_matrix", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetMatrix(false, v); }},
    {"top", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.TopFieldFirst = OptionInt(v); }},
    {"dc", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.IntraDcPrecision = OptionInt(v); }},
    {"vtag", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetVideoTag(v); }},
    {"newvideo", [](TCustomFFmpeg& e, const std::string&, const std::string&) {
        // newvideo, newaudio and newsubtitle ignore the value and add a stream of their type
        // through AddStreamToLastOutput.
        e.AddStreamToLastOutput(AVMEDIA_TYPE_VIDEO); }},
    {"vlang", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoLanguage = v; }},
    {"qphist", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.QpHistogram = OptionBool(v); }},
    {"force_fps", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.ForceFps = OptionBool(v); }},
    {"streamid", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) {
        // Malformed text is left to ParseStreamId; only the index range is checked here.
        const auto [index, id] = ParseStreamId(n, v);
        // Only the table's slots can be given an id.
        if (index < 0 || index >= MAX_STREAMS) {
            throw FFmpegException(FormatText("stream index over MAX_STREAMS(%d)", MAX_STREAMS));
        }
        e.StreamIdMap[static_cast<size_t>(index)] = id; }},
    {"ab", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.SetBitrateOption(n, v); }},
    {"aframes", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // Sets only the audio cap, as vframes and dframes do for their types.
        e.MaxFrames[AVMEDIA_TYPE_AUDIO] = OptionInt(v); }},
    {"aq", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        e.AudioQScale = static_cast<float>(OptionFloat(v)); }},
    {"ar", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetAudioRate(OptionInt(v)); }},
    {"ac", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetAudioChannels(OptionInt(v)); }},
    {"an", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.AudioDisable = OptionBool(v); }},
    {"acodec", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetAudioCodec(v); }},
    {"atag", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetAudioTag(v); }},
    {"vol", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.AudioVolume = OptionInt(v); }},
    {"newaudio", [](TCustomFFmpeg& e, const std::string&, const std::string&) {
        e.AddStreamToLastOutput(AVMEDIA_TYPE_AUDIO); }},
    {"alang", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.AudioLanguage = v; }},
    {"sample_fmt", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetSampleFormat(v); }},
    {"sn", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SubtitleDisable = OptionBool(v); }},
    {"scodec", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetSubtitleCodec(v); }},
    {"newsubtitle", [](TCustomFFmpeg& e, const std::string&, const std::string&) {
        e.AddStreamToLastOutput(AVMEDIA_TYPE_SUBTITLE); }},
    {"slang", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SubtitleLanguage = v; }},
    {"sburn", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.BurnSubtitles = OptionBool(v); }},
    {"detelecine", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.SetDetelecine(v); }},
    {"stag", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // stag goes straight to SetCodecTag, as there is no subtitle wrapper like SetVideoTag.
        e.SetCodecTag(AVMEDIA_TYPE_SUBTITLE, v); }},
    {"vc", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoChannel = OptionInt(v); }},
    {"tvstd", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.VideoStandard = v; }},
    {"isync", [](TCustomFFmpeg& e, const std::string&, const std::string& v) { e.InputSync = OptionBool(v); }},
    {"muxdelay", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        // muxdelay and muxpreload store the value as given, unlike SetMuxMaxDelay and
        // SetMuxPreload, which drop zero or less.
        e.MuxMaxDelay = static_cast<float>(OptionFloat(v)); }},
    {"muxpreload", [](TCustomFFmpeg& e, const std::string&, const std::string& v) {
        e.MuxPreload = static_cast<float>(OptionFloat(v)); }},
    {"absf", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.AddBitstreamFilter(n, v); }},
    {"vbsf", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.AddBitstreamFilter(n, v); }},
    {"sbsf", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.AddBitstreamFilter(n, v); }},
    {"apre", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.LoadPreset(n, v); }},
    {"vpre", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.LoadPreset(n, v); }},
    {"spre", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.LoadPreset(n, v); }},
    {"fpre", [](TCustomFFmpeg& e, const std::string& n, const std::string& v) { e.LoadPreset(n, v); }},
};
// clang-format on

} // namespace

// Rows are compared in order with ==, so a name must match a row exactly and the first matching
// row wins; its action consumes the option, and nothing below sees it.
void TCustomFFmpeg::SetOption(const std::string& Name, const std::string& Value)
{
    for (const TOptionEntry& entry : kOptionTable) {
        if (Name == entry.Name) {
            entry.Action(*this, Name, Value);
            return;
        }
    }
    // muxrate is the only name outside the table that is handled before the codec options.
    if (IsMuxerOption(Name)) {
        OptionInt(Value); // a number, as it was when the container context took it
        ApplyTargetOption(Name, Value);
        return;
    }
    // Not in the table: a library option, an option of the next output's encoders or muxer,
    // or nothing (an unknown name is dropped silently).
    const bool libx264 = PendingVideoCodecIsLibx264();
    // SetCodecOption is tried first. When it declines, the libx264 translation is called with an
    // empty value and only its Handled flag is read. Only if both decline is the option kept as a
    // private option.
    if (!SetCodecOption(Name, Value, libx264, Name) && !(libx264 && TranslateLibx264Option(Name, "").Handled)) {
        PendPrivateOption(Name, Value, "");
    }
}

bool TCustomFFmpeg::IsMuxerOption(const std::string& Name) { return Name == "muxrate"; }

// Checks the same sources SetOption routes through: the table, then the generic codec names, the
// libx264 translation, the muxer name and the private option names.
bool TCustomFFmpeg::IsKnownOption(const std::string& Name)
{
    for (const TOptionEntry& entry : kOptionTable) {
        if (Name == entry.Name) {
            return true;
        }
    }
    return IsGenericOptionName(Name) || TranslateLibx264Option(Name, "").Handled || IsMuxerOption(Name) ||
           IsPrivateOptionName(Name);
}

std::vector<std::string> TCustomFFmpeg::OptionTableNames()
{
    // Names come back in table order, one per row.
    std::vector<std::string> names;
    for (const TOptionEntry& entry : kOptionTable) {
        names.emplace_back(entry.Name);
    }
    return names;
}

bool TCustomFFmpeg::SetGenericOption(const std::string& Name, const std::string& Value)
{
    // Forwards to the free function with this engine's option contexts; SetBitrateOption reads the
    // same contexts afterwards for its warning.
    return vek::SetGenericOption(OptionContexts, Name, Value);
}

} // namespace vek
