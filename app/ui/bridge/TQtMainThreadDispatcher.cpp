#include "app/ui/bridge/TQtMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QEvent>

namespace vek {

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

TQtMainThreadDispatcher::~TQtMainThreadDispatcher()
{
    // Nobody may be left waiting for a call that will never run.
    ProcessPending();
}

void TQtMainThreadDispatcher::CallQueued()
{
    // One wake-up per call; one that finds the queue already drained by a pump does nothing.
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); // the event queue owns it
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
