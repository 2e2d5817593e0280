/*
 * Probes a source file with TAVProbe and turns its figures into the strings the file information
 * window shows. ReadFileInformation fills the description first and stops early when the file
 * cannot be opened or has no video. It then fills the video and the audio figures, each only when
 * the probe's first stream of that kind is one. AudioFormat is cut from the description text
 * instead of being asked of the probe.
 */
#include "app/core/FileInformation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/AVProbe.h"

namespace vek {

std::string ShortFileName(const std::string& name)
{
    // The length is counted in bytes, not characters.
    if (name.size() < 46) {
        return name;
    }
    const auto dot = name.find_last_of('.');
    // A name with no dot keeps only the first 40 bytes, "..", and the two blanks.
    return name.substr(0, 40) + ".." + (dot == std::string::npos ? std::string() : name.substr(dot)) + "  ";
}

std::string DurationText(long long microseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%.3lld Seconds", microseconds / 1000000, microseconds / 1000 % 1000);
    return text;
}

std::string AudioFormatFromDescription(const std::string& description)
{
    const auto at = description.find("Audio:");
    if (at == std::string::npos) {
        return {};
    }
    // "Audio:" is followed by one blank; a description ending there yields empty text.
    const auto from = at + 7; // "Audio:" and one blank
    if (from >= description.size()) {
        return {};
    }
    const auto comma = description.find(',', from);
    const auto end = description.find('\n', from);
    // A missing comma or newline is npos, so the rest of the text is taken: "Audio: mp2, 48000 Hz"
    // gives "mp2".
    return description.substr(from, std::min(comma, end) - from);
}

namespace {

std::string RateText(int num, int den)
{
    if (num <= 0 || den <= 0) {
        return {};
    }
    char text[32];
    // 30000/1001 prints "29.970" and is trimmed to "29.97"; 25/1 prints "25.000" and ends as "25".
    // "%.3f" always prints a dot, so the trimming stops there.
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(num) / den);
    std::string rate = text;
    while (rate.back() == '0') {
        rate.pop_back();
    }
    if (rate.back() == '.') {
        rate.pop_back();
    }
    return rate;
}

// A bit rate the file does not state stays empty rather than showing 0.
std::string BitRateText(int bitRate) { return bitRate > 0 ? std::to_string(bitRate) : std::string(); }

} // namespace

TFileInformation ReadFileInformation(const std::string& sourceFile)
{
    TFileInformation info;
    TAVProbe probe;
    // An empty path is never handed to the probe.
    if (sourceFile.empty() || !probe.LoadFile(sourceFile)) {
        info.Error = sourceFile.empty() ? "No source file" : probe.LastErrMsg();
        return info;
    }
    info.Opened = true;
    // The description is filled even for a file without video, so the window still has it.
    probe.GetFormatInfo(info.Description);
    info.HasVideo = probe.VideoStreamCount() > 0;
    if (!info.HasVideo) {
        return info;
    }
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    info.FileName = ShortFileName(sourceFile);
    info.Duration = DurationText(file.Duration < 0 ? 0 : file.Duration);
    info.Format = probe.GetFormatName();

    if (probe.IsVideoStream(probe.FirstVideoStream())) {
        TVideoStreamInfo video;
        probe.GetVideoStreamInfo(-1, video);
        info.VideoShown = true;
        info.Resolution = std::to_string(video.Width) + "x" + std::to_string(video.Height);
        info.BitRate = BitRateText(video.BitRate);
        info.FrameRate = RateText(video.FrameRateNum, video.FrameRateDen);
        // The stream's own duration is preferred. For example, 10 s at 30000/1001 gives
        // llround(299.7) = 300 frames.
        const long long duration = video.DurationUS > 0 ? video.DurationUS : file.Duration;
        if (duration > 0 && video.FrameRateNum > 0 && video.FrameRateDen > 0) {
            info.TotalFrame = std::to_string(std::llround(static_cast<double>(duration) * video.FrameRateNum /
                                                          video.FrameRateDen / 1e6));
        }
    }
    if (probe.IsAudioStream(probe.FirstAudioStream())) {
        TAudioStreamInfo audio;
        probe.GetAudioStreamInfo(-1, audio);
        info.AudioShown = true;
        info.AudioFormat = AudioFormatFromDescription(info.Description);
        info.AudioBitRate = BitRateText(audio.BitRate);
        info.SampleRate = std::to_string(audio.SampleRate);
        info.Channels = std::to_string(audio.Channels);
    }
    return info;
}

} // namespace vek
