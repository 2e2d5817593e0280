#pragma once
// The converter component: a list of conversion tasks (one engine each), run one after
// another or several at once on worker threads, with four events for progress, preview
// pictures, per-frame hooks and the end of every task.
//
// Files: ConverterComponent.cpp (properties, task list, run control, events),
// ConverterOutput.cpp (SetOutputFile and the record fields), OptionText.* (free option
// text), ConverterTask.* (TFFmpeg), NotificationThreads.* (OnTerminate delivery).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/AVProbe.h"
#include "components/ConverterEvents.h"
#include "components/ConverterOptions.h"
#include "components/FFmpeg.h"
#include "components/NotificationThreads.h"
#include "media/FFBaseComponent.h"

namespace vek {

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The plug-in folder: "LibAV" beside the program, or PREFIX/lib/vekrip when installed.
std::string DefaultLibAVFolder();

// A TStreamInfo.TimeStamp (local date-time; 0 = now) as whole seconds since 1970 UTC.
std::int64_t StreamTimeStampSeconds(double TimeStamp);

class TCustomConverterComponent : public TFFBaseComponent {
public:
    // The event types; Sender is always the component.
    using TCustomHookEvent = std::function<void(TObject* Sender, PHookInfo AHookInfo)>;
    using TPreviewBitmapEvent = std::function<void(TObject* Sender, const TPreviewInfo& APreviewInfo)>;
    using TProgressEvent = std::function<void(TObject* Sender, PProgressInfo AProgressInfo)>;
    using TTerminateEvent = std::function<void(TObject* Sender, const TTerminateInfo& ATerminateInfo)>;

    TCustomConverterComponent();
    // Stops every task and waits for it, waits for events in delivery, frees the tasks.
    ~TCustomConverterComponent() override;

    // ---- Libraries ----
    bool LoadAVLib(const std::string& LibraryFolder = DefaultLibAVFolder());
    bool AVLibLoaded() const;

    // ---- Records ----
    static void InitInputOptions(TInputOptions& Options) { vek::InitInputOptions(Options); }
    static void InitOutputOptions(TOutputOptions& Options) { vek::InitOutputOptions(Options); }

    // ---- Tasks. Called from the window thread; the guarded ones raise "Cannot %s while
    // working." while a run is on (and after it, until ClearTasks). ----

    // The new task's index, or -1 with LastErrMsg.
    int AddTask(const std::string& FileName, const TInputOptions* Options = nullptr);
    // Adds an output (up to 20 per task); false with LastErrMsg. An index outside the list
    // raises std::out_of_range.
    bool SetOutputFile(int TaskIndex, const std::string& FileName, const TOutputOptions* Options = nullptr);
    void RemoveTask(int TaskIndex);
    // Refused while a run is on and its final event has not been raised.
    void ClearTasks();
    // ThreadCount > 0: that many tasks at once on worker threads, the call returns at once;
    // otherwise every task runs to its end inside this call. An empty list raises the final
    // OnTerminate at once.
    void StartTask(int ThreadCount);
    // Ends every task in list order; a task that never started still raises its OnTerminate.
    void Stop(bool WaitForStop);
    // Pause holds the running tasks and every task the run starts until Resume (a task that
    // starts while the run is paused waits at its start); a new StartTask begins unpaused.
    void Pause();
    void Resume();

    int TaskCount() const { return static_cast<int>(tasks_.size()); }
    TFFmpeg& Task(int TaskIndex); // std::out_of_range outside the list
    // The probe of input FileIndex of a task (its own opening of the file, made on the first
    // call), or nullptr.
    TAVProbe* AVProbes(int TaskIndex, int FileIndex);
    TAVProbe* AVProbe() { return probe_.get(); }

