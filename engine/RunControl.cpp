#include <chrono>
#include <exception>
#include <thread>

#include "engine/ConvertThread.h"
#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

namespace {

// Waits for the event in slices; on the main thread the queued cross-thread calls run
// between slices, since the worker may be waiting for the main thread inside a handler.
void WaitKeepingMainThreadAlive(const TEvent& event)
{
    TMainThreadDispatcher& dispatcher = MainThreadDispatcher();
    const bool onMain = dispatcher.IsMainThread();
    while (!event.WaitFor(20)) {
        if (onMain) {
            dispatcher.ProcessPending();
        }
    }
    if (onMain) {
        dispatcher.ProcessPending();
    }
}

} // namespace

TConvertThread* TCustomFFmpeg::StartConvert(bool InThread, int Priority)
{
    // Decided with Terminate's choice under one lock: a start and a termination of an idle
    // engine from two threads never both go ahead.
    std::unique_lock start(StartMutex);
    // A termination asked before the start (still on its way) refuses the start as one done.
    if (Running || Terminated || TerminateQueued) {
        return nullptr;
    }
    const char* refusal = OutputCount <= 0  ? "At least one output file must be specified"
                          : InputCount == 0 ? "At least one input file must be specified"
                                            : nullptr;
    if (refusal) {
        start.unlock();
        CloseAll();
        FFLogger().Log(this, llQuiet, refusal);
        ErrorOccurred = true;
        ErrorMessage = refusal;
        DoTerminate();
        return nullptr;
    }
    // A thread of an earlier run may still be leaving its body.
    {
        std::lock_guard lock(WorkerMutex);
        WorkerThread.reset();
    }
    Running = true;
    // A stop asked before the start is kept: the run ends as soon as it begins. (A new run
    // of an engine always follows InitEngine, which clears it.)
    Finished = false;
    Terminated = false;
    start.unlock();
    if (!InThread) {
        Run();
        return nullptr;
    }
    ConvertFinishedEvent.ResetEvent();
    {
        std::lock_guard lock(PauseMutex);
        PauseRequested = true; // created suspended; the caller resumes it
    }
    std::lock_guard lock(WorkerMutex);
    WorkerThread = std::make_unique<TConvertThread>(*this, Priority);
    ConvertThread = WorkerThread.get();
    return WorkerThread.get();
}

void TCustomFFmpeg::Run()
{
    auto guarded = [this](auto&& phase) {
        try {
            phase();
        } catch (const std::exception& e) {
            FFLogger().Log(this, llQuiet, e.what());
            ErrorOccurred = true;
            ErrorMessage = e.what();
        } catch (...) {
            FFLogger().Log(this, llQuiet, "Unknown error");
            ErrorOccurred = true;
            ErrorMessage = "Unknown error";
        }
    };
    guarded([this] {
        Finished = false;
        // Stopped before it began: nothing is set up or written.
        if (!StopRequested) {
            Transcode();
        }
    });
    guarded([this] {
        while (!OpenedEncoders.empty()) {
            CloseOpenedCodec(OpenedEncoders.back(), true);
        }
    });
    guarded([this] {
        while (!OpenedDecoders.empty()) {
            CloseOpenedCodec(OpenedDecoders.back(), false);
        }
    });
    guarded([this] { CloseAll(); });
    guarded([this] { DoTerminate(); });
}

void TCustomFFmpeg::DoTerminate()
{
    Running = false;
    Terminated = true;
    ConvertThread = nullptr;
    if (OnTerminate) {
        OnTerminate(this);
    }
}

void TCustomFFmpeg::Stop(bool Wait)
{
    StopRequested = true;
    bool waitHere;
    {
        // Not held while waiting: a handler on the worker may call Stop itself.
        std::lock_guard lock(WorkerMutex);
        if (!WorkerThread) {
            return;
        }
        waitHere = Wait && !WorkerThread->IsWorker();
    }
    Resume();
    if (waitHere) {
        WaitKeepingMainThreadAlive(ConvertFinishedEvent);
        std::lock_guard lock(WorkerMutex);
        if (WorkerThread) {
            WorkerThread->Join();
        }
    }
}

void TCustomFFmpeg::Terminate(bool Wait)
{
    std::unique_lock start(StartMutex);
    if (Running) {
        start.unlock();
        Stop(Wait);
        return;
    }
    if (Terminated || TerminateQueued.exchange(true)) {
        return;
    }
    start.unlock();
    // Reset here, not in the thread, so that a waiter cannot see the event of an earlier round.
    TerminateFinishedEvent.ResetEvent();
    std::thread([this] {
        DoTerminate();
        TerminateFinishedEvent.SetEvent();
    }).detach();
    if (Wait) {
        TerminateFinishedEvent.WaitFor(-1);
    }
}

void TCustomFFmpeg::Pause()
{
    std::lock_guard lock(PauseMutex);
    PauseRequested = true;
}

void TCustomFFmpeg::Resume()
{
    {
        std::lock_guard lock(PauseMutex);
        PauseRequested = false;
    }
    PauseChanged.notify_all();
}

bool TCustomFFmpeg::Paused() const
{
    std::lock_guard lock(PauseMutex);
    return PauseRequested;
}

bool TCustomFFmpeg::HeldAtPause() const
{
    std::lock_guard lock(PauseMutex);
    return Held;
}

void TCustomFFmpeg::PauseGate()
{
    std::unique_lock lock(PauseMutex);
    Held = true;
    PauseChanged.wait(lock, [this] { return !PauseRequested || StopRequested; });
    Held = false;
}

void TCustomFFmpeg::PaceToRealTime(const TInputStream& Ist)
{
    const std::int64_t ahead = Ist.Pts - (ff::av_gettime_relative() - Ist.Start);
    if (ahead <= 1000) {
        return;
    }
    // Waits on the pause gate's condition so that a stop ends the wait at once.
    std::unique_lock lock(PauseMutex);
    PauseChanged.wait_for(lock, std::chrono::milliseconds(ahead / 1000), [this] { return StopRequested.load(); });
}

} // namespace vek
