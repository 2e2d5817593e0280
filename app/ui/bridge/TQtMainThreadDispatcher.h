#pragma once
// The main-thread dispatcher of the window program. Calls from worker threads wait in its
// own queue; a posted event wakes the Qt event loop to run them, and a component that waits
// on the main thread runs them from its pump (ProcessPending). A blocking queued connection
// would deadlock there, because the main thread is not in the event loop while it pumps.
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/MainThreadDispatcher.h"

namespace vek {

class TQtMainThreadDispatcher : public QObject, public TMainThreadDispatcher {
    Q_OBJECT
public:
    // Made on the main thread; it lives there.
    TQtMainThreadDispatcher();
    ~TQtMainThreadDispatcher() override;

    bool IsMainThread() const override;
    void Invoke(const std::function<void()>& fn) override;
    int ProcessPending() override;

    // Makes a new one the process-wide dispatcher and returns it.
    static std::shared_ptr<TQtMainThreadDispatcher> Install();

protected:
    void customEvent(QEvent* event) override;

private:
    struct TCall;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<TCall>> calls_;
};

} // namespace vek
