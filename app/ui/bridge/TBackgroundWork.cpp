#include "app/ui/bridge/TBackgroundWork.h"

#include <QMetaObject>

#include <chrono>

#include "app/ui/start/ErrorGuard.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

TBackgroundWork::~TBackgroundWork() { Wait(); }

void TBackgroundWork::Wait()
{
    // The job may be waiting for a call on this thread (a question to the user).
    while (thread_.joinable() && !workDone_) {
        MainThreadDispatcher().ProcessPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    JoinFinished();
}

void TBackgroundWork::JoinFinished()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool TBackgroundWork::RunJob(std::function<void()> work, std::function<void()> done)
{
    if (busy_) {
        return false;
    }
    JoinFinished();
    // The process-wide dispatcher takes its main thread from its first user: that must be
    // this thread, not the job's.
    MainThreadDispatcher();
    busy_ = true;
    workDone_ = false;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        try {
            work();
        } catch (...) {
            // The result stays as made: the done step reports what is missing.
        }
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                JoinFinished();
                busy_ = false;
                Guarded(done)();
            },
            Qt::QueuedConnection);
        workDone_ = true;
    });
    return true;
}

} // namespace vek
