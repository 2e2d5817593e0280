#include "components/ConverterComponent.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <stdexcept>

#include "components/OptionText.h"
#include "engine/ConvertThread.h"
#include "media/FFmpegLoader.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/ProgramFolder.h"

namespace vek {

namespace {

// The component whose marshalled or direct handler the calling thread is running.
thread_local const TCustomConverterComponent* t_handlerOwner = nullptr;

class THandlerScope {
public:
    explicit THandlerScope(const TCustomConverterComponent* owner) : previous_(t_handlerOwner)
    {
        t_handlerOwner = owner;
    }
    ~THandlerScope() { t_handlerOwner = previous_; }
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;

private:
    const TCustomConverterComponent* previous_;
};

std::string IndexErrorText(int index) { return "List index out of bounds (" + std::to_string(index) + ")"; }

// A task input's probe opens the file on its own: the engine closes its input at the end of
// a run (on the worker), and a probe borrowing it would then point at freed memory, and
// during the run would read a context the worker is reading from. A one-shot input (a pipe)
// cannot be opened twice and gets no probe; nor does a named pipe (a second open would wait
// for a second writer).
std::unique_ptr<TAVProbe> OpenInputProbe(const std::string& FileName, const std::string& FormatName)
{
    std::error_code error;
    if (FileName == "-" || FileName.rfind("pipe:", 0) == 0 ||
        std::filesystem::is_fifo(std::filesystem::path(FileName), error)) {
        return nullptr;
    }
    auto probe = std::make_unique<TAVProbe>();
    if (!probe->LoadFile(FileName, FormatName)) {
        return nullptr;
    }
    return probe;
}

} // namespace

std::string DefaultLibAVFolder() { return LibAVFolder(); }

TCustomConverterComponent::TCustomConverterComponent() : probe_(std::make_unique<TAVProbe>()) {}

TCustomConverterComponent::~TCustomConverterComponent()
{
    // A run ends while the component is still whole: the running tasks' ends still reach
    // it. Tasks that never started are freed without an event.
    {
        std::lock_guard lock(terminateLock_);
        remainingCount_ = 0;
    }
    for (auto& task : tasks_) {
        task->Stop(true);
    }
    notifications_.WaitAll();
    { std::lock_guard lock(hookLock_); }
    { std::lock_guard lock(previewLock_); }
    { std::lock_guard lock(progressLock_); }
    std::lock_guard lock(terminateLock_);
    tasks_.clear();
    probe_.reset();
}

bool TCustomConverterComponent::LoadAVLib(const std::string& LibraryFolder)
{
    TFFmpegLoader& loader = FFmpegLoader();
    loader.SetLibraryPath(LibraryFolder);
    if (!loader.Load(ConverterLibSet)) {
        lastErrMsg_ = loader.LastError();
        return false;
    }
    return true;
}

bool TCustomConverterComponent::AVLibLoaded() const { return FFmpegLoader().Loaded(ConverterLibSet); }

void TCustomConverterComponent::Guard(const char* Operation) const
{
    if (working_) {
        throw std::runtime_error(std::string("Cannot ") + Operation + " while working.");
    }
}

TFFmpeg& TCustomConverterComponent::Task(int TaskIndex)
{
    if (TaskIndex < 0 || TaskIndex >= TaskCount()) {
        throw std::out_of_range(IndexErrorText(TaskIndex));
    }
    return *tasks_[static_cast<size_t>(TaskIndex)];
}

int TCustomConverterComponent::IndexOf(const TCustomFFmpeg* Engine) const
{
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i].get() == Engine) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TAVProbe* TCustomConverterComponent::AVProbes(int TaskIndex, int FileIndex)
{
    if (FileIndex < 0 || FileIndex >= MAX_FILES) {
        return nullptr;
    }
    TFFmpeg::TInputProbe& slot = Task(TaskIndex).Probes[static_cast<size_t>(FileIndex)];
    if (!slot.Tried && !slot.FileName.empty()) {
        slot.Tried = true;
        slot.Probe = OpenInputProbe(slot.FileName, slot.FormatName);
    }
    return slot.Probe.get();
}

