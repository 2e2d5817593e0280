/*
 * Turns decoded video into encoder input. Subtitles and hooks draw on the decoded picture first.
 * Then a sync rule decides how many times each picture is encoded, dropping or duplicating it; the
 * picture is cropped by moving its data pointers and scaled into a reused picture, and the copies
 * are encoded in a loop. do_video_out either hands the frame to emit_video_frame or feeds the
 * filter graph and drains it through FlushVideoFilters. In two-stage runs the reading thread may
 * already have cropped, and sometimes scaled, the picture. That thread uses the input stream's own
 * scaler and the output's CropView. The output side therefore never unreferences CropView for such
 * streams, and ScaleIfNeeded only scales what is still unscaled.
 */
#include <cmath>
#include <cstring>

#include "engine/ContainerTiming.h"
#include "engine/CustomFFmpeg.h"
#include "media/AssertionFailure.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

void TCustomFFmpeg::PreprocessVideoFrame(TInputStream& Ist, AVFrame* Frame)
{
    // Counts every decoded picture, even when no hook is set, so the number given to the custom
    // hook follows the input.
    ++HookFrameNumber;
    if (Tables.BurnSourceIndex >= 0) {
        // The picture's time in µs, from its best-effort timestamp, or the stream's output clock
        // when it has none.
        const std::int64_t pts = Frame->best_effort_timestamp != AV_NOPTS_VALUE
                                     ? ff::av_rescale_q(Frame->best_effort_timestamp, Ist.St->time_base, AV_TIME_BASE_Q)
                                     : Ist.OutputPts;
        // The decoder may still refer to the picture: the subtitle goes into a copy.
        if (SubtitleBurner.Showing(pts) && ff::av_frame_make_writable(Frame) >= 0) {
            // When the picture cannot be made writable, the subtitle is silently left out for this
            // picture.
            SubtitleBurner.Draw(Frame, pts);
        }
    }
    if (!OnCustomHook && !FrameHooksActive) {
        return;
    }
    // Decoded pictures may be shared with the decoder's references: hooks work on a copy.
    if (ff::av_frame_make_writable(Frame) < 0) {
        FFLogger().Log(this, llError, "hook buf malloc error.");
        return;
    }
    // A custom hook takes precedence; the frame-hook list runs only when none is set.
    if (OnCustomHook) {
        RunCustomHook(Frame, Ist.OutputPts);
    } else {
        // The frame hooks work in place on the picture's first four planes.
        FrameHookPicture picture{};
        for (int i = 0; i < 4; ++i) {
            picture.data[i] = Frame->data[i];
            picture.linesize[i] = Frame->linesize[i];
        }
        ProcessFrameHooks(FrameHooks, &picture, Frame->format, Frame->width, Frame->height, Ist.OutputPts);
    }
}

