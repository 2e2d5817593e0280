/*
 * Keeps each task's first and latest report in a map keyed by task index. Start clears the map,
 * Report fills it and Ended marks a task done. The per-task figures compare a task's first report
 * with its latest one. The batch figures weigh the share done against the time since Start. Every
 * time is in µs on the caller's clock.
 */
#include "app/core/ProgressFigures.h"

#include <algorithm>
#include <cmath>

#include "app/core/EditDialogTexts.h"

namespace vek {

void TProgressFigures::Start(int taskCount, std::int64_t clock)
{
    // A negative count becomes 0, so BatchShare then returns 0 and BatchTimeLeft returns -1.
    taskCount_ = std::max(0, taskCount);
    start_ = clock;
    tasks_.clear();
}

void TProgressFigures::Report(int taskIndex, int frameNumber, std::int64_t current, std::int64_t total,
                              std::int64_t clock)
{
    if (taskIndex < 0) {
        return;
    }
    // try_emplace creates the entry on a task's first report, and first tells whether to record
    // the baseline.
    auto [it, first] = tasks_.try_emplace(taskIndex);
    TTask& task = it->second;
    if (task.Ended) {
        return; // a late report of a task that is over
    }
    if (first) {
        task.FirstClock = clock;
        task.FirstCurrent = current;
        task.FirstFrame = frameNumber;
    }
    task.Clock = clock;
    task.Current = current;
    task.Total = total;
    task.Frame = frameNumber;
}

void TProgressFigures::Ended(int taskIndex)
{
    if (taskIndex >= 0) {
        // operator[] creates the entry when the task never reported, so its later reports are
        // ignored and it counts as whole.
        tasks_[taskIndex].Ended = true;
    }
}

const TProgressFigures::TTask* TProgressFigures::Find(int taskIndex) const
{
    const auto it = tasks_.find(taskIndex);
    return it == tasks_.end() ? nullptr : &it->second;
}

double TProgressFigures::FramesPerSecond(int taskIndex) const
{
    const TTask* task = Find(taskIndex);
    if (!task || task->FirstFrame < 0 || task->Frame < 0 || task->Clock <= task->FirstClock) {
        return -1;
    }
    // For example, frame 100 at the first report and frame 400 two seconds (2,000,000 µs) later
    // give 300 * 1e6 / 2e6 = 150 frames a second.
    return static_cast<double>(task->Frame - task->FirstFrame) * 1e6 / static_cast<double>(task->Clock - task->FirstClock);
}

std::int64_t TProgressFigures::TaskTimeLeft(int taskIndex) const
{
    const TTask* task = Find(taskIndex);
    // A known total and progress since the first report are both needed; otherwise the rate would
    // be zero or unknown.
    if (!task || task->Total <= 0 || task->Clock <= task->FirstClock || task->Current <= task->FirstCurrent) {
        return -1;
    }
    const double perMicrosecond =
        static_cast<double>(task->Current - task->FirstCurrent) / static_cast<double>(task->Clock - task->FirstClock);
    // For example, current moving 10,000,000 µs over 5,000,000 µs of clock gives a rate of 2. A
    // total of 60,000,000 leaves 50,000,000, which takes 25,000,000 µs.
    const double left = static_cast<double>(std::max<std::int64_t>(0, task->Total - task->Current));
    return std::llround(left / perMicrosecond);
}

double TProgressFigures::BatchShare() const
{
    if (taskCount_ <= 0) {
        return 0;
    }
    double done = 0;
    for (const auto& [index, task] : tasks_) {
        // Reports under indexes at or beyond the batch's task count add nothing to the share.
        if (index >= taskCount_) {
            continue;
        }
        if (task.Ended) {
            done += 1;
        } else if (task.Total > 0) {
            done += std::clamp(static_cast<double>(task.Current) / static_cast<double>(task.Total), 0.0, 1.0);
        }
    }
    return std::clamp(done / taskCount_, 0.0, 1.0);
}

std::int64_t TProgressFigures::BatchTimeLeft(std::int64_t clock) const
{
    const double share = BatchShare();
    if (share <= 0 || clock <= start_) {
        return -1;
    }
    // For example, a share of 0.25 reached 60 s after Start leaves 60 * 0.75 / 0.25 = 180 s.
    return std::llround(static_cast<double>(clock - start_) * (1.0 - share) / share);
}

std::string TimeLeftText(std::int64_t microseconds)
{
    // This rounds up to whole seconds before formatting, so 1 µs shows as one second; zero and
    // negative values show as zero.
    return ClockText(microseconds > 0 ? (microseconds + 999999) / 1000000 : 0);
}

} // namespace vek
