#pragma once
// Runs slow work (probing files, reading a disc, setting up a batch) on a thread of its own
// and hands the result back on the window thread, so the window keeps painting meanwhile.
// One job at a time.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vek {

class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    explicit TBackgroundWork(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for a job still running (running the calls it makes to the window thread).
    ~TBackgroundWork() override;

    bool Busy() const { return busy_; }

    // work runs on the job's thread; done runs afterwards on this object's thread with its
    // result (never when this object is gone first). False while another job runs.
    template <typename TResult>
    bool Run(std::function<TResult()> work, std::function<void(TResult&)> done)
    {
        auto result = std::make_shared<TResult>();
        return RunJob([work = std::move(work), result] { *result = work(); },
                      [done = std::move(done), result] { done(*result); });
    }

    // Main thread: waits until no job runs, running the calls the job makes to it.
    void Wait();

private:
    bool RunJob(std::function<void()> work, std::function<void()> done);
    void JoinFinished();

    std::thread thread_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> workDone_{false};
};

} // namespace vek