void TCustomFFmpeg::RunCustomHook(AVFrame* Frame, std::int64_t Pts)
{
    const auto format = static_cast<AVPixelFormat>(Frame->format);
    const int width = Frame->width;
    const int height = Frame->height;
    bool stop = false;
    // Converts the picture into the converter's bitmap for the handler. When this fails, all hooks
    // are switched off below.
    if (!PictureToBitmap(HookConverter, Frame->data, Frame->linesize, format, height, width)) {
        FFLogger().Log(this, llError, "Cannot initialize the toRGB conversion context");
        stop = true;
    } else {
        bool update = true;
        TBitmap& bitmap = *HookConverter.Bitmap;
        try {
            // The handler may clear update to keep the picture unchanged, or set stop to end
            // hooking. Exceptions are logged, the picture is left unchanged, and hooks stay on.
            OnCustomHook(this, &bitmap, HookFrameNumber, Pts, update, stop);
        } catch (const std::exception& error) {
            FFLogger().Log(this, llError, std::string("Error occurs OnCustomHook: ") + error.what());
            update = false;
        } catch (...) {
            FFLogger().Log(this, llError, "Error occurs OnCustomHook: unknown exception");
            update = false;
        }
        if (update) {
            TPicture& current = *HookConverter.Current;
            // Copies the smaller of the two row widths, so neither a row of the picture nor a row
            // of the bitmap is overrun. Negative linesizes are handled by using their absolute
            // value.
            const size_t rowBytes = static_cast<size_t>(std::min(std::abs(current.Linesize[0]), bitmap.Stride()));
            for (int row = 0; row < height; ++row) {
                std::memcpy(current.Data[0] + static_cast<std::ptrdiff_t>(row) * current.Linesize[0],
                            bitmap.ScanLine(row), rowBytes);
            }
            // When the decoded format already is the RGB format, no conversion back is made here.
            if (format != HookConverter.RGBFormat) {
                HookConverter.FromRGB =
                    ff::sws_getCachedContext(HookConverter.FromRGB, width, height, HookConverter.RGBFormat, width,
                                             height, format, SWS_BICUBIC, nullptr, nullptr, nullptr);
                if (!HookConverter.FromRGB) {
                    FFLogger().Log(this, llError, "Cannot initialize the fromRGB conversion context");
                    stop = true;
                } else {
                    ff::sws_scale(HookConverter.FromRGB, HookConverter.RGBPicture.Data,
                                  HookConverter.RGBPicture.Linesize, 0, height, Frame->data, Frame->linesize);
                }
            }
        }
    }
    // Stopping turns off both kinds of hook for the rest of the run.
    if (stop) {
        OnCustomHook = nullptr;
        FrameHooksActive = false;
    }
}

int TCustomFFmpeg::VideoFrameCount(TOutputStream& Ost, std::int64_t SyncPts)
{
    const AVCodecContext* enc = Ost.Enc;
    // The picture's slot counted in encoder ticks from the start time. For example, 2,000,000 µs
    // after the start with a time base of 1/25 gives 50.
    const double syncIpts = static_cast<double>(SyncPts - StartTime) / 1000000.0 / av_q2d(enc->time_base);
    int frames = 1;
    if (VideoSyncMethod != 0) {
        const double delta = syncIpts - static_cast<double>(Ost.SyncOpts);
        const AVFormatContext* oc = OutputFiles[static_cast<size_t>(Ost.FileIndex)];
        // Variable-rate timing applies for method 2, or automatically (negative method) when the
        // container allows variable frame rates.
        const bool variable =
            VideoSyncMethod == 2 || (VideoSyncMethod < 0 && (oc->oformat->flags & AVFMT_VARIABLE_FPS));
        const std::int64_t slot = std::llround(syncIpts);
        if (Ost.FrameNumber == 0 && slot > Ost.SyncOpts) {
            // The first picture keeps its own time, as the other streams keep theirs: where the
            // container counts frames from the file's start, the first picture also fills the
            // time before it.
            if (CountsFromFileStart(oc->oformat)) {
                // Fills the time before the first picture. With SyncOpts 0 and slot 3, the picture
                // is encoded 4 times.
                frames = static_cast<int>(std::min<std::int64_t>(slot - Ost.SyncOpts + 1, INT32_MAX));
            } else {
                Ost.SyncOpts = slot;
            }
        } else if (delta < -1.1) {
            frames = 0;
        } else if (variable) {
            if (delta <= -0.6) {
                frames = 0;
            } else if (delta > 0.6) {
                Ost.SyncOpts = std::llround(syncIpts);
            }
        } else if (delta > 1.1) {
            // Constant rate: a delta of 2.4 gives 2 copies, so 1 duplicate. Deltas from -1.1 to
            // 1.1 keep a single copy.
            frames = static_cast<int>(std::lround(delta));
        }
        if (frames == 0) {
            ++DropCount;
            ReportDirty = true;
            if (Verbose > 2) {
                FFLogger().Log(this, llVerbose, "*** drop!");
            }
        } else if (frames > 1) {
            DupCount += frames - 1;
            ReportDirty = true;
            if (Verbose > 2) {
                FFLogger().LogFmt(this, llVerbose, "*** %d dup!", frames - 1);
            }
        }
    } else {
        // Method 0 never drops or duplicates and simply follows the picture's own time.
        Ost.SyncOpts = std::llround(syncIpts);
    }
    // Caps the count at the frames still allowed. The result is 0 or negative once the limit is
    // reached, which callers treat as nothing to encode.
    return std::min(frames, MaxFrames[AVMEDIA_TYPE_VIDEO] - Ost.FrameNumber);
}

