#pragma once
// The figures of a running batch that the progress window shows beyond the converter's own:
// the speed of a task in frames a second, the time it still needs, and the batch's share
// done with the time the whole batch still needs. Rates are measured between a task's first
// report and its latest one on the clock the caller gives, so nothing here reads a clock.
#include <cstdint>
#include <map>
#include <string>

namespace vek {

class TProgressFigures {
public:
    // A new batch of taskCount tasks, begun at clock (µs).
    void Start(int taskCount, std::int64_t clock);
    // A task's report: frames encoded (-1 without video), the time converted and the whole
    // time (µs, -1 unknown), at clock (µs).
    void Report(int taskIndex, int frameNumber, std::int64_t current, std::int64_t total, std::int64_t clock);
    // The task is over (finished, failed or stopped): it counts as done for the batch.
    void Ended(int taskIndex);

    // Frames a second since the task's first report; negative while unknown.
    double FramesPerSecond(int taskIndex) const;
    // µs the task still needs at its rate so far; negative while unknown.
    std::int64_t TaskTimeLeft(int taskIndex) const;
    // The batch's share done, 0 to 1: ended tasks whole, running ones by their time.
    double BatchShare() const;
    // µs the batch still needs at its rate since its start; negative while unknown.
    std::int64_t BatchTimeLeft(std::int64_t clock) const;

private:
    struct TTask {
        std::int64_t FirstClock = 0;
        std::int64_t FirstCurrent = 0;
        int FirstFrame = -1;
        std::int64_t Clock = 0;
        std::int64_t Current = 0;
        std::int64_t Total = -1;
        int Frame = -1;
        bool Ended = false;
    };
    const TTask* Find(int taskIndex) const;

    int taskCount_ = 0;
    std::int64_t start_ = 0;
    std::map<int, TTask> tasks_;
};

// "H:MM:SS" of a time left in µs, rounded up to whole seconds (never shows 0 while work is left).
std::string TimeLeftText(std::int64_t microseconds);

} // namespace vek
