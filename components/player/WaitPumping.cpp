/*
 * Polls a condition until it holds or the deadline passes. On the main thread each round first
 * runs pending dispatched calls, so threads waiting on the main thread can go on.
 */
#include "components/player/WaitPumping.h"

#include <chrono>
#include <thread>

#include "platform/MainThreadDispatcher.h"
#include "platform/ManualResetEvent.h"

namespace vek {

bool WaitPumping(const std::function<bool()>& done, int timeoutMs)
{
    const bool mainThread = MainThreadDispatcher().IsMainThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (mainThread) {
            MainThreadDispatcher().ProcessPending();
        }
        if (done()) {
            return true;
        }
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Polls more often on the main thread, so that marshalled calls run sooner.
        std::this_thread::sleep_for(std::chrono::milliseconds(mainThread ? 2 : 5));
    }
}

bool WaitEventPumping(const TEvent& event, int timeoutMs)
{
    if (!MainThreadDispatcher().IsMainThread()) {
        // Off the main thread there is nothing to pump, so this is a plain wait.
        return event.WaitFor(timeoutMs);
    }
    // On the main thread the event is waited for in 5 ms slices between pumping rounds.
    return WaitPumping([&event] { return event.WaitFor(5); }, timeoutMs);
}

} // namespace vek
