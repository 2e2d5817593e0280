#include <exception>
#include <thread>

#include "engine/CustomFFmpeg.h"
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
    case lwFrame:
        // The slot takes the pictures over: the reading side lets go of them before the slot
        // is handed on, so that the last reference always goes on the output side, after its
        // use (the library's reference counts are invisible to a race checker).
        if (ff::av_frame_ref(slot->Frame, Work.Frame) < 0) {
            throw FFmpegException("av_frame_ref failed");
        }
        ff::av_frame_unref(Work.Frame);
        break;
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
        }
    } readerEnd{*this, queue, reader};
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
    queue.Abort();
    reader.join();
    LoopQueue = nullptr;
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
}

} // namespace vek
