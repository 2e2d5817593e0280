/*
 * Builds the progress report of a run and the per-frame video statistics. ReportProgress reads the
 * first output's size, and takes frame count, fps and quality from the first video stream that is
 * active or finished. It adds an optional quantiser histogram and a final PSNR, and takes the time
 * from the smallest positive stream position. It then hands the figures to OnProgress or logs the
 * line, and the last call adds a summary of the stream sizes. WriteVideoStatistics appends one
 * line per encoded video frame to the vstats file, opening it on its first call.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

namespace {

// Quantiser histogram of the whole process (only with "qphist").
std::array<int, 52>& QpHistogramBuckets()
{
    // Quantisers 0 to 51 each have a bucket, though the line prints only the first 32.
    static std::array<int, 52> buckets{};
    return buckets;
}

// Appends without a temporary string: the report line keeps its capacity from run to run
// of the report, so a warm run allocates nothing here.
__attribute__((format(printf, 2, 3))) void AppendFormat(std::string& Line, const char* Format, ...)
{
    char text[256];
    va_list args;
    va_start(args, Format);
    // vsnprintf returns the length it wanted, so longer text is cut to 255 characters.
    const int n = std::vsnprintf(text, sizeof text, Format, args);
    va_end(args);
    if (n > 0) {
        Line.append(text, std::min(static_cast<size_t>(n), sizeof text - 1));
    }
}

double QualityOf(const TOutputStream& Ost)
{
    // A lambda quality is turned into a quantiser, for example 236 / FF_QP2LAMBDA (118) gives 2.0.
    // Copied or unset streams give -1.
    return Ost.StreamCopy || Ost.Quality < 0 ? -1.0 : Ost.Quality / static_cast<double>(FF_QP2LAMBDA);
}

} // namespace

void TCustomFFmpeg::ReportProgress(bool Last, int FileIndex)
{
    std::int64_t size = 0;
    if (OutputCount > 0 && OutputFiles[0]->pb) {
        size = ff::avio_size(OutputFiles[0]->pb);
        // When the total size is unknown, the current write position stands in for it.
        if (size < 0) {
            size = ff::avio_seek(OutputFiles[0]->pb, 0, SEEK_CUR);
        }
    }
    std::string& line = Tables.ProgressLine;
    line.clear();
    double time = 1e10;
    int frameNumber = -1;
    int fps = -1;
    float quality = -1;
    bool videoShown = false;
    for (const TOutputStream& ost : Tables.OutputStreams) {
        const AVCodecContext* enc = ost.Enc;
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Video streams after the first only add their quality to the line.
            if (videoShown) {
                AppendFormat(line, "q=%2.1f ", QualityOf(ost));
            } else if (ost.Active || Last) {
                videoShown = true;
                const double elapsed =
                    static_cast<double>(ff::av_gettime_relative() - Tables.StartClock) / 1000000.0;
                frameNumber = ost.FrameNumber;
                if (frameNumber < 1) {
                    // This returns before ReportedTime is updated and before any handler or log.
                    return; // nothing before the first video frame
                }
                // For example 250 frames after 10 s give 25.5, rounded to 25; within the first
                // second fps stays 0.
                fps = elapsed > 1 ? static_cast<int>(frameNumber / elapsed + 0.5) : 0;
                quality = static_cast<float>(QualityOf(ost));
                AppendFormat(line, "frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, quality);
                if (Last) {
                    line += "L";
                }
                if (QpHistogram) {
                    auto& buckets = QpHistogramBuckets();
                    const long qp = std::lround(quality);
                    if (qp >= 0 && qp < 52) {
                        ++buckets[static_cast<size_t>(qp)];
                    }
                    for (int k = 0; k < 32; ++k) {
                        // Each bucket prints as one hex digit of round(log2(count+1)): count 0
                        // gives 0, count 7 gives 3, count 1000 gives A.
                        AppendFormat(line, "%X", static_cast<int>(std::lround(std::log2(buckets[static_cast<size_t>(k)] + 1))));
                    }
                }
                if (!ost.StreamCopy && (enc->flags & AV_CODEC_FLAG_PSNR) && Last) {
                    line += "PSNR=";
                    const char planes[] = "YUV";
                    double errorSum = 0;
                    double scaleSum = 0;
                    for (int p = 0; p < 3; ++p) {
                        // The scale is peak squared times pixels times frames. The two chroma
                        // planes count a quarter of the luma pixels, and each plane's PSNR is
                        // -10·log10(error/scale).
                        double scale = static_cast<double>(enc->width) * enc->height * 255.0 * 255.0 * frameNumber;
                        if (p > 0) {
                            scale /= 4;
                        }
                        const double error = static_cast<double>(enc->error[p]);
                        errorSum += error;
                        scaleSum += scale;
                        AppendFormat(line, "%c:%2.2f ", planes[p], -10.0 * std::log10(error / scale));
                    }
                    AppendFormat(line, "*:%2.2f ", -10.0 * std::log10(errorSum / scaleSum));
                }
            }
        }
        // A position of zero or less is ignored, so a stream that has not started does not pull
        // the time down.
        const double position = static_cast<double>(ost.CurrentPts) * av_q2d(ost.St->time_base);
        if (position > 0 && position < time) {
            time = position;
        }
    }
    if (time < 0.01 || time >= 1e10) {
        // With no positive position the time becomes 0.01 s, which keeps the bitrate division
        // finite.
        time = time >= 1e10 ? 0.01 : std::max(time, 0.01);
    }
    // A stream whose encoder holds its first pictures back starts late; the smallest position
    // then drops below what was reported: the report keeps its time until the stream catches up.
    time = std::max(time, Tables.ReportedTime);
    Tables.ReportedTime = time;
    // ReportedTime is updated even when nothing is reported, so later reports still never go back.
    if (!OnProgress && Verbose <= 0 && !Last) {
        return;
    }
    // For example 1,000,000 bytes over 10 s give 800 kbit/s.
    const double bitrate = static_cast<double>(size) * 8 / time / 1000;
    AppendFormat(line, "size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", static_cast<double>(size) / 1024, time, bitrate);
    if (DupCount || DropCount) {
        AppendFormat(line, " dup=%d drop=%d", DupCount, DropCount);
    }
    // With a handler set, the line is also logged once each time ReportDirty is raised.
    if (ReportDirty && Verbose >= 0 && OnProgress) {
        ReportDirty = false;
        FFLogger().Log(this, llVerbose, line);
    }
    if (OnProgress) {
        OnProgress(this, FileIndex, TotalDuration, static_cast<std::int64_t>(time * 1000000), size,
                   static_cast<float>(bitrate), quality, fps, frameNumber);
    } else if (Verbose >= 0) {
        FFLogger().Log(this, llVerbose, line);
    }
    if (Last && Verbose >= 0) {
        const double raw = static_cast<double>(VideoSize + AudioSize + ExtraSize);
        // The overhead is the file size beyond the raw packet bytes, for example 1,050,000 against
        // 1,000,000 gives 5 %.
        FFLogger().LogFmt(this, llVerbose, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%\r\n",
                          static_cast<double>(VideoSize) / 1024, static_cast<double>(AudioSize) / 1024,
                          static_cast<double>(ExtraSize) / 1024,
                          raw > 0 ? (static_cast<double>(size) - raw) * 100 / raw : 0.0);
    }
}

void TCustomFFmpeg::WriteVideoStatistics(TOutputStream& Ost, int FrameBytes)
{
    const AVCodecContext* enc = Ost.Enc;
    if (enc->codec_type != AVMEDIA_TYPE_VIDEO) {
        return;
    }
    if (!VstatsFile) {
        VstatsFile = std::fopen(VstatsFileName.c_str(), "w");
        if (!VstatsFile) {
            throw FFmpegException("fopen fail: " + VstatsFileName);
        }
    }
    const double tb = av_q2d(enc->time_base);
    // The time comes from the output's sync counter, with at least 0.01 s to keep the average
    // finite.
    const double time = std::max(static_cast<double>(Ost.SyncOpts) * tb, 0.01);
    std::fprintf(VstatsFile, "frame= %5d q= %2.1f ", Ost.FrameNumber, QualityOf(Ost));
    std::fprintf(VstatsFile, "f_size= %6d ", FrameBytes);
    // br treats the frame as lasting one time-base tick, for example 5000 bytes at 1/25 give 1000
    // kbit/s.
    std::fprintf(VstatsFile, "s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
                 static_cast<double>(VideoSize) / 1024, time, FrameBytes * 8 / tb / 1000,
                 static_cast<double>(VideoSize) * 8 / time / 1000);
    std::fprintf(VstatsFile, "type= %c\n", Ost.PictureType);
}

} // namespace vek
