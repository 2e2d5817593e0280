#pragma once
// The worker thread of a conversion task. It is created waiting at a start gate (the
// engine's Resume opens it), runs the engine's Run, and signals the engine's conversion
// finished event at the end. The engine owns it and joins it.
#include <thread>

namespace vek {

class TCustomFFmpeg;

class TConvertThread {
public:
    // Priority: a nice value applied to the worker (0 leaves it unchanged).
    TConvertThread(TCustomFFmpeg& Engine, int Priority);
    ~TConvertThread(); // joins
    TConvertThread(const TConvertThread&) = delete;
    TConvertThread& operator=(const TConvertThread&) = delete;

    // Waits for the body to end (not from the worker itself).
    void Join();
    bool IsWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Execute();

    TCustomFFmpeg& engine_;
    int priority_;
    std::thread thread_;
};

} // namespace vek
