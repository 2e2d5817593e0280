#pragma once
// The window's side of the converter component: its events become Qt signals that carry
// copies, so no widget ever holds a record or a bitmap of the component. The frame hook is
// the exception: it paints the frame on the worker thread before the frame is encoded, so
// it stays a function call.
#include <QImage>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/ui/bridge/BridgeMetaTypes.h"
#include "components/ConverterComponent.h"

namespace vek {

class TConverterController : public QObject {
    Q_OBJECT
public:
    // The component is set up as the main window uses it: preview pictures on, the rest
    // at its defaults (progress every 500 ms, events on the window thread).
    explicit TConverterController(QObject* parent = nullptr);
    // Stops every task and waits for it.
    ~TConverterController() override;

    // The component itself, for the core's batch starts that fill its task list.
    TConverterComponent& Component() { return *converter_; }

    // Loads the media libraries from "LibAV" beside the program (or the system's).
    bool LoadAVLib();
    bool AVLibLoaded() const;
    void ClearTasks();
    int TaskCount() const;
    // tasksAtOnce: the batch's jobs.
    void StartTask(int tasksAtOnce);
    // The tasks at once that the batch's start chose ("simultaneousJobs").
    int TasksAtOnce() const { return converter_->TasksAtOnce(); }
    // Codec threads of every task (0: every core; 1: one thread).
    int CodecThreads() const { return converter_->CodecThreads(); }
    void SetCodecThreads(int threads) { converter_->SetCodecThreads(threads); }
    void Stop(bool waitForStop);
    // Both tell every window that shows the run's state (pausedChanged).
    void Pause();
    void Resume();
    // No task left running and every end of a task delivered.
    bool Idle() const;
    std::string LastErrMsg() const;

    using THook = std::function<void(THookInfo& info)>;
    // Runs on the worker thread for every hooked frame; empty: frames pass unchanged.
    void SetCustomHook(THook hook);
    // Window close: hook, progress and terminate events are no longer passed on; preview
    // pictures still are.
    void DetachHandlers();
    bool HandlersDetached() const { return detached_; }

signals:
    void progress(const vek::TProgressInfo& info);
    // A copy of the encoded picture of task taskIndex.
    void previewBitmap(int taskIndex, const QImage& picture, int frameNumber, qint64 pts);
    void terminated(const vek::TTerminateInfo& info);
    // Pause or Resume was called, from whichever window.
    void pausedChanged(bool paused);

private:
    void AttachHandlers();

    std::unique_ptr<TConverterComponent> converter_;
    std::atomic<bool> detached_{false};
    std::mutex hookMutex_;
    THook hook_;
};

} // namespace vek
