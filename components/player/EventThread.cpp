/*
 * Runs one playback's report loop on its own thread: each report taken from the queue goes to the
 * player's DeliverEvent, an empty queue is waited on for up to 100 at a time, and the loop ends on
 * a quit entry, after a delivered stop state or once Terminate sets the flag and wakes the queue,
 * then sets the done flag.
 */
#include "components/player/EventThread.h"

#include "components/player/CustomPlayer.h"

namespace vek {

TEventThread::~TEventThread()
{
    Terminate();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TEventThread::Start() { thread_ = std::thread(&TEventThread::Execute, this); }

void TEventThread::Terminate()
{
    terminated_ = true;
    queue_.Wake();
}

void TEventThread::Execute()
{
    while (!terminated_) {
        TPlayerReport event;
        if (!queue_.Take(event)) {
            queue_.WaitNotEmpty(100);
            continue;
        }
        // A quit entry ends the loop without being delivered.
        if (event.Kind == pkQuit) {
            break;
        }
        player_.DeliverEvent(event);
        if (event.Kind == pkState && event.State == psStop) {
            break;
        }
    }
    done_ = true;
}

} // namespace vek