AVFrame* TCustomFFmpeg::CropVideoPicture(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame)
{
    // Band order is top, bottom, left, right. The bands are compared against the cropped size the
    // output was set up for.
    const int* bands = Ost.CropActive;
    const int width = Frame->width - bands[2] - bands[3];
    const int height = Frame->height - bands[0] - bands[1];
    if (width != Ost.ResampleWidth || height != Ost.ResampleHeight || Frame->format != Ost.ResamplePixFmt) {
        const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(Frame->format));
        FFLogger().LogFmt(this, llQuiet, "Input Stream #%d.%d frame size changed to %dx%d, %s", Ist.FileIndex,
                          Ist.StreamIndex, Frame->width, Frame->height, name ? name : "none");
        // A change of input size is only allowed when the output scales; otherwise it is an
        // assertion failure.
        if (!Ost.VideoResample) {
            throw EAssertionFailed(FormatText("Assertion failure at %s:%d", __FILE__, __LINE__));
        }
        // The bands keep their share of the new picture, rounded down to even values. (The
        // scalers follow the new size by themselves.)
        auto share = [](int size, int band, int original) { return original > 0 ? (size * band / original) & ~1 : 0; };
        Ost.CropActive[0] = share(Frame->height, Ost.Crop[0], Ost.OriginalHeight);
        Ost.CropActive[1] = share(Frame->height, Ost.Crop[1], Ost.OriginalHeight);
        Ost.CropActive[2] = share(Frame->width, Ost.Crop[2], Ost.OriginalWidth);
        Ost.CropActive[3] = share(Frame->width, Ost.Crop[3], Ost.OriginalWidth);
        // The new cropped size becomes the reference, so following pictures of the same size pass
        // the check.
        Ost.ResampleWidth = Frame->width - Ost.CropActive[2] - Ost.CropActive[3];
        Ost.ResampleHeight = Frame->height - Ost.CropActive[0] - Ost.CropActive[1];
        Ost.ResamplePixFmt = Frame->format;
    }
    // Without cropping, the decoded frame itself is used, after the size check above.
    if (!Ost.VideoCrop) {
        return Frame;
    }
    if (!Ost.CropView) {
        Ost.CropView.reset(ff::av_frame_alloc());
    }
    // CropView must hold no reference when this is called. Callers unreference it after each use.
    int result = Ost.CropView ? ff::av_frame_ref(Ost.CropView.get(), Frame) : AVERROR(ENOMEM);
    if (result >= 0) {
        Ost.CropView->crop_top = static_cast<size_t>(Ost.CropActive[0]);
        Ost.CropView->crop_bottom = static_cast<size_t>(Ost.CropActive[1]);
        Ost.CropView->crop_left = static_cast<size_t>(Ost.CropActive[2]);
        Ost.CropView->crop_right = static_cast<size_t>(Ost.CropActive[3]);
        // Cropping moves the data pointers and shrinks width and height; the pixels are not
        // copied.
        result = ff::av_frame_apply_cropping(Ost.CropView.get(), AV_FRAME_CROP_UNALIGNED);
    }
    if (result < 0) {
        if (Ost.CropView) {
            ff::av_frame_unref(Ost.CropView.get());
        }
        if (ExitOnError) {
            throw FFmpegException("error cropping picture");
        }
        FFLogger().Log(this, llError, "error cropping picture");
        // nullptr makes callers skip this picture.
        return nullptr;
    }
    return Ost.CropView.get();
}

