#pragma once
// Writing one profile's parameters into the settings file the way the main window's
// parameter panel does: every choice lands at once as its index key ("iVideoSize", ...)
// and its engine value ("paraVideoSize", ...). The window's panel and the command line
// both go through this class, so they write the same keys.
#include <string>
#include <vector>

#include "platform/IniFile.h"

namespace vek {

enum TProfileParam {
    ppVideoSize,
    ppVideoBitRate,
    ppFrameRate,
    ppVideoEncoder,
    ppSampleRate,
    ppAudioBitRate,
    ppAudioEncoder,
    ppChannel,
    ppVolume,
};
constexpr int ProfileParamCount = 9;

// "VideoSize", "VideoBitRate", ...: the list key of the format file; the settings keys are
// "i" + it and "para" + it.
const char* ProfileParamKey(TProfileParam param);

// The outcome of a write: Written is false when the text was refused (Message says why) or
// when there was nothing to write. A corrected frame size is written and carries the
// correction box's caption and text.
struct TParamWriteResult {
    bool Written = false;
    std::string Caption;
    std::string Message;
};

inline constexpr const char* VideoBitRateInvalidText = "Video BitRate is not a valid value!";
inline constexpr const char* AudioBitRateInvalidText = "Audio BitRate is not a valid value!";
inline constexpr const char* SampleRateInvalidText = "Audio SampleRate is not a valid value!";
inline constexpr const char* FrameSizeInvalidText = "Frame Size is not a valid value!";
inline constexpr const char* FrameSizeCorrectionCaption = "Input Error!";
// Followed directly by the corrected size: "...value:320x240".
inline constexpr const char* FrameSizeCorrectionText = "Frame Size must be a multiple of 2.\nThe correct value:";

// The checks the writes make, for windows that check a text before they write it.
// A whole number or "as source"; decimal also takes a decimal number.
bool ParamRateTextValid(const std::string& text, bool decimal);
// The message a refused rate text gets: VideoBitRateInvalidText and the others.
const char* ParamRateInvalidText(TProfileParam param);

// The frame-size check. Kept: a text holding "as source" (left as it is). Accepted: W "x" H,
// both even and non-zero. Corrected: odd numbers rounded down to even, 0 becoming 2 (Value
// holds the correction, Caption and Message the correction box). Refused: anything else
// (Message says so).
struct TVideoSizeCheck {
    enum TOutcome { vsKept, vsAccepted, vsCorrected, vsRefused };
    TOutcome Outcome = vsRefused;
    std::string Value;
    std::string Caption;
    std::string Message;
};
TVideoSizeCheck CheckVideoSize(const std::string& text);

class TProfileParamWriter {
public:
    // settings: the settings file; formatFile: the format file; code: the profile.
    TProfileParamWriter(TIniFile& settings, const TIniFile& formatFile, int code);

    int Code() const { return code_; }
    const std::string& Section() const { return section_; }

    // The items the format file offers for a parameter, split at every comma (nothing
    // trimmed); empty when the list is "null" or absent. For the encoder, audio bit rate,
    // sample rate, channel and volume lists an empty value also gives no items.
    std::vector<std::string> Items(TProfileParam param) const;
    // The format file's default index ("iVideoSize", ...; 0 when absent).
    int DefaultIndex(TProfileParam param) const;
    // Position of text among the items, -1 when it is none of them.
    int IndexOf(TProfileParam param, const std::string& text) const;

    // Pick lists: the item at index (false when there is no such item). The encoders,
    // channel and volume write the mapped value; an item outside its map leaves the value
    // key as it was. Choosing the "h264" video item also copies the format file's H.264
    // extras. A volume item that is not a number followed by one character throws
    // EConvertError and writes nothing.
    bool SelectVideoEncoder(int index);
    bool SelectAudioEncoder(int index);
    bool SelectChannel(int index);
    bool SelectVolume(int index);
    bool SelectFrameRate(int index);
    // 0 "full", 1 "lbox", 2 "pan" (the panel has no fourth item).
    bool SelectZoom(int position);

    // Typed or chosen texts, checked first: a whole number or "as source" (the audio bit
    // rate also takes a decimal number). The index key gets the item's position, -1 for
    // text that is no item.
    TParamWriteResult SetVideoBitRate(const std::string& text);
    TParamWriteResult SetSampleRate(const std::string& text);
    TParamWriteResult SetAudioBitRate(const std::string& text);
    // The frame-size check: a text holding "as source" is written only when it is an item
    // of the list (chosen, not typed);
    // W "x" H with both even and non-zero is written; odd numbers are rounded down to even
    // (0 becomes 2), written, and reported with the correction text; anything else is refused.
    TParamWriteResult SetVideoSize(const std::string& text);

    // The Default button: every list at the format file's default item and the zoom at
    // "full", written in the panel's order (video encoder, frame size, frame rate, video
    // bit rate, zoom, audio encoder, audio bit rate, sample rate, channel, volume). Lists
    // the profile does not have are skipped.
    void WriteDefaults();
    // Whether the settings hold a choice for the parameter (its index or its value key), for
    // the zoom, or for any of them.
    bool HasStoredChoice(TProfileParam param) const;
    bool HasStoredZoom() const;
    bool HasStoredChoices() const;
    // What the user never chose takes the format file's default, parameter by parameter, so
    // that what the panel shows, what the settings hold and what a conversion uses are the
    // same. True when anything was written.
    bool WriteDefaultsIfUnset();

private:
    bool WriteDefaultItems(bool onlyUnset);
    std::string ItemAt(TProfileParam param, int index) const;
    void WriteIndex(TProfileParam param, int index);
    void WritePara(TProfileParam param, const std::string& value);
    void CopyH264Extras();
    TParamWriteResult SetCheckedText(TProfileParam param, const std::string& text, bool decimal, const char* invalid);

    TIniFile& settings_;
    const TIniFile& format_;
    int code_;
    std::string section_;
};

} // namespace vek
