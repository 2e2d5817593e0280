#pragma once
// The playback engine behind the player component: a read thread fills one packet queue per
// stream kind, a video thread decodes into the two-picture display queue, a subtitle thread
// into the subpicture queue, SDL's audio callback decodes and plays the sound, and the
// player's play thread shows each picture when its time has come.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "components/player/FFHolders.h"
#include "components/player/PacketQueue.h"
#include "components/player/PictureQueue.h"
#include "components/player/PlaybackHost.h"
#include "components/player/SubpictureQueue.h"
#include "media/FFmpegApi.h"

namespace vek {

struct TBitmapConverter;

// What the engine takes from the component when a file is opened.
struct TPlaybackSettings {
    bool DisableAudio = false;
    bool DisableVideo = false;
    bool DisableDisplay = false;
    int FrameWidth = 0;
    int FrameHeight = 0;
};

class TPlaybackEngine {
public:
    // Bytes of decoded sound kept per decode step: the largest decoded frame (192000 bytes)
    // and half as much again of room for its conversion to the device's format.
    static constexpr int AudioBufferSize = 288000;
    // The read thread waits while the queues hold this much.
    static constexpr std::int64_t MaxQueueSize = 15 * 1024 * 1024;
    static constexpr std::int64_t MinAudioQueueSize = 320 * 1024;
    static constexpr int MinFrames = 5;

    TPlaybackEngine(TPlaybackHost& host, const TPlaybackSettings& settings);
    ~TPlaybackEngine();
    TPlaybackEngine(const TPlaybackEngine&) = delete;
    TPlaybackEngine& operator=(const TPlaybackEngine&) = delete;

    // Stream open: starts the read thread and waits until it has opened the file and its
    // streams. False with the reason given to the host's SetLastErrMsg; nothing keeps running.
    bool Open(const std::string& fileName, bool paused);
    // Stream close: stops every thread and frees the streams. Safe to repeat.
    void Close();

    // Play thread.
    void Refresh(bool advance);
    void Display();
    void Resize(int width, int height);
    void Relayout();
    void ClearRefreshPending() { refreshPending_ = false; }

    // Window thread.
    void TogglePause();
    void Seek(int flags, bool wait, std::int64_t relative, std::int64_t target);

    // Seconds in the file's own time (start time included).
    double AudioClock();
    // Bytes of decoded sound the audio callback has handed to the device since the stream
    // was opened (filler not counted).
    std::int64_t AudioBytesPlayed();
    double VideoClock();
    double MasterClock();
    // The video clock held back at the time of the next picture: the picture on screen
    // stays until that one is shown, however late it comes.
    double PictureClock();

    bool HasAudio() const { return audioIndex_ >= 0; }
    bool HasVideo() const { return videoIndex_ >= 0; }
    bool HasSubtitle() const { return subtitleIndex_ >= 0; }
    bool ShowAudio() const { return showAudio_; }
    bool Paused() const { return paused_; }
    bool Aborted() const { return abortRequest_; }
    bool ImageSequence() const { return imageSequence_; }
    bool LiveCapture() const { return liveCapture_; }
    // Everything read, decoded and shown.
    bool EndOfData();
    bool EndReported() const { return endReported_; }
    void SetEndReported(bool value) { endReported_ = value; }
    bool InsideRead() const { return insideRead_; }
    bool SeekPending() const { return seekReq_; }

    // µs. The start time is 0 when unknown, the durations -1.
    std::int64_t StartTime() const { return startTime_; }
    std::int64_t Duration() const { return duration_; }
    std::int64_t AudioDuration() const { return audioDuration_; }
    std::int64_t BitRate() const { return bitRate_; }
    // Byte position of the input after the last packet read.
    std::int64_t InputPosition() const { return inputPos_; }
    // The video stream's coded size; -1, -1 without video.
    int VideoWidth() const { return videoWidth_; }
    int VideoHeight() const { return videoHeight_; }
    AVFormatContext* FormatContext() const { return ic_; }

    // The picture on screen converted with PictureToBitmap: 1 done, 0 the conversion failed,
    // -1 no picture was shown yet. time: seconds.
    int ShownPictureToBitmap(TBitmapConverter& converter, double& time);

private:
    // Read thread (ReadThread.cpp).
    void ReadThread();
    bool OpenInput();
    bool OpenStream(int index);
    void CloseStream(int index);
    void HandleSeekRequest(bool& eof);
    static int InterruptCallback(void* opaque);

    // Video thread (VideoThread.cpp).
    void VideoThread();
    int GetVideoFrame(AVFrame* frame, AVPacket* packet, double& pts, bool& drained);
    int OutputPicture(AVFrame* frame, double time, std::int64_t pos);
    double ComputeTargetTime(double frameTime);
    void FlushVideo();

    // Subtitle thread (SubtitleThread.cpp).
    void SubtitleThread();

    // Audio (SoundOutput.cpp).
    static void AudioCallbackEntry(void* opaque, Uint8* stream, int len);
    void AudioCallback(Uint8* stream, int len);
    int DecodeAudioFrame(double& pts);
    int ConvertAudio(const AVFrame* frame);

