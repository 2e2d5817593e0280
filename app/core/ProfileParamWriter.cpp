/*
 * Writes a profile's chosen conversion parameters into the settings file, reading the offered
 * choices from the format file's section for the same profile code. In the format file, each
 * parameter has a comma list of items under its key and a default index under "i"+key. In the
 * settings file, the chosen index goes under "i"+key and the value under "para"+key. Select
 * methods pick by list index, Set methods validate typed text, and WriteDefaultItems applies the
 * format defaults to every parameter or only to unset ones.
 */
#include "app/core/ProfileParamWriter.h"

#include <algorithm>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/core/catalogue/SettingsItemMaps.h"
#include "platform/Text.h"

namespace vek {

namespace {

// Looked up by TProfileParam value, so the entries follow that enumeration's order.
constexpr const char* kKeys[ProfileParamCount] = {"VideoSize",  "VideoBitRate", "FrameRate", "VideoEncoder", "SampleRate",
                                                  "AudioBitRate", "AudioEncoder", "Channel",   "Volume"};
constexpr const char* AsSource = "as source";

// A non-empty whole number with a value of at least 1.
bool PositiveWhole(const std::string& text, int& value)
{
    // The value > 0 test rejects "0" and any negative text that IsInteger accepts.
    if (text.empty() || !IsInteger(text)) {
        return false;
    }
    value = StrToInt(text);
    return value > 0;
}

} // namespace

const char* ProfileParamKey(TProfileParam param) { return kKeys[param]; }

bool ParamRateTextValid(const std::string& text, bool decimal)
{
    // The exact text "as source" passes as is. Otherwise "128" always passes, while text that only
    // IsNumber accepts passes only when decimal is set, as for the audio bit rate.
    return text == AsSource || (!text.empty() && (IsInteger(text) || (decimal && IsNumber(text))));
}

const char* ParamRateInvalidText(TProfileParam param)
{
    switch (param) {
    case ppVideoBitRate:
        return VideoBitRateInvalidText;
    case ppSampleRate:
        return SampleRateInvalidText;
    case ppAudioBitRate:
        return AudioBitRateInvalidText;
    default:
        // Parameters without a typed-text check get an empty message.
        return "";
    }
}

TVideoSizeCheck CheckVideoSize(const std::string& text)
{
    TVideoSizeCheck check;
    // Any text containing "as source" in lower case after LowerCase is kept whole, without
    // parsing.
    if (LowerCase(text).find(AsSource) != std::string::npos) {
        check.Outcome = TVideoSizeCheck::vsKept;
        check.Value = text;
        return check;
    }
    // The last 'x' splits the text, so "1280x720" gives 1280 and 720. A missing side or a
    // non-integer side is refused.
    const size_t x = text.rfind('x');
    const std::string before = x == std::string::npos ? std::string() : text.substr(0, x);
    const std::string after = x == std::string::npos ? std::string() : text.substr(x + 1);
    if (x == std::string::npos || before.empty() || after.empty() || !IsInteger(before) || !IsInteger(after)) {
        check.Message = FrameSizeInvalidText;
        return check;
    }
    const int w = StrToInt(before);
    const int h = StrToInt(after);
    if (w % 2 == 0 && h % 2 == 0 && w != 0 && h != 0) {
        check.Outcome = TVideoSizeCheck::vsAccepted;
        check.Value = text;
        return check;
    }
    // Each side is rounded down to even, and 0 becomes 2. So "721x481" gives "720x480", and
    // "1x480" gives "2x480".
    const int w2 = 2 * (w / 2) == 0 ? 2 : 2 * (w / 2);
    const int h2 = 2 * (h / 2) == 0 ? 2 : 2 * (h / 2);
    check.Outcome = TVideoSizeCheck::vsCorrected;
    check.Value = std::to_string(w2) + "x" + std::to_string(h2);
    check.Caption = FrameSizeCorrectionCaption;
    check.Message = FrameSizeCorrectionText + check.Value;
    return check;
}

TProfileParamWriter::TProfileParamWriter(TIniFile& settings, const TIniFile& formatFile, int code)
    : settings_(settings), format_(formatFile), code_(code), section_(ProfileSection(code))
{
}

std::vector<std::string> TProfileParamWriter::Items(TProfileParam param) const
{
    // Using "null" as the default tells a missing key apart from an empty one.
    const std::string value = format_.ReadString(section_, kKeys[param], "null");
    std::vector<std::string> items;
    if (value == "null") {
        return items;
    }
    // An empty value gives no items for the encoders and audio parameters, but one empty item for
    // video size, video bit rate and frame rate.
    const bool emptyDisables = param != ppVideoSize && param != ppVideoBitRate && param != ppFrameRate;
    if (value.empty() && emptyDisables) {
        return items;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        // Items are split at each comma without trimming, so "a,,b" gives "a", "" and "b".
        items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

int TProfileParamWriter::DefaultIndex(TProfileParam param) const
{
    // A missing default index reads as 0, the first item.
    return format_.ReadInteger(section_, std::string("i") + kKeys[param], 0);
}

int TProfileParamWriter::IndexOf(TProfileParam param, const std::string& text) const
{
    const std::vector<std::string> items = Items(param);
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

std::string TProfileParamWriter::ItemAt(TProfileParam param, int index) const
{
    const std::vector<std::string> items = Items(param);
    // An index out of range gives an empty string rather than failing.
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : std::string();
}

void TProfileParamWriter::WriteIndex(TProfileParam param, int index)
{
    settings_.WriteInteger(section_, std::string("i") + kKeys[param], index);
}

void TProfileParamWriter::WritePara(TProfileParam param, const std::string& value)
{
    settings_.WriteString(section_, std::string("para") + kKeys[param], value);
}

// Copies the H.264 extras only when their values are usable. Bit exact is copied only as "true" in
// any case, the five numeric keys only as positive whole numbers, and the coder as any
// non-negative integer. Absent or unusable values leave the settings file untouched.
void TProfileParamWriter::CopyH264Extras()
{
    const std::string bitExact = format_.ReadString(section_, "paraBitExact", "");
    if (!bitExact.empty() && LowerCase(bitExact) == "true") {
        settings_.WriteString(section_, "paraBitExact", bitExact);
    }
    for (const char* key : {"paraMaxBitrate", "paraBufferSize", "paraLevel", "paraQscale", "paraGop"}) {
        const std::string value = format_.ReadString(section_, key, "");
        int number = 0;
        if (PositiveWhole(value, number)) {
            settings_.WriteString(section_, key, value);
        }
    }
    const std::string coder = format_.ReadString(section_, "paraCoder", "");
    if (!coder.empty() && IsInteger(coder) && StrToInt(coder) >= 0) {
        settings_.WriteString(section_, "paraCoder", coder);
    }
}

bool TProfileParamWriter::SelectVideoEncoder(int index)
{
    const std::vector<std::string> items = Items(ppVideoEncoder);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    const std::string& item = items[static_cast<size_t>(index)];
    WriteIndex(ppVideoEncoder, index);
    // The index is written even when the item maps to no encoder name. In that case no para value
    // is written, and any older one stays.
    if (const auto name = VideoEncoderForItem(item)) {
        WritePara(ppVideoEncoder, *name);
    }
    // The comparison ignores case, so "H264" also copies the extras.
    if (LowerCase(item) == "h264") {
        CopyH264Extras();
    }
    return true;
}

bool TProfileParamWriter::SelectAudioEncoder(int index)
{
    const std::vector<std::string> items = Items(ppAudioEncoder);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    WriteIndex(ppAudioEncoder, index);
    if (const auto name = AudioEncoderForItem(items[static_cast<size_t>(index)])) {
        WritePara(ppAudioEncoder, *name);
    }
    return true;
}

bool TProfileParamWriter::SelectChannel(int index)
{
    const std::vector<std::string> items = Items(ppChannel);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    WriteIndex(ppChannel, index);
    if (const auto value = ChannelForItem(items[static_cast<size_t>(index)])) {
        WritePara(ppChannel, *value);
    }
    return true;
}

bool TProfileParamWriter::SelectVolume(int index)
{
    const std::vector<std::string> items = Items(ppVolume);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    // The last character is cut before the conversion, so an item like "80%" is read as 80. An
    // empty item is converted unchanged.
    const std::string& item = items[static_cast<size_t>(index)];
    // The number conversion comes first: a malformed item fails before anything is written.
    StrToInt(item.empty() ? item : item.substr(0, item.size() - 1));
    WriteIndex(ppVolume, index);
    if (const auto value = VolumeForItem(item)) {
        WritePara(ppVolume, *value);
    }
    return true;
}

bool TProfileParamWriter::SelectFrameRate(int index)
{
    const std::vector<std::string> items = Items(ppFrameRate);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    WriteIndex(ppFrameRate, index);
    // The frame rate item's text is itself the stored value, with no mapping.
    WritePara(ppFrameRate, items[static_cast<size_t>(index)]);
    return true;
}

bool TProfileParamWriter::SelectZoom(int position)
{
    // Only zoom positions 0 to 2 exist; any other position writes nothing.
    if (position < 0 || position > 2) {
        return false;
    }
    settings_.WriteString(section_, "paraZoom", ZoomForIndex(position));
    return true;
}

TParamWriteResult TProfileParamWriter::SetCheckedText(TProfileParam param, const std::string& text, bool decimal,
                                                      const char* invalid)
{
    TParamWriteResult result;
    if (!ParamRateTextValid(text, decimal)) {
        result.Message = invalid;
        return result;
    }
    // Typed text that is not in the list stores index -1 next to the text.
    WriteIndex(param, IndexOf(param, text));
    WritePara(param, text);
    result.Written = true;
    return result;
}

TParamWriteResult TProfileParamWriter::SetVideoBitRate(const std::string& text)
{
    return SetCheckedText(ppVideoBitRate, text, false, VideoBitRateInvalidText);
}

TParamWriteResult TProfileParamWriter::SetSampleRate(const std::string& text)
{
    return SetCheckedText(ppSampleRate, text, false, SampleRateInvalidText);
}

TParamWriteResult TProfileParamWriter::SetAudioBitRate(const std::string& text)
{
    return SetCheckedText(ppAudioBitRate, text, true, AudioBitRateInvalidText);
}

TParamWriteResult TProfileParamWriter::SetVideoSize(const std::string& text)
{
    TParamWriteResult result;
    const TVideoSizeCheck check = CheckVideoSize(text);
    switch (check.Outcome) {
    case TVideoSizeCheck::vsRefused:
        result.Message = check.Message;
        return result;
    case TVideoSizeCheck::vsKept:
        // Typed text is left alone; choosing the list's item writes it.
        if (IndexOf(ppVideoSize, text) < 0) {
            return result;
        }
        break;
    // A corrected size is still written, and the result carries the caption and a message naming
    // the new size.
    case TVideoSizeCheck::vsCorrected:
        result.Caption = check.Caption;
        result.Message = check.Message;
        break;
    case TVideoSizeCheck::vsAccepted:
        break;
    }
    // check.Value is the typed text except after a correction, where the even size is what gets
    // indexed and stored.
    WriteIndex(ppVideoSize, IndexOf(ppVideoSize, check.Value));
    WritePara(ppVideoSize, check.Value);
    result.Written = true;
    return result;
}

void TProfileParamWriter::WriteDefaults() { WriteDefaultItems(false); }

bool TProfileParamWriter::HasStoredChoice(TProfileParam param) const
{
    // Either key counts as a stored choice, so a lone index or a lone value keeps onlyUnset from
    // writing that parameter.
    return settings_.ValueExists(section_, std::string("i") + kKeys[param]) ||
           settings_.ValueExists(section_, std::string("para") + kKeys[param]);
}

bool TProfileParamWriter::HasStoredZoom() const { return settings_.ValueExists(section_, "paraZoom"); }

bool TProfileParamWriter::HasStoredChoices() const
{
    if (HasStoredZoom()) {
        return true;
    }
    for (int i = 0; i < ProfileParamCount; ++i) {
        if (HasStoredChoice(static_cast<TProfileParam>(i))) {
            return true;
        }
    }
    return false;
}

bool TProfileParamWriter::WriteDefaultsIfUnset() { return WriteDefaultItems(true); }

bool TProfileParamWriter::WriteDefaultItems(bool onlyUnset)
{
    // Items re-reads the format file on each call; nothing is cached.
    auto has = [this](TProfileParam param) { return !Items(param).empty(); };
    bool wrote = false;
    // Each parameter: written when the profile offers it and, for onlyUnset, nothing of it is stored.
    auto due = [&](TProfileParam param) {
        const bool write = has(param) && !(onlyUnset && HasStoredChoice(param));
        wrote = wrote || write;
        return write;
    };
    // Video parameters are considered only when the profile offers video encoders, and audio
    // parameters below only when it offers audio encoders.
    if (has(ppVideoEncoder)) {
        if (due(ppVideoEncoder)) {
            SelectVideoEncoder(DefaultIndex(ppVideoEncoder));
        }
        // Video size and bit rate go through the typed-text setters with the default item's text.
        // An empty or invalid default writes nothing there, yet wrote is still set.
        if (due(ppVideoSize)) {
            SetVideoSize(ItemAt(ppVideoSize, DefaultIndex(ppVideoSize)));
        }
        if (due(ppFrameRate)) {
            SelectFrameRate(DefaultIndex(ppFrameRate));
        }
        if (due(ppVideoBitRate)) {
            SetVideoBitRate(ItemAt(ppVideoBitRate, DefaultIndex(ppVideoBitRate)));
        }
        // Zoom has no item list. It is reset to position 0 unless onlyUnset finds a stored zoom,
        // and it counts as written.
        if (!(onlyUnset && HasStoredZoom())) {
            SelectZoom(0);
            wrote = true;
        }
    }
    if (has(ppAudioEncoder)) {
        if (due(ppAudioEncoder)) {
            SelectAudioEncoder(DefaultIndex(ppAudioEncoder));
        }
        if (due(ppAudioBitRate)) {
            SetAudioBitRate(ItemAt(ppAudioBitRate, DefaultIndex(ppAudioBitRate)));
        }
        if (due(ppSampleRate)) {
            SetSampleRate(ItemAt(ppSampleRate, DefaultIndex(ppSampleRate)));
        }
        if (due(ppChannel)) {
            SelectChannel(DefaultIndex(ppChannel));
        }
        if (due(ppVolume)) {
            SelectVolume(DefaultIndex(ppVolume));
        }
    }
    // True when any parameter was due, even if its select or set call wrote nothing.
    return wrote;
}

} // namespace vek