// A running worker reads and clears these bits itself: they change only under the engine's
// preview lock, one bit at a time.
void TCustomConverterComponent::SetPreview(bool Value)
{
    preview_ = Value;
    for (auto& task : tasks_) {
        task->ChangePreviewFlags(1, Value);
    }
}

void TCustomConverterComponent::SetPreviewBitmap(bool Value)
{
    previewBitmap_ = Value;
    for (auto& task : tasks_) {
        task->ChangePreviewFlags(2, Value);
    }
}

int TCustomConverterComponent::AddTask(const std::string& FileName, const TInputOptions* Options)
{
    Guard("AddTask");
    if (!AVLibLoaded()) {
        lastErrMsg_ = "LibAV not loaded.";
        return -1;
    }
    auto engine = std::make_unique<TFFmpeg>();
    TFFmpeg* e = engine.get();
    try {
        e->InitEngine();
        e->SetVerbose(Verbose);
        e->SetPreviewFlags(static_cast<std::uint8_t>((preview_ ? 1 : 0) | (previewBitmap_ ? 2 : 0)));
        e->OnPreviewBitmap = [this, e](TObject*, TBitmap* bitmap, int frameNumber, std::int64_t pts) {
            DoPreviewBitmap(e, bitmap, frameNumber, pts);
        };
        const size_t slot = static_cast<size_t>(e->InputCount);
        if (Options) {
            auto copy = std::make_unique<TInputOptions>(*Options);
            if (copy->FileName.empty()) {
                copy->FileName = FileName;
            }
            e->InputOptions[slot] = std::move(copy);
            ApplyOptionText(*e, ParseOptionText(Options->ExtOptions), true);
            if (!Options->FileFormat.empty()) {
                e->SetInputFormat(Options->FileFormat);
            }
            e->SetStartTime(Options->StartTime);
            e->SetProgramId(Options->ProgramID);
        }
        if (!e->OpenInputFile(FileName)) {
            lastErrMsg_ = e->LastError;
            return -1;
        }
        e->Probes[slot].FileName = FileName;
        e->Probes[slot].FormatName = Options ? Options->FileFormat : std::string();
        e->OnProgress = [this, e](TObject*, int fileIndex, std::int64_t totalDuration, std::int64_t time,
                                  std::int64_t size, float bitRate, float quality, int fps, int frameNumber) {
            DoProgress(e, fileIndex, totalDuration, time, size, bitRate, quality, fps, frameNumber);
        };
        e->OnTerminate = [this, e](TObject*) { DoTerminate(e); };
        tasks_.push_back(std::move(engine));
        return TaskCount() - 1;
    } catch (const std::exception& error) {
        lastErrMsg_ = error.what();
    } catch (...) {
        lastErrMsg_ = "Unknown error";
    }
    return -1;
}

void TCustomConverterComponent::RemoveTask(int TaskIndex)
{
    Guard("RemoveTask");
    Task(TaskIndex); // the index check
    tasks_.erase(tasks_.begin() + TaskIndex);
}

void TCustomConverterComponent::ClearTasks()
{
    if (working_ && !allDone_) {
        throw std::runtime_error("Cannot ClearTasks while working.");
    }
    // The last task's worker may still be leaving DoTerminate.
    std::vector<std::unique_ptr<TFFmpeg>> tasks;
    {
        std::lock_guard lock(terminateLock_);
        tasks.swap(tasks_);
        lastErrMsg_.clear();
        finishedCount_ = 0;
        nextTaskIndex_ = -1;
        remainingCount_ = 0;
        allDone_ = false;
        endedThisRun_.clear();
        threaded_ = false;
        working_ = false;
    }
    // Freed outside the lock: an engine waits for its worker, which may want the lock.
}

