#pragma once
// Runs one playback's event loop: showing pictures, resizing, re-laying out and quitting,
// one event at a time under the player lock.
#include <thread>

namespace vek {

class TCustomPlayer;

class TPlayThread {
public:
    explicit TPlayThread(TCustomPlayer& player) : player_(player) {}
    ~TPlayThread();
    TPlayThread(const TPlayThread&) = delete;
    TPlayThread& operator=(const TPlayThread&) = delete;

    void Start();
    void Join();

private:
    void Execute();
    void EventLoop();

    TCustomPlayer& player_;
    std::thread thread_;
};

} // namespace vek
