#pragma once
// One choice made in the parameter lists and the same choice as `vekrip set-param` takes
// it, for the tests that compare what the window and the program write.
#include <QString>

#include <ostream>
#include <string>

#include "app/core/ProfileParamWriter.h"

namespace vektest {

struct TParamChoice {
    int Code;                // the profile
    std::string CliName;     // set-param's parameter name
    std::string CliValue;
    bool Typed;              // typed into the box and left with Tab; else picked from the list
    int Param;               // a vek::TProfileParam, or -1 for the zoom list
    QString Item;            // what is picked or typed in the main window's panel
    QString DialogItem;      // in the settings dialog, where it differs (empty: the same)
};

inline std::ostream& operator<<(std::ostream& out, const TParamChoice& c)
{
    return out << c.Code << " " << c.CliName << "=" << c.CliValue;
}

inline const TParamChoice ParamChoices[] = {
    {0, "video-size", "640x480", true, vek::ppVideoSize, "640x480", {}},
    {0, "video-size", "641x479", true, vek::ppVideoSize, "641x479", {}},
    {0, "video-size", "480x320", false, vek::ppVideoSize, "480x320", {}},
    {2500, "video-size", "as source", false, vek::ppVideoSize, "as source", {}},
    {0, "video-bitrate", "1000", true, vek::ppVideoBitRate, "1000", {}},
    {0, "video-bitrate", "1024", false, vek::ppVideoBitRate, "1024", {}},
    {0, "frame-rate", "25", false, vek::ppFrameRate, "25", {}},
    {500, "video-encoder", "H264", false, vek::ppVideoEncoder, "H264", {}},
    {602, "video-encoder", "WMV1", false, vek::ppVideoEncoder, "WMV1", {}},
    {0, "zoom", "pan", false, -1, "Pan and Scan", "Pan and Scan"},
    {0, "zoom", "lbox", false, -1, "Letter Box", "Letterbox"},
    {2500, "audio-encoder", "FLAC", false, vek::ppAudioEncoder, "FLAC", {}},
    {602, "audio-encoder", "WMA1", false, vek::ppAudioEncoder, "WMA1", {}},
    {0, "sample-rate", "48000", false, vek::ppSampleRate, "48000", {}},
    {0, "sample-rate", "32000", true, vek::ppSampleRate, "32000", {}},
    {0, "audio-bitrate", "160", false, vek::ppAudioBitRate, "160", {}},
    {2800, "audio-bitrate", "256", false, vek::ppAudioBitRate, "256", {}},
    {0, "channel", "mono 1 channel", false, vek::ppChannel, "mono 1 channel", {}},
    {0, "volume", "125%", false, vek::ppVolume, "125%", {}},
    {2800, "volume", "25%", false, vek::ppVolume, "25%", {}},
};

} // namespace vektest
