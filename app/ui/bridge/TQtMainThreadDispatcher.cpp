#include "app/ui/bridge/TQtMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>

namespace vek {

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

struct TQtMainThreadDispatcher::TCall {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
};

TQtMainThreadDispatcher::TQtMainThreadDispatcher() : mainThread_(std::this_thread::get_id()) {}

TQtMainThreadDispatcher::~TQtMainThreadDispatcher()
{
    // Nobody may be left waiting for a call that will never run.
    ProcessPending();
}

bool TQtMainThreadDispatcher::IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

void TQtMainThreadDispatcher::Invoke(const std::function<void()>& fn)
{
    if (IsMainThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<TCall>();
    call->fn = fn;
    std::unique_lock lock(mutex_);
    calls_.push_back(call);
    // One wake-up per call; one that finds the queue already drained by a pump does nothing.
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); // the event queue owns it
    call->finished.wait(lock, [&] { return call->done; });
    if (call->error) {
        std::rethrow_exception(call->error);
    }
}

int TQtMainThreadDispatcher::ProcessPending()
{
    int count = 0;
    std::unique_lock lock(mutex_);
    while (!calls_.empty()) {
        std::shared_ptr<TCall> call = calls_.front();
        calls_.pop_front();
        lock.unlock();
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        lock.lock();
        call->done = true;
        call->finished.notify_all();
        ++count;
    }
    return count;
}

void TQtMainThreadDispatcher::customEvent(QEvent* event)
{
    if (event->type() == kWakeEvent) {
        ProcessPending();
    }
}

std::shared_ptr<TQtMainThreadDispatcher> TQtMainThreadDispatcher::Install()
{
    auto dispatcher = std::make_shared<TQtMainThreadDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    return dispatcher;
}

} // namespace vek
