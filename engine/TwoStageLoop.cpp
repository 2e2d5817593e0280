#include <exception>
#include <thread>

#include "engine/CustomFFmpeg.h"
#include "engine/FFmpegException.h"
#include "engine/LoopWorkQueue.h"

namespace vek {

namespace {

// The output side has gone (a stop or a failure): the reading stage ends.
struct TOutputSideGone {};

} // namespace

bool TCustomFFmpeg::TwoStagesAllowed() const
{
    const int stages = LoopStages != 0 ? LoopStages : ThreadCount == 1 ? 1 : 2;
    if (stages < 2 || InputCount != 1 || Join || RateEmulation || LimitFileSize != 0) {
        return false;
    }
    // A frame limit is checked between packets against what was written: the reading stage
    // cannot know it in time.
    for (int limit : MaxFrames) {
        if (limit != 2147483647) {
            return false;
        }
    }
    bool encodesVideo = false;
    for (const TOutputStream& ost : Tables.OutputStreams) {
        if (ost.SyncIndex >= 0 && ost.SyncIndex != ost.SourceIndex) {
            return false;
        }
        encodesVideo = encodesVideo || (ost.EncodingNeeded && ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO);
    }
    // Without a video encoder there is too little to share out.
    return encodesVideo;
}

void TCustomFFmpeg::MarkEarlyScaling(bool Enable)
{
    for (TInputStream& ist : Tables.InputStreams) {
        ist.EarlyScaleOst = -1;
        ist.EarlyScaler.reset();
    }
    for (TOutputStream& ost : Tables.OutputStreams) {
        ost.PreparedEarly = false;
    }
    EarlyScaleTurn = 0;
    // Hooks and burned subtitles draw on the decoded picture before it is scaled, on the
    // output side: such runs scale there too.
    if (!Enable || Tables.BurnSourceIndex >= 0 || OnCustomHook || FrameHooksActive) {
        return;
    }
    for (size_t i = 0; i < Tables.InputStreams.size(); ++i) {
        const TInputStream& ist = Tables.InputStreams[i];
        if (!ist.DecodingNeeded || ist.St->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            continue;
        }
        int taker = -1;
        int takers = 0;
        for (size_t k = 0; k < Tables.OutputStreams.size(); ++k) {
            const TOutputStream& ost = Tables.OutputStreams[k];
            if (ost.SourceIndex == static_cast<int>(i) && ost.EncodingNeeded) {
                taker = static_cast<int>(k);
                ++takers;
            }
        }
        // One picture per decoded frame, for one encoder that scales without a filter graph.
        if (takers != 1) {
            continue;
        }
        TOutputStream& ost = Tables.OutputStreams[static_cast<size_t>(taker)];
        if (ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO && !ost.Graph && ost.VideoResample) {
            ost.PreparedEarly = true;
            Tables.InputStreams[i].EarlyScaleOst = taker;
        }
    }
}

void TCustomFFmpeg::DeliverWork(TLoopWork& Work)
{
    if (!LoopQueue) {
        DoLoopWork(Work);
        return;
    }
    TLoopWork* slot = LoopQueue->BeginPut();
    if (!slot) {
        throw TOutputSideGone{};
    }
    switch (Work.Kind) {
    case lwFrame: {
        TInputStream& ist = Tables.InputStreams[static_cast<size_t>(Work.IstIndex)];
        AVFrame* picture = Work.Frame;
        TOutputStream* early =
            ist.EarlyScaleOst >= 0 ? &Tables.OutputStreams[static_cast<size_t>(ist.EarlyScaleOst)] : nullptr;
        if (early) {
            // Cropped here (a failed crop hands on an empty picture, which the output side
            // counts and skips as it would have), and scaled here too when the output side is
            // the slower one.
            picture = CropVideoPicture(*early, ist, Work.Frame);
            const bool scaleHere = LoopScaling == 1 || (LoopScaling == 2 && EarlyScaleTurn++ % 2 == 0) ||
                                   (LoopScaling == 0 && LoopQueue->Backlogged());
            if (picture && scaleHere) {
                picture = ScaleVideoPicture(*early, ist.EarlyScaler, picture, LoopQueue->NextPicture());
            }
        }
        // The slot takes the pictures over: the reading side lets go of them before the slot
        // is handed on, so that the last reference always goes on the output side, after its
        // use (the library's reference counts are invisible to a race checker).
        if (picture && ff::av_frame_ref(slot->Frame, picture) < 0) {
            throw FFmpegException("av_frame_ref failed");
        }
        if (early && early->CropView) {
            ff::av_frame_unref(early->CropView.get());
        }
        ff::av_frame_unref(Work.Frame);
        break;
    }
    case lwCopy:
        ff::av_packet_move_ref(slot->Packet, Work.Packet);
        break;
    case lwSubtitle:
        slot->Subtitle = Work.Subtitle;
        Work.Subtitle = AVSubtitle{};
        break;
    case lwError:
        slot->Text = Work.Text;
        break;
    default:
        break;
    }
    slot->Kind = Work.Kind;
    slot->IstIndex = Work.IstIndex;
    slot->FileIndex = Work.FileIndex;
    slot->Pts = Work.Pts;
    slot->SubtitleAt = Work.SubtitleAt;
    slot->Fatal = Work.Fatal;
    LoopQueue->EndPut();
}

void TCustomFFmpeg::RunTwoStageLoop()
{
    TLoopWorkQueue queue(LoopQueueSlots);
    std::exception_ptr readFailure;
    LoopQueue = &queue;
    std::thread reader;
    // On every way out the reading stage is woken, ended and joined before the queue goes.
    struct TReaderEnd {
        TCustomFFmpeg& Engine;
        TLoopWorkQueue& Queue;
        std::thread& Reader;
        ~TReaderEnd()
        {
            Queue.Abort();
            if (Reader.joinable()) {
                Reader.join();
            }
            Engine.LoopQueue = nullptr;
            Engine.MarkEarlyScaling(false);
        }
    } readerEnd{*this, queue, reader};
    MarkEarlyScaling(true);
    reader = std::thread([this, &queue, &readFailure] {
        try {
            TranscodeLoop();
        } catch (const TOutputSideGone&) {
        } catch (...) {
            readFailure = std::current_exception();
        }
        if (TLoopWork* end = queue.BeginPut()) {
            end->Kind = lwEnd;
            queue.EndPut();
        }
    });
    while (TLoopWork* work = queue.BeginTake()) {
        if (work->Kind == lwEnd) {
            break;
        }
        PauseGate();
        if (StopRequested) {
            break;
        }
        DoLoopWork(*work);
        queue.EndTake();
    }
    // The reading stage has ended before its failure is read; the guard clears the rest.
    queue.Abort();
    reader.join();
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
}

} // namespace vek