AVFrame* TCustomFFmpeg::ScaleVideoPicture(TOutputStream& Ost, TSwsPtr& Scaler, const AVFrame* Picture, AVFrame* Target)
{
    const AVCodecContext* enc = Ost.Enc;
    // The cached context is reused while the sizes and formats match, and is otherwise replaced.
    // The smart pointer gives it up before the call and takes back the result, so it never holds a
    // context that has been freed.
    SwsContext* scaler = ff::sws_getCachedContext(Scaler.release(), Picture->width, Picture->height,
                                                  static_cast<AVPixelFormat>(Picture->format), enc->width, enc->height,
                                                  enc->pix_fmt, SwsFlags, nullptr, nullptr, nullptr);
    Scaler.reset(scaler);
    if (!scaler) {
        throw FFmpegException("Cannot get resampling context");
    }
    // With no target given, the output's own reused picture is the target.
    if (!Target) {
        if (!Ost.Picture) {
            Ost.Picture.reset(ff::av_frame_alloc());
            if (!Ost.Picture) {
                throw FFmpegException("Cannot allocate picture");
            }
        }
        Target = Ost.Picture.get();
    }
    // The buffer is allocated once, in the encoder's format and size.
    if (!Target->buf[0]) {
        Target->format = enc->pix_fmt;
        Target->width = enc->width;
        Target->height = enc->height;
        if (ff::av_frame_get_buffer(Target, 0) < 0) {
            throw FFmpegException("Cannot allocate picture");
        }
    }
    // The encoder may still hold the last picture: then a new buffer is taken.
    if (ff::av_frame_make_writable(Target) < 0) {
        throw FFmpegException("Cannot allocate picture");
    }
    ff::sws_scale(scaler, Picture->data, Picture->linesize, 0, Picture->height, Target->data, Target->linesize);
    Target->interlaced_frame = Picture->interlaced_frame;
    Target->top_field_first = Picture->top_field_first;
    // Field flags are carried over so that interlacing and pulldown reach the encoder. The aspect
    // ratio is the encoder's.
    Target->repeat_pict = Picture->repeat_pict; // the fields a pulldown shows it for
    Target->sample_aspect_ratio = enc->sample_aspect_ratio;
    return Target;
}

AVFrame* TCustomFFmpeg::PrepareVideoPicture(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame)
{
    AVFrame* picture = CropVideoPicture(Ost, Ist, Frame);
    if (!picture || !Ost.VideoResample) {
        return picture;
    }
    // The scaled picture is a separate copy, so the crop view's reference can be dropped at once.
    AVFrame* scaled = ScaleVideoPicture(Ost, Ost.Scaler, picture, nullptr);
    if (Ost.CropView) {
        ff::av_frame_unref(Ost.CropView.get());
    }
    return scaled;
}

AVFrame* TCustomFFmpeg::ScaleIfNeeded(TOutputStream& Ost, AVFrame* Frame)
{
    // An empty frame is what the reading side hands on when its crop failed; it ends up counted
    // but not encoded.
    if (!Frame->buf[0]) {
        return nullptr; // its cropping failed on the reading side
    }
    const AVCodecContext* enc = Ost.Enc;
    // A picture already in the encoder's size and format is not scaled again.
    if (Frame->width == enc->width && Frame->height == enc->height && Frame->format == enc->pix_fmt) {
        return Frame; // scaled on the reading side (or of the encoder's size already)
    }
    return ScaleVideoPicture(Ost, Ost.Scaler, Frame, nullptr);
}