int TCustomConverterComponent::NicePriority() const
{
    switch (ThreadPriority.load()) {
    case tpIdle: return 19;
    case tpLowest: return 10;
    case tpLower: return 5;
    case tpNormal: return 0;
    case tpHigher: return -5;
    case tpHighest: return -10;
    case tpTimeCritical: return -20;
    }
    return 0;
}

void TCustomConverterComponent::StartTask(int ThreadCount)
{
    Guard("StartTask");
    std::unique_lock lock(terminateLock_);
    finishedCount_ = 0;
    nextTaskIndex_ = 0;
    remainingCount_ = TaskCount();
    allDone_ = false;
    endedThisRun_.clear();
    threaded_ = ThreadCount > 0;
    working_ = true;
    paused_ = false;
    if (tasks_.empty()) {
        // Nothing to run is a run that is over at once: the final event still tells the
        // application so, and ClearTasks is allowed again.
        TTerminateInfo info{-1, true, false, ""};
        if (threaded_) {
            allDone_ = true;
            DeliverTerminate(info);
        } else {
            DeliverTerminate(info);
            allDone_ = true;
        }
        return;
    }
    if (threaded_) {
        // Under the lock: a task that ends at once starts the next one from its worker.
        while (remainingCount_ > 0) {
            StartNextTask();
            if (--ThreadCount == 0) {
                break;
            }
        }
        return;
    }
    lock.unlock();
    while (remainingCount_ > 0) {
        StartNextTask();
    }
}

void TCustomConverterComponent::StartNextTask()
{
    std::unique_lock lock(terminateLock_);
    if (remainingCount_ <= 0) {
        return;
    }
    --remainingCount_;
    const int index = nextTaskIndex_++;
    TFFmpeg& task = *tasks_[static_cast<size_t>(index)];
    task.ProgressInterval = static_cast<std::int64_t>(progressInterval_) * 1000;
    task.ThreadCount = codecThreads_;
    // Also a termination still on its way (a Stop without waiting just before the start).
    const bool alreadyEnded = task.Terminated || task.TerminateQueued;
    if (threaded_) {
        // Started first, then the pause read: a Pause in between finds the task running.
        if (task.StartConvert(true, NicePriority())) {
            if (!paused_) {
                task.Resume();
            }
        } else if (alreadyEnded) {
            // Ended before the run (a Stop before StartTask): it counts as ended again so
            // that the run still reaches its final event.
            DoTerminate(&task);
        }
        return;
    }
    // The conversion runs here; its end comes back through DoTerminate on this thread.
    lock.unlock();
    if (!task.StartConvert(false, NicePriority()) && alreadyEnded) {
        DoTerminate(&task);
    }
}

void TCustomConverterComponent::Stop(bool WaitForStop)
{
    {
        std::lock_guard lock(terminateLock_);
        remainingCount_ = 0;
    }
    // From inside one of this component's handlers the worker may be waiting for this very
    // thread: waiting for it here would never end.
    const bool wait = WaitForStop && !InsideHandler();
    for (size_t i = 0; i < tasks_.size(); ++i) {
        tasks_[i]->Terminate(wait);
    }
}

void TCustomConverterComponent::Pause()
{
    paused_ = true;
    for (auto& task : tasks_) {
        if (task->Running) {
            task->Pause();
        }
    }
}

void TCustomConverterComponent::Resume()
{
    paused_ = false;
    for (auto& task : tasks_) {
        if (task->Running) {
            task->Resume();
        }
    }
}

bool TCustomConverterComponent::Idle() const
{
    for (const auto& task : tasks_) {
        if (task->Running || !task->ConvertFinishedEvent.IsSet() || !task->TerminateFinishedEvent.IsSet()) {
            return false;
        }
    }
    return !notifications_.Pending();
}

bool TCustomConverterComponent::InsideHandler() const { return t_handlerOwner == this; }

