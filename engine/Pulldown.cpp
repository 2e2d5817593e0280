/*
 * Turns source pictures that carry repeat_pict into output pictures at the output rate. In Frames
 * mode whole pictures are repeated, and in Fields mode fields are woven across neighbouring
 * pictures. emit_pulldown_frame counts the fields each picture is shown for and realigns when the
 * source drifts two output frames from that count. In field mode it keeps one leftover field in
 * HeldField, to be paired with the next field of the other parity. EncodePulldownPicture stamps,
 * encodes and previews each output picture in turn.
 */
#include <algorithm>
#include <cmath>

#include "engine/CustomFFmpeg.h"

namespace vek {

namespace {

// Copies one field (0 the top, even rows; 1 the bottom) of every plane of src into dst.
void CopyField(AVFrame* dst, const AVFrame* src, int parity)
{
    const auto format = static_cast<AVPixelFormat>(dst->format);
    const AVPixFmtDescriptor* desc = ff::av_pix_fmt_desc_get(format);
    const int planes = ff::av_pix_fmt_count_planes(format);
    for (int p = 0; p < planes && desc; ++p) {
        const bool chroma = p == 1 || p == 2;
        // Chroma height is rounded up, for example height 5 with log2_chroma_h 1 gives 3 rows.
        const int height = chroma ? -((-dst->height) >> desc->log2_chroma_h) : dst->height;
        const int bytes = ff::av_image_get_linesize(format, dst->width, p);
        if (bytes <= 0 || height <= parity) {
            continue;
        }
        // Every second row is copied starting at the parity row, (height - parity + 1) / 2 rows in
        // all: height 5 gives 3 top rows and 2 bottom rows.
        ff::av_image_copy_plane(dst->data[p] + static_cast<std::ptrdiff_t>(parity) * dst->linesize[p],
                                2 * dst->linesize[p],
                                src->data[p] + static_cast<std::ptrdiff_t>(parity) * src->linesize[p],
                                2 * src->linesize[p], bytes, (height - parity + 1) / 2);
    }
}

// The picture with the top field of one and the bottom field of the other, in target.
AVFrame* Weave(TFramePtr& target, const AVFrame* top, const AVFrame* bottom)
{
    if (!target) {
        target.reset(ff::av_frame_alloc());
        if (!target) {
            throw FFmpegException("Cannot allocate picture");
        }
    }
    AVFrame* woven = target.get();
    // The buffer is reallocated only when it is missing or the size or format has changed;
    // otherwise it is reused.
    if (!woven->buf[0] || woven->width != top->width || woven->height != top->height || woven->format != top->format) {
        ff::av_frame_unref(woven);
        woven->format = top->format;
        woven->width = top->width;
        woven->height = top->height;
        if (ff::av_frame_get_buffer(woven, 0) < 0) {
            throw FFmpegException("Cannot allocate picture");
        }
    }
    // The encoder may still hold the last one.
    if (ff::av_frame_make_writable(woven) < 0) {
        throw FFmpegException("Cannot allocate picture");
    }
    CopyField(woven, top, 0);
    CopyField(woven, bottom, 1);
    woven->sample_aspect_ratio = top->sample_aspect_ratio;
    return woven;
}

} // namespace

void TCustomFFmpeg::EncodePulldownPicture(TOutputStream& Ost, AVFrame* Picture, bool Interlaced, bool TopFirst)
{
    // A stop or the frame limit drops the picture without advancing SyncOpts or FrameNumber.
    if (StopRequested || Ost.FrameNumber >= MaxFrames[AVMEDIA_TYPE_VIDEO]) {
        return;
    }
    AVCodecContext* enc = Ost.Enc;
    Picture->pts = Ost.SyncOpts;
    Picture->pict_type = AV_PICTURE_TYPE_NONE;
    Picture->interlaced_frame = Interlaced ? 1 : 0;
    Picture->top_field_first = TopFirst ? 1 : 0;
    if ((enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) && TopFieldFirst != -1) {
        // A set TopFieldFirst overrides the order, but only for encoders coding interlaced.
        Picture->top_field_first = TopFieldFirst;
    }
    if (enc->flags & AV_CODEC_FLAG_QSCALE) {
        Picture->quality = enc->global_quality;
    }
    const int bytes = EncodeAndWrite(Ost, Picture);
    // The preview gets the time in microseconds, converted from the encoder's time base.
    PreviewHandOff(Picture, ff::av_rescale_q(Picture->pts, enc->time_base, AV_TIME_BASE_Q));
    ++Ost.SyncOpts;
    ++Ost.FrameNumber;
    if (bytes > 0 && !VstatsFileName.empty()) {
        WriteVideoStatistics(Ost, bytes);
    }
}

void TCustomFFmpeg::emit_pulldown_frame(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame, std::int64_t SyncPts)
{
    // The fields the picture is shown for, and which comes first.
    const int fields = 2 + std::clamp(Frame->repeat_pict, 0, 4);
    const bool firstTop = Frame->top_field_first != 0;
    const double position = static_cast<double>(SyncPts - StartTime) / 1000000.0 / av_q2d(Ost.Enc->time_base);
    // Both values are in output frames: where the source is, and where the counted fields say it
    // should be.
    const double expected = static_cast<double>(Ost.PulldownOrigin) + static_cast<double>(Ost.ShownFields) / 2.0;
    int fill = 0; // whole pictures first, where the source starts after the output
    // The first picture, or a drift of two output frames or more, restarts the count from
    // VideoFrameCount. It also drops any held field.
    if (!Ost.PulldownStarted || std::fabs(position - expected) >= 2.0) {
        const int frames = VideoFrameCount(Ost, SyncPts);
        if (frames <= 0) {
            // Zero frames drops the picture, since the source is behind the output.
            return;
        }
        // One of the frames is this picture itself, counted below; the rest are filled with whole
        // copies.
        fill = frames - 1;
        Ost.PulldownStarted = true;
        Ost.PulldownOrigin = Ost.SyncOpts + fill;
        Ost.ShownFields = 0;
        if (Ost.HeldField) {
            ff::av_frame_unref(Ost.HeldField.get());
        }
    }
    AVFrame* picture = Ost.Graph           ? Frame
                       : Ost.PreparedEarly ? ScaleIfNeeded(Ost, Frame)
                                           : PrepareVideoPicture(Ost, Ist, Frame);
    if (!picture) {
        return;
    }
    for (int i = 0; i < fill; ++i) {
        EncodePulldownPicture(Ost, picture, Ost.Pulldown == TPulldown::Fields, firstTop);
    }
    if (Ost.Pulldown == TPulldown::Frames) {
        // The output pictures whose first field is one of this picture's.
        const std::int64_t shown = Ost.ShownFields;
        // Counts the odd field positions in [shown, shown+fields). For 3:2 with fields 3,2,3,2
        // from shown 0 this gives 2,1,1,1: five output pictures for four source pictures.
        const std::int64_t count = (shown + fields + 1) / 2 - (shown + 1) / 2;
        for (std::int64_t i = 0; i < count; ++i) {
            EncodePulldownPicture(Ost, picture, false, true);
        }
    } else {
        if (!Ost.HeldField) {
            Ost.HeldField.reset(ff::av_frame_alloc());
            if (!Ost.HeldField) {
                throw FFmpegException("Cannot allocate picture");
            }
        }
        AVFrame* held = Ost.HeldField.get();
        bool heldIsThis = false; // the field held is one of this picture's
        for (int f = 0; f < fields; ++f) {
            // Parity alternates from the picture's first field.
            const bool top = (f % 2 == 0) == firstTop;
            if (held->buf[0] && Ost.HeldTop != top) {
                AVFrame* pair = heldIsThis ? picture
                                           : Weave(Ost.Woven, Ost.HeldTop ? held : picture, Ost.HeldTop ? picture : held);
                // The held field came first, so its parity sets top_field_first.
                EncodePulldownPicture(Ost, pair, true, Ost.HeldTop);
                ff::av_frame_unref(held);
                heldIsThis = false;
                continue;
            }
            // A field of the same parity as the one held replaces it (the source jumped).
            ff::av_frame_unref(held);
            // The reference keeps the picture's buffer alive until the next picture supplies the
            // other field.
            if (ff::av_frame_ref(held, picture) < 0) {
                throw FFmpegException("Cannot allocate picture");
            }
            Ost.HeldTop = top;
            heldIsThis = true;
        }
    }
    Ost.ShownFields += fields;
    // A crop view made just for this picture is released after use.
    if (!Ost.PreparedEarly && picture == Ost.CropView.get()) {
        ff::av_frame_unref(Ost.CropView.get());
    }
}

} // namespace vek
