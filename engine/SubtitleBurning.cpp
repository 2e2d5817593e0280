#include <algorithm>
#include <cstdint>

#include "engine/CustomFFmpeg.h"

namespace vek {

namespace {

// A program stream carries a picture's data at most this long before its time (the MPEG
// decoder buffer's limit); a subpicture comes before its own time. So once the input has been
// read this far past a picture, every subpicture that shows on it has arrived.
constexpr std::int64_t PictureLead = 1000000;

} // namespace

void TCustomFFmpeg::HoldPicture(int IstIndex, AVFrame* Frame, std::int64_t Pts)
{
    TTranscodeTables::THeldPicture held;
    if (!Tables.SparePictures.empty()) {
        held.Frame = std::move(Tables.SparePictures.back());
        Tables.SparePictures.pop_back();
    } else {
        held.Frame.reset(ff::av_frame_alloc());
        if (!held.Frame) {
            throw FFmpegException("av_frame_alloc failed");
        }
    }
    ff::av_frame_move_ref(held.Frame.get(), Frame);
    held.IstIndex = IstIndex;
    held.Pts = Pts;
    Tables.HeldPictures.push_back(std::move(held));
}

void TCustomFFmpeg::AdvanceBurnReadClock(int IstIndex, std::int64_t Time)
{
    if (Tables.BurnSourceIndex < 0 || Time == AV_NOPTS_VALUE) {
        return;
    }
    const TInputStream& source = Tables.InputStreams[static_cast<size_t>(Tables.BurnSourceIndex)];
    if (Tables.InputStreams[static_cast<size_t>(IstIndex)].FileIndex != source.FileIndex) {
        return;
    }
    Tables.BurnReadClock = std::max(Tables.BurnReadClock, Time);
    if (Tables.BurnReadClock > INT64_MIN + PictureLead) {
        ReleaseHeldPictures(Tables.BurnReadClock - PictureLead);
    }
}

void TCustomFFmpeg::ReleaseHeldPictures(std::int64_t Limit)
{
    while (!Tables.HeldPictures.empty() && (Limit == INT64_MAX || Tables.HeldPictures.front().Pts <= Limit)) {
        TTranscodeTables::THeldPicture held = std::move(Tables.HeldPictures.front());
        Tables.HeldPictures.pop_front();
        TInputStream& ist = Tables.InputStreams[static_cast<size_t>(held.IstIndex)];
        // The picture goes on with the stream's clock as it was when it was decoded.
        const std::int64_t pts = ist.OutputPts;
        ist.OutputPts = held.Pts;
        DeliverPicture(held.IstIndex, held.Frame.get());
        ist.OutputPts = pts;
        ff::av_frame_unref(held.Frame.get());
        Tables.SparePictures.push_back(std::move(held.Frame));
    }
}

void TCustomFFmpeg::DeliverPicture(int IstIndex, AVFrame* Frame)
{
    TInputStream& ist = Tables.InputStreams[static_cast<size_t>(IstIndex)];
    PreprocessVideoFrame(ist, Frame);
    for (TOutputStream& ost : Tables.OutputStreams) {
        if (ost.SourceIndex == IstIndex && ost.EncodingNeeded) {
            do_video_out(ost, ist, Frame);
        }
    }
}

} // namespace vek