    // ---- Properties ----
    std::string About;
    std::string Version() const { return "3.3"; }
    bool Preview() const { return preview_; }
    void SetPreview(bool Value);
    bool PreviewBitmap() const { return previewBitmap_; }
    void SetPreviewBitmap(bool Value);
    int ProgressInterval() const { return progressInterval_; }
    void SetProgressInterval(int Milliseconds) { progressInterval_ = Milliseconds <= 100 ? 100 : Milliseconds; }
    // Codec threads of every task's decoders and encoders, given to a task when it starts:
    // 0 (the default) every core, 1 a single thread, whose outputs are identical from run
    // to run. A negative value is stored as 0.
    int CodecThreads() const { return codecThreads_; }
    void SetCodecThreads(int Threads) { codecThreads_ = Threads < 0 ? 0 : Threads; }
    // Tasks at once that the one who starts the run passes to StartTask (the window's batch
    // reads it); 1 (the default) one after another. A value below 1 is stored as 1.
    int ThreadCount() const { return threadCount_; }
    void SetThreadCount(int Count) { threadCount_ = Count < 1 ? 1 : Count; }
    // Read by a worker that starts the next task.
    std::atomic<TThreadPriority> ThreadPriority{tpNormal};
    std::atomic<bool> TriggerEventInMainThread{true};
    int Verbose = 1;

    TCustomHookEvent OnCustomHook;
    TPreviewBitmapEvent OnPreviewBitmap;
    TProgressEvent OnProgress;
    TTerminateEvent OnTerminate;

    // ---- Run state ----
    const std::string& LastErrMsg() const { return lastErrMsg_; }
    int FinishedCount() const { return finishedCount_; }
    int NextTaskIndex() const { return nextTaskIndex_; }
    int RemainingCount() const { return remainingCount_; }
    bool AllDone() const { return allDone_; }
    bool Threaded() const { return threaded_; }
    bool Working() const { return working_; }
    // Nothing of a run is left to happen: no task's worker or terminating thread is still in
    // its body, and every OnTerminate started has been delivered.
    bool Idle() const;

protected:
    // The engine callbacks installed into every task, on the thread that raises them.
    virtual void DoCustomHook(TFFmpeg* Engine, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS, bool& Update,
                              bool& StopHook);
    virtual void DoPreviewBitmap(TFFmpeg* Engine, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS);
    virtual void DoProgress(TFFmpeg* Engine, int FileIndex, std::int64_t TotalDuration, std::int64_t Time,
                            std::int64_t Size, float BitRate, float Quality, int FPS, int FrameNumber);
    virtual void DoTerminate(TFFmpeg* Engine);

private:
    void Guard(const char* Operation) const;
    int IndexOf(const TCustomFFmpeg* Engine) const;
    // Starts the task at NextTaskIndex when tasks remain.
    void StartNextTask();
    // Runs Handler on the window thread when events are marshalled and this is not it.
    void Deliver(const std::function<void()>& Handler);
    void DeliverTerminate(const TTerminateInfo& Info);
    bool InsideHandler() const;
    void ApplyOutputRecord(TFFmpeg& Engine, const TOutputOptions& Options);
    int NicePriority() const;

    std::vector<std::unique_ptr<TFFmpeg>> tasks_;
    std::unique_ptr<TAVProbe> probe_;
    std::string lastErrMsg_;
    bool preview_ = false;
    bool previewBitmap_ = false;
    std::atomic<int> progressInterval_{500}; // read by a worker that starts the next task
    std::atomic<int> codecThreads_{0};       // the same
    std::atomic<int> threadCount_{1};        // set by a start off the window thread

    std::atomic<int> finishedCount_{0};
    std::atomic<int> nextTaskIndex_{-1};
    std::atomic<int> remainingCount_{0};
    std::atomic<bool> allDone_{false};
    std::atomic<bool> threaded_{false};
    std::atomic<bool> working_{false};
    std::vector<const TFFmpeg*> endedThisRun_; // tasks whose end was told in this run; terminate lock
    // Set by Pause, read by the worker that starts the next task (not under the terminate
    // lock: its handlers may wait for the window thread that pauses).
    std::atomic<bool> paused_{false};

    // One lock and one scratch record per event kind. The terminate lock also guards the
    // run counters and is re-entered by a non-threaded run's handlers.
    std::mutex hookLock_;
    std::mutex previewLock_;
    std::mutex progressLock_;
    std::recursive_mutex terminateLock_;
    THookInfo hookInfo_;
    TPreviewInfo previewInfo_;
    TProgressInfo progressInfo_;
    TTerminateInfo terminateInfo_;

    TNotificationThreads notifications_;
};

// The class that is placed on a window; it publishes what its base holds.
class TConverterComponent : public TCustomConverterComponent {};

} // namespace vek
