#pragma once
// The main-thread dispatcher of the window program: the platform's queue, where calls from
// worker threads wait, and a posted event that wakes the Qt event loop to run them. A
// component that waits on the main thread runs them from its pump (ProcessPending). A
// blocking queued connection would deadlock there, because the main thread is not in the
// event loop while it pumps.
#include <QObject>

#include <memory>

#include "platform/MainThreadDispatcher.h"

namespace vek {

class TQtMainThreadDispatcher : public QObject, public TQueuedDispatcher {
    Q_OBJECT
public:
    // Made on the main thread; it lives there.
    TQtMainThreadDispatcher() = default;
    ~TQtMainThreadDispatcher() override;

    // Makes a new one the process-wide dispatcher and returns it.
    static std::shared_ptr<TQtMainThreadDispatcher> Install();

protected:
    void CallQueued() override;
    void customEvent(QEvent* event) override;
};

} // namespace vek
