/*
 * Runs the built vekrip program as a child process for the command-line tests and inspects what it
 * produced. RunVekrip goes through the shell with popen and collects standard output and error as
 * one string. InterruptVekrip spawns the program directly, discards its output and polls it, so a
 * test can stop it with SIGINT partway through a conversion. DecodeWholeFile opens a result file
 * with libavformat, decodes its first video and audio streams packet by packet, and sums up frame
 * counts, end times and the audio tone in a TFullDecode, with CountCrossings giving the tone from
 * each audio frame. A failed start, a timeout or a broken file shows up in ExitCode, Output or
 * Error.
 */
#pragma once
// Running the real vekrip from tests, and reading what it wrote.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ProgramFolder.h"

// Declared so the child gets the test's own environment, which posix_spawn takes as an explicit
// argument.
extern char** environ;

namespace vektest {

struct TCliRun {
    int ExitCode = -1;  // -1: ended by a signal or not run
    std::string Output; // standard output and error together
};

// Single quotes make the shell pass a path with spaces or parentheses as one word.
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs vekrip with args (already quoted for the shell) and waits for it; in folder when one
// is given, else in the test's working folder.
inline TCliRun RunVekrip(const std::string& args, const std::filesystem::path& folder = {})
{
    TCliRun run;
    // The cd runs in the same shell as the program, so only this run changes folder, not the test
    // process.
    const std::string inFolder = folder.empty() ? std::string() : "cd " + Quoted(folder.string()) + " && ";
    // 2>&1 sends standard error into the same pipe, so Output holds both streams in the order they
    // reach it.
    const std::string command = inFolder + Quoted(vek::ProgramFolder() + "vekrip") + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // A failed popen leaves ExitCode at -1 and Output empty.
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads until end of file, which comes once the program and the shell close their output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.Output.append(buffer, n);
    }
    // pclose waits for the shell and returns its wait status; a program killed by a signal does
    // not count as exited, so ExitCode stays -1.
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Starts vekrip with argv, sends SIGINT once the output file exists (or after
// interruptAfterMs), and waits at most timeoutMs for the program to end.
inline TCliRun InterruptVekrip(std::vector<std::string> args, const std::filesystem::path& output,
                               int interruptAfterMs, int timeoutMs)
{
    TCliRun run;
    const std::string program = vek::ProgramFolder() + "vekrip";
    // args is a copy, so putting the program path in front as argv[0] leaves the caller's vector
    // as it was; the char pointers below point into these strings, which live until the function
    // returns.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // The argument list handed to posix_spawn must end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go to /dev/null, so this helper never puts the program's text in Output;
    // only a timeout writes to it.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, so program has to name the file itself.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn returns ExitCode -1 and an empty Output.
    if (spawned != 0) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    int status = 0;
    for (;;) {
        // WNOHANG returns at once, so the loop can check the clock and the output file between
        // polls 20 ms apart.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The flag sends SIGINT once only: with interruptAfterMs 500 and the output file appearing
        // at 120 ms, the signal goes at the first poll after 120 ms.
        if (!interrupted && (ms >= interruptAfterMs || std::filesystem::exists(output))) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        // The timeout counts from the start, not from the interrupt; the blocking waitpid after
        // SIGKILL reaps the child, and ExitCode stays -1.
        if (ms > timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.Output = "timed out";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A program ended by the signal itself reports -1; only a normal exit gives its status.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// What decoding a whole file gave.
struct TFullDecode {
    std::string Error;           // empty when every packet decoded
    int VideoFrames = 0;
    int AudioFrames = 0;
    double VideoStart = -1;      // seconds: the first picture's time
    double VideoEnd = 0;         // seconds: the last picture's time plus its duration
    double AudioEnd = 0;         // seconds: the end of the last audio frame
    double Start = 0;            // seconds: the container's start time
    int AudioChannels = 0;
    double ToneHz = 0;           // the first channel's zero crossings per second / 2
};

// Counts the sign changes of a frame's first channel (planar or packed float or 16-bit).
// Samples within 1 % of full scale count for neither sign: a codec's low ringing after the
// sound ends is not the tone.
inline void CountCrossings(const AVFrame* frame, std::int64_t& crossings, int& lastSign, std::int64_t& samples)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    // A planar first channel is its own plane of consecutive samples; packed channels interleave,
    // so step skips the others: packed stereo reads indices 0, 2, 4.
    const int step = av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        double v = 0;
        // Mapping to the packed format lets one switch read planar and packed data alike through
        // data[0]; any other sample type stops counting for this frame.
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(frame->data[0])[i * step]; break;
        case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(frame->data[0])[i * step]; break;
        case AV_SAMPLE_FMT_S32: v = reinterpret_cast<const int32_t*>(frame->data[0])[i * step]; break;
        default: return;
        }
        // Each threshold is 1 % of the type's full scale: 0.01 of 1.0 for float, 327 of 32767 for
        // 16-bit, 21474836 of about 2^31 for 32-bit.
        const double quiet = av_get_packed_sample_fmt(format) == AV_SAMPLE_FMT_FLT ? 0.01
                             : av_get_packed_sample_fmt(format) == AV_SAMPLE_FMT_S16 ? 327.0
                                                                                     : 21474836.0;
        const int sign = v > quiet ? 1 : v < -quiet ? -1 : 0;
        // Quiet samples leave lastSign alone, so a dip near zero between two positive samples
        // counts nothing; lastSign is the caller's, so a crossing at a frame boundary still
        // counts.
        if (sign != 0) {
            crossings += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
        // Quiet samples are counted too, since ToneHz divides by the whole audio duration.
        ++samples;
    }
}

// Decodes every packet of the first video and audio stream to the end, as a player would.
inline TFullDecode DecodeWholeFile(const std::filesystem::path& path)
{
    TFullDecode result;
    AVFormatContext* raw = nullptr;
    // raw stays null on failure, so there is nothing to close.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        result.Error = "cannot open " + path.string();
        return result;
    }
    // From here every return closes the input through this deleter.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        result.Error = "no stream information";
        return result;
    }
    // start_time is in AV_TIME_BASE units, microseconds: 1500000 becomes 1.5 s; an unknown start
    // counts as 0.
    result.Start = raw->start_time == AV_NOPTS_VALUE ? 0 : raw->start_time / 1e6;
    struct TDecoder {
        int Index = -1;
        std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> Context{nullptr, nullptr};
    };
    // Slot 0 is video and slot 1 audio; a file without one keeps Index -1 and a null Context
    // there, and the loops below skip that slot.
    TDecoder decoders[2];
    const AVMediaType types[2] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO};
    for (int k = 0; k < 2; ++k) {
        const int index = av_find_best_stream(raw, types[k], -1, -1, nullptr, 0);
        if (index < 0) {
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(raw->streams[index]->codecpar->codec_id);
        AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
        // The deleter is set even when context is null; unique_ptr does not call it on null.
        decoders[k].Context = {context, [](AVCodecContext* c) { avcodec_free_context(&c); }};
        // A stream whose decoder cannot be opened ends the whole decode with Error set and no
        // frames counted.
        if (!context || avcodec_parameters_to_context(context, raw->streams[index]->codecpar) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0) {
            result.Error = "cannot open the decoder of stream " + std::to_string(index);
            return result;
        }
        context->pkt_timebase = raw->streams[index]->time_base;
        decoders[k].Index = index;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::int64_t crossings = 0;
    std::int64_t samples = 0;
    int lastSign = 0;
    // Takes every frame the decoder has ready after a send, until it wants more input or is done;
    // the one frame is reused, so each is unreferenced after use.
    auto drain = [&](int k) {
        AVCodecContext* context = decoders[k].Context.get();
        const AVRational tb = raw->streams[decoders[k].Index]->time_base;
        while (avcodec_receive_frame(context, frame.get()) >= 0) {
            const int64_t pts = frame->best_effort_timestamp;
            if (k == 0) {
                ++result.VideoFrames;
                if (pts != AV_NOPTS_VALUE) {
                    // Times are in the stream's time base: pts 74 with duration 1 at 1/25 gives an
                    // end of (74 + 1) * 0.04 = 3.0 s.
                    const double time = pts * av_q2d(tb);
                    result.VideoStart = result.VideoStart < 0 ? time : std::min(result.VideoStart, time);
                    result.VideoEnd = std::max(result.VideoEnd, (pts + frame->pkt_duration) * av_q2d(tb));
                }
            } else {
                ++result.AudioFrames;
                // Overwritten by each frame, so it holds the last frame's channel count.
                result.AudioChannels = frame->ch_layout.nb_channels;
                CountCrossings(frame.get(), crossings, lastSign, samples);
                if (pts != AV_NOPTS_VALUE) {
                    // pts 95040 at 1/48000 is 1.98 s, plus 1152 samples / 48000 = 0.024 s, an end
                    // of 2.004 s.
                    result.AudioEnd = std::max(result.AudioEnd, pts * av_q2d(tb) +
                                                                    static_cast<double>(frame->nb_samples) / frame->sample_rate);
                }
            }
            av_frame_unref(frame.get());
        }
    };
    int read = 0;
    while ((read = av_read_frame(raw, packet.get())) >= 0) {
        for (int k = 0; k < 2; ++k) {
            // The video and audio streams differ, so a packet matches at most one slot; packets of
            // other streams are dropped.
            if (decoders[k].Context && packet->stream_index == decoders[k].Index) {
                const int sent = avcodec_send_packet(decoders[k].Context.get(), packet.get());
                // EAGAIN is let through; any other error is recorded and decoding goes on, so
                // Error holds the last such message.
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    char text[AV_ERROR_MAX_STRING_SIZE] = {};
                    av_strerror(sent, text, sizeof text);
                    result.Error = std::string("decoding failed: ") + text;
                }
                drain(k);
            }
        }
        av_packet_unref(packet.get());
    }
    // Any read error other than end of file marks the decode as cut short, but the decoders are
    // still flushed.
    if (read != AVERROR_EOF) {
        result.Error = "reading stopped before the end";
    }
    for (int k = 0; k < 2; ++k) {
        if (decoders[k].Context) {
            // A null packet puts the decoder into draining mode, so drain collects the frames it
            // still held back.
            avcodec_send_packet(decoders[k].Context.get(), nullptr);
            drain(k);
        }
    }
    if (samples > 0 && decoders[1].Context) {
        // Two sign changes per cycle: 1760 crossings over 96000 samples at 48000 Hz is 1760 / 2 /
        // 2 s = 440 Hz.
        result.ToneHz = crossings / 2.0 / (static_cast<double>(samples) / decoders[1].Context->sample_rate);
    }
    return result;
}

} // namespace vektest