    // Display (DisplayRefresh.cpp).
    void RefreshThread();
    void OpenVideoMode(bool force);
    void PollSurfaceSize();
    void DisplayPicture(int slot);
    void DisplayAudio();
    void DropDueSubpictures(double pictureTime);
    void BlendDueSubpictures(TOverlay& overlay, double pictureTime);

    void Log(int level, const std::string& text);
    static double Now();

    TPlaybackHost& host_;
    const TPlaybackSettings settings_;
    std::string fileName_;

    AVFormatContext* ic_ = nullptr; // opened and closed by the read thread
    std::atomic<int> audioIndex_{-1};
    std::atomic<int> videoIndex_{-1};
    std::atomic<int> subtitleIndex_{-1};
    AVStream* audioSt_ = nullptr;
    AVStream* videoSt_ = nullptr;
    AVStream* subtitleSt_ = nullptr;
    AVCodecContext* audioCtx_ = nullptr;
    AVCodecContext* videoCtx_ = nullptr;
    AVCodecContext* subtitleCtx_ = nullptr;
    TPacketQueue audioq_;
    TPacketQueue videoq_;
    TPacketQueue subtitleq_;
    TPictureQueue pictq_;
    TSubpictureQueue subpq_;

    // Clocks. videoClock_: predicted time of the next picture (video thread).
    std::atomic<double> videoClock_{0};
    // The time of a picture between decoding and the display queue; +inf when none.
    std::atomic<double> pictureInFlight_{HUGE_VAL};
    std::atomic<double> currentPictureTime_{0};
    std::atomic<double> drift_{0};
    std::atomic<std::int64_t> currentPos_{-1};
    std::atomic<bool> pictureShown_{false};
    // Under pictq_.Mutex.
    double frameTimer_ = 0;
    double lastFrameTime_ = 0;
    double lastDelay_ = 0;
    double frameDuration_ = 0.04;

    // Video thread only.
    std::int64_t faultyPts_ = 0;
    std::int64_t faultyDts_ = 0;
    std::int64_t lastPts_ = 0;
    std::int64_t lastDts_ = 0;
    float skipCounter_ = 0;
    std::atomic<float> skipRatio_{1.0f};
    TSwsPtr toOverlay_;

    // Audio: the callback's own buffers; the clock and the buffer fill under audioMutex_.
    std::mutex audioMutex_;
    double audioClock_ = 0;
    int audioBufSize_ = 0;
    int audioBufIndex_ = 0;
    bool audioBufSilent_ = false; // the buffer holds filler, not decoded sound
    std::int64_t audioBytesPlayed_ = 0;
    std::int64_t audioCallbackTime_ = 0; // µs, 0 before the first callback
    std::vector<std::int16_t> sampleArray_;
    int sampleArrayIndex_ = 0;
    std::vector<std::uint8_t> audioBuf1_;
    std::vector<std::uint8_t> audioBuf2_;
    const std::uint8_t* audioBuf_ = nullptr;
    TPacketPtr audioPkt_;
    bool audioPktPending_ = false; // the packet still has to go to the decoder
    TFramePtr audioFrame_;
    TSwrPtr swr_;
    int swrFormat_ = -1;
    int swrChannels_ = 0;
    int swrRate_ = 0;
    int audioSrcFormat_ = AV_SAMPLE_FMT_S16;
    int audioChannels_ = 0; // what SDL plays
    int audioRate_ = 0;
    SDL_AudioDeviceID audioDevice_ = 0;

    // Display geometry and waveform: play thread only.
    int xleft_ = 0;
    int ytop_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool videoModeOpen_ = false;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    int lastTraceStart_ = 0;
    TOverlay waveform_;
    std::vector<std::int16_t> traceSamples_;

    std::atomic<bool> showAudio_{false};
    std::atomic<bool> paused_{false};
    bool lastPaused_ = false;
    std::atomic<int> readPauseResult_{0};
    std::atomic<bool> seekReq_{false};
    std::atomic<int> seekFlags_{0};
    std::atomic<std::int64_t> seekTarget_{0};
    std::atomic<std::int64_t> seekRel_{0};
    std::atomic<bool> abortRequest_{false};
    std::atomic<bool> refreshPending_{false};
    std::atomic<bool> eof_{false};
    std::atomic<bool> videoDrained_{false}; // the decoder has given up its last picture
    std::atomic<bool> endReported_{false};
    bool eofLogged_ = false;
    std::atomic<bool> insideRead_{false};
    std::atomic<bool> pausedWhenSeekRequested_{false};
    std::atomic<bool> skipAfterSeek_{false};
    std::atomic<bool> flushSeen_{false};
    std::atomic<int> framesBeforePause_{0};
    std::atomic<int> openResult_{0};
    bool imageSequence_ = false;
    bool liveCapture_ = false;
    bool ioError_ = false;

    std::int64_t startTime_ = 0;
    std::int64_t duration_ = -1;
    std::int64_t audioDuration_ = -1;
    std::int64_t bitRate_ = 0;
    std::atomic<std::int64_t> inputPos_{0};
    int videoWidth_ = -1;
    int videoHeight_ = -1;

    std::mutex closeMutex_;
    std::thread readThread_;
    std::thread videoThread_;
    std::thread subtitleThread_;
    std::thread refreshThread_;
};

} // namespace vek
