/*
 * Parses "set-param" arguments, writes each NAME VALUE pair into the profile's settings section
 * through TProfileParamWriter, then prints the section's keys. List parameters are given as an
 * item of the profile's list and written by index. Zoom takes one of three words. Sizes and rates
 * are passed as typed text that the writer checks itself. A profile without a saved section, or
 * the word "default", gets the format file's defaults first.
 */
#include "cli/ParamCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/ProfileParamWriter.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "platform/Text.h"

namespace vek {

namespace {

constexpr const char* Usage =
    "usage: vekrip set-param CODE NAME VALUE [NAME VALUE]... [--settings FILE]\n"
    "       vekrip set-param CODE default [--settings FILE]\n"
    "names: video-size, video-bitrate, frame-rate, video-encoder, zoom, sample-rate,\n"
    "       audio-bitrate, audio-encoder, channel, volume\n";

// Quotes each item and joins them with commas, so {a, b} gives "a", "b"; an empty list says so
// instead of printing nothing.
std::string ItemList(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + ("\"" + item + "\"");
    }
    return text.empty() ? "(none: the profile has no such list)" : text;
}

// The position of value in a pick list: the exact item, else one equal without regard to case.
int PickIndex(const std::vector<std::string>& items, const std::string& value)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == value) {
            return static_cast<int>(i);
        }
    }
    // The case-free pass runs only after no exact match, so an exact item wins over an earlier one
    // that differs only in case; -1 when neither pass matches.
    for (size_t i = 0; i < items.size(); ++i) {
        if (LowerCase(items[i]) == LowerCase(value)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ZoomPosition(const std::string& value)
{
    const std::string v = LowerCase(value);
    // The positions follow the order full, letter box, pan and scan; the words are compared in
    // lower case, so "LBox" gives 1.
    if (v == "full" || v == "full screen") {
        return 0;
    }
    if (v == "lbox" || v == "letter box" || v == "letterbox") {
        return 1;
    }
    if (v == "pan" || v == "pan and scan") {
        return 2;
    }
    return -1;
}

// Writes one parameter; false with the reason printed.
bool SetOne(TProfileParamWriter& writer, const std::string& name, const std::string& value)
{
    struct TPick {
        const char* Name;
        TProfileParam Param;
        bool (TProfileParamWriter::*Select)(int);
    };
    static const TPick picks[] = {
        {"frame-rate", ppFrameRate, &TProfileParamWriter::SelectFrameRate},
        {"video-encoder", ppVideoEncoder, &TProfileParamWriter::SelectVideoEncoder},
        {"audio-encoder", ppAudioEncoder, &TProfileParamWriter::SelectAudioEncoder},
        {"channel", ppChannel, &TProfileParamWriter::SelectChannel},
        {"volume", ppVolume, &TProfileParamWriter::SelectVolume},
    };
    // Each pick list is read from the writer, the value turned into its index, and the matching
    // Select member called through its pointer.
    for (const TPick& pick : picks) {
        if (name == pick.Name) {
            const std::vector<std::string> items = writer.Items(pick.Param);
            const int index = PickIndex(items, value);
            if (index < 0) {
                std::fprintf(stderr, "%s: \"%s\" is not an item of the list; the items are %s\n", name.c_str(),
                             value.c_str(), ItemList(items).c_str());
                return false;
            }
            (writer.*pick.Select)(index);
            return true;
        }
    }
    if (name == "zoom") {
        const int position = ZoomPosition(value);
        // Zoom is refused when the profile has no video encoder list, as a profile without video
        // has nothing to zoom.
        if (position < 0 || writer.Items(ppVideoEncoder).empty()) {
            std::fprintf(stderr, "zoom: \"%s\" is not one of full, lbox, pan (and the profile must have video)\n",
                         value.c_str());
            return false;
        }
        return writer.SelectZoom(position);
    }
    struct TTyped {
        const char* Name;
        TProfileParam Param;
        TParamWriteResult (TProfileParamWriter::*Set)(const std::string&);
    };
    static const TTyped typed[] = {
        {"video-size", ppVideoSize, &TProfileParamWriter::SetVideoSize},
        {"video-bitrate", ppVideoBitRate, &TProfileParamWriter::SetVideoBitRate},
        {"sample-rate", ppSampleRate, &TProfileParamWriter::SetSampleRate},
        {"audio-bitrate", ppAudioBitRate, &TProfileParamWriter::SetAudioBitRate},
    };
    for (const TTyped& t : typed) {
        if (name == t.Name) {
            // An empty item list means the profile lacks this parameter, so nothing is written.
            if (writer.Items(t.Param).empty()) {
                std::fprintf(stderr, "%s: the profile has no such parameter\n", name.c_str());
                return false;
            }
            const TParamWriteResult result = (writer.*t.Set)(value);
            if (!result.Message.empty()) {
                std::fprintf(stderr, "%s%s%s\n", result.Caption.c_str(), result.Caption.empty() ? "" : " ",
                             result.Message.c_str());
            }
            // A value left unwritten without a message is reported as left and still counts as
            // success; a message without a write counts as failure.
            if (!result.Written && result.Message.empty()) {
                std::fprintf(stderr, "%s: \"%s\" is left as it is\n", name.c_str(), value.c_str());
            }
            return result.Written || result.Message.empty();
        }
    }
    std::fprintf(stderr, "unknown parameter name '%s'\n%s", name.c_str(), Usage);
    return false;
}

} // namespace

int ParamCommand(int argc, char** argv)
{
    const TCommandArgs args = ParseCommandArgs(argc, argv, {"--settings"}, {});
    const std::vector<std::string>& p = args.Positional;
    // Apart from "CODE default", the words after CODE must come in pairs, so the positional count
    // is odd: "12 zoom lbox" has three.
    const bool defaults = p.size() == 2 && p[1] == "default";
    if (!args.Error.empty() || p.size() < 2 || (!defaults && p.size() % 2 != 1)) {
        std::fprintf(stderr, "%s%s%s", args.Error.c_str(), args.Error.empty() ? "" : "\n", Usage);
        return 2;
    }
    std::string error;
    // ParseProfileCode gives a negative code, with the reason in error, for text that names no
    // profile.
    const int code = ParseProfileCode(p[0], error);
    if (code < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const TGlobalObject global = CliGlobal(args.Value("--settings"));
    if (!FormatFileReadable(global)) {
        return 1;
    }
    TIniFile settings(global.SettingsIniPath());
    const TIniFile format(global.FormatIniPath());
    TProfileParamWriter writer(settings, format, code);
    try {
        // A profile set for the first time starts from its defaults, so the keys not named
        // here hold what the profile is meant to use.
        if (defaults || !settings.SectionExists(writer.Section())) {
            writer.WriteDefaults();
        }
        bool ok = true;
        // ok stands on the right of &&, so every pair is still tried and reported after an earlier
        // one failed; the exit status is 1 if any failed.
        for (size_t i = 1; !defaults && i + 1 < p.size(); i += 2) {
            ok = SetOne(writer, p[i], p[i + 1]) && ok;
        }
        if (!ok) {
            return 1; // the errors say it; the keys would bury them
        }
        std::printf("[%s] in %s\n", writer.Section().c_str(), global.SettingsIniPath().c_str());
        // The listing reads back the whole section, so it shows the keys written now beside those
        // left from before.
        for (const std::string& key : settings.ReadSection(writer.Section())) {
            std::printf("%s=%s\n", key.c_str(), settings.ReadString(writer.Section(), key, "").c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace vek