void TCustomConverterComponent::Deliver(const std::function<void()>& Handler)
{
    auto run = [this, &Handler] {
        THandlerScope scope(this);
        Handler();
    };
    TMainThreadDispatcher& dispatcher = MainThreadDispatcher();
    if (TriggerEventInMainThread && !dispatcher.IsMainThread()) {
        dispatcher.Invoke(run);
    } else {
        run();
    }
}

void TCustomConverterComponent::DeliverTerminate(const TTerminateInfo& Info)
{
    if (threaded_) {
        // The final event waits for the tasks' own notifications, so it always comes last.
        notifications_.Start(
            [this, info = Info] {
                THandlerScope scope(this);
                if (OnTerminate) {
                    OnTerminate(this, info);
                }
            },
            Info.TaskIndex == -1);
        return;
    }
    if (OnTerminate) {
        THandlerScope scope(this);
        OnTerminate(this, Info);
    }
}

void TCustomConverterComponent::DoProgress(TFFmpeg* Engine, int FileIndex, std::int64_t TotalDuration,
                                           std::int64_t Time, std::int64_t Size, float BitRate, float Quality,
                                           int FPS, int FrameNumber)
{
    if (!OnProgress) {
        return;
    }
    std::lock_guard lock(progressLock_);
    progressInfo_ = TProgressInfo{IndexOf(Engine), FileIndex, FrameNumber, FPS, Quality, BitRate, Size, Time,
                                  TotalDuration};
    Deliver([this] {
        if (OnProgress) {
            OnProgress(this, &progressInfo_);
        }
    });
}

void TCustomConverterComponent::DoPreviewBitmap(TFFmpeg* Engine, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS)
{
    if (!OnPreviewBitmap) {
        return;
    }
    std::lock_guard lock(previewLock_);
    previewInfo_ = TPreviewInfo{IndexOf(Engine), Bitmap, FrameNumber, PTS};
    Deliver([this] {
        if (OnPreviewBitmap) {
            OnPreviewBitmap(this, previewInfo_);
        }
    });
}

void TCustomConverterComponent::DoCustomHook(TFFmpeg* Engine, TBitmap* Bitmap, int FrameNumber, std::int64_t PTS,
                                             bool& Update, bool& StopHook)
{
    if (!OnCustomHook) {
        return;
    }
    std::lock_guard lock(hookLock_);
    hookInfo_ = THookInfo{IndexOf(Engine), Bitmap, FrameNumber, PTS, Update, StopHook};
    {
        // Always on the worker: the frame waits for its picture.
        std::lock_guard canvas(Bitmap->CanvasLock());
        THandlerScope scope(this);
        OnCustomHook(this, &hookInfo_);
    }
    Update = hookInfo_.Update;
    StopHook = hookInfo_.StopHook;
}

void TCustomConverterComponent::DoTerminate(TFFmpeg* Engine)
{
    std::lock_guard lock(terminateLock_);
    // A task ends once per run: the late end of a termination asked before the start, after
    // the start counted that task as ended, is not told again.
    if (working_) {
        if (std::find(endedThisRun_.begin(), endedThisRun_.end(), Engine) != endedThisRun_.end()) {
            return;
        }
        endedThisRun_.push_back(Engine);
    }
    if (OnTerminate) {
        terminateInfo_ = TTerminateInfo{IndexOf(Engine), Engine->Finished, Engine->ErrorOccurred,
                                        Engine->ErrorMessage};
        DeliverTerminate(terminateInfo_);
    }
    ++finishedCount_;
    if (remainingCount_ > 0) {
        if (threaded_) {
            StartNextTask();
        }
        return;
    }
    if (finishedCount_ < TaskCount() || allDone_) {
        return;
    }
    // A final-event handler may call ClearTasks: in threaded mode it runs on its own thread
    // and must find AllDone set already.
    if (threaded_) {
        allDone_ = true;
    }
    if (OnTerminate) {
        terminateInfo_ = TTerminateInfo{-1, true, false, ""};
        DeliverTerminate(terminateInfo_);
    }
    allDone_ = true;
}

} // namespace vek
