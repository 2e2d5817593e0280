#pragma once
// Waiting on the window thread without starving it: calls that other threads marshalled to
// it keep running while it waits.
#include <functional>

namespace vek {

class TEvent;

// Waits up to timeoutMs (negative: no limit) for done(); true when it became true.
bool WaitPumping(const std::function<bool()>& done, int timeoutMs);
bool WaitEventPumping(const TEvent& event, int timeoutMs);

} // namespace vek