void TCustomFFmpeg::emit_video_frame(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame, std::int64_t SyncPts)
{
    // Pulldown outputs do their own timing and field handling.
    if (Ost.Pulldown != TPulldown::None) {
        emit_pulldown_frame(Ost, Ist, Frame, SyncPts);
        return;
    }
    const int frames = VideoFrameCount(Ost, SyncPts);
    if (frames <= 0) {
        return;
    }
    // Graph output is already cropped and scaled. Early-prepared pictures arrive cropped and maybe
    // scaled. Anything else is cropped and scaled here.
    AVFrame* picture = Ost.Graph           ? Frame
                       : Ost.PreparedEarly ? ScaleIfNeeded(Ost, Frame)
                                           : PrepareVideoPicture(Ost, Ist, Frame);
    if (!picture) {
        return;
    }
    AVCodecContext* enc = Ost.Enc;
    // Each copy is encoded with the next slot's timestamp. A stop request ends the loop between
    // copies.
    for (int i = 0; i < frames && !StopRequested; ++i) {
        picture->pts = Ost.SyncOpts;
        // Clears any picture type left on the frame, so the encoder chooses its own.
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        // The field order is overridden only when coding interlaced and when TopFieldFirst is not
        // -1.
        if (enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) {
            if (TopFieldFirst != -1) {
                picture->top_field_first = TopFieldFirst;
            }
        }
        if (enc->flags & AV_CODEC_FLAG_QSCALE) {
            picture->quality = enc->global_quality;
        }
        const int bytes = EncodeAndWrite(Ost, picture);
        PreviewHandOff(picture, ff::av_rescale_q(picture->pts, enc->time_base, AV_TIME_BASE_Q));
        ++Ost.SyncOpts;
        ++Ost.FrameNumber;
        // Statistics are written only for copies that produced data, and only when a statistics
        // file is named.
        if (bytes > 0 && !VstatsFileName.empty()) {
            WriteVideoStatistics(Ost, bytes);
        }
    }
    // The crop view is released only on the plain path. For early-prepared streams it belongs to
    // the reading side, which releases it itself.
    if (!Ost.PreparedEarly && picture == Ost.CropView.get()) {
        ff::av_frame_unref(Ost.CropView.get());
    }
}

void TCustomFFmpeg::do_video_out(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame)
{
    const std::int64_t syncPts = SyncClock(Ost);
    if (!Ost.Graph) {
        emit_video_frame(Ost, Ist, Frame, syncPts);
        return;
    }
    // KEEP_REF lets the graph take its own reference, so the caller keeps the frame.
    Frame->pts = syncPts; // the graph runs in µs
    if (ff::av_buffersrc_add_frame_flags(Ost.GraphSource, Frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        throw FFmpegException("Error while feeding the filter graph");
    }
    FlushVideoFilters(Ost, Ist);
}

void TCustomFFmpeg::FlushVideoFilters(TOutputStream& Ost, TInputStream& Ist)
{
    if (!Ost.Filtered) {
        Ost.Filtered.reset(ff::av_frame_alloc());
        if (!Ost.Filtered) {
            throw FFmpegException("Cannot allocate picture");
        }
    }
    AVFrame* filtered = Ost.Filtered.get();
    // Drains every picture the graph has ready and stops at the first negative result, which means
    // no more for now.
    while (ff::av_buffersink_get_frame(Ost.GraphSink, filtered) >= 0) {
        // Filters may change the time base (yadif halves it): back to µs.
        const std::int64_t pts =
            filtered->pts == AV_NOPTS_VALUE
                ? Ist.OutputPts
                : ff::av_rescale_q(filtered->pts, Ost.GraphSink->inputs[0]->time_base, AV_TIME_BASE_Q);
        try {
            emit_video_frame(Ost, Ist, filtered, pts);
        } catch (...) {
            // The reused frame is unreferenced on every way out, so the next read from the sink
            // gets a clean frame.
            ff::av_frame_unref(filtered);
            throw;
        }
        ff::av_frame_unref(filtered);
    }
}

} // namespace vek
