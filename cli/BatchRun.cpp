/*
 * Drives a converter batch from the command line and prints its outcome. The converter's progress
 * and end callbacks are not passed to the main thread: they record each task's state under one
 * mutex. The calling thread polls that state and draws one progress line per task, in task order.
 * A Ctrl-C stops the converter once, and the loop ends only when the converter reports the end of
 * the whole batch. The callbacks are cleared before the summary, which sets the exit status.
 */
#include "cli/BatchRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <unistd.h>

#include "cli/CliLog.h"
#include "cli/InterruptWatch.h"
#include "cli/TaskProgressBar.h"
#include "components/ConverterComponent.h"

namespace vek {

namespace {

// Total stays -1 until a progress report gives it; End is set once the task has terminated.
struct TTaskState {
    std::int64_t Current = 0;
    std::int64_t Total = -1;
    bool Seen = false;
    std::optional<TTerminateInfo> End;
    std::string LibraryError; // the library's last error line when the task ended
};

// An error wins over Finished; a task that ended neither way counts as stopped.
std::string ResultText(const TTerminateInfo& end)
{
    if (end.ErrorOccurred) {
        return "failed: " + end.ErrorMessage;
    }
    return end.Finished ? "done" : "stopped";
}

} // namespace

int RunBatch(TConverterComponent& converter, const std::vector<TBatchTask>& tasks,
             const std::vector<std::string>& setupFailures, int jobs)
{
    std::mutex lock;
    std::condition_variable changed; // a task ended: the summary is not kept waiting
    std::vector<TTaskState> states(tasks.size());
    bool allDone = false;
    // The callbacks may then run on other threads while this one sits in the loop below, hence the
    // lock around every state they touch.
    converter.TriggerEventInMainThread = false;
    converter.OnProgress = [&](TObject*, PProgressInfo info) {
        std::lock_guard guard(lock);
        if (info->TaskIndex >= 0 && info->TaskIndex < static_cast<int>(states.size())) {
            TTaskState& s = states[static_cast<size_t>(info->TaskIndex)];
            s.Current = info->CurrentDuration;
            s.Total = info->TotalDuration;
            s.Seen = true;
        }
    };
    converter.OnTerminate = [&](TObject*, const TTerminateInfo& info) {
        std::lock_guard guard(lock);
        // A negative index marks the end of the whole batch, not of one task.
        if (info.TaskIndex < 0) {
            allDone = true;
        } else if (info.TaskIndex < static_cast<int>(states.size())) {
            states[static_cast<size_t>(info.TaskIndex)].End = info;
            // The library's last error line; with several jobs it may be another task's.
            states[static_cast<size_t>(info.TaskIndex)].LibraryError = TakeLastLibraryError();
        }
        changed.notify_all();
    };

    TTaskProgressBar bar(stderr, isatty(fileno(stderr)) != 0);
    const int count = static_cast<int>(tasks.size());
    // Tasks are shown strictly in order, so with several jobs a later task that ends first waits
    // behind the one before it.
    int shown = 0;
    bool begun = false;
    bool stopping = false;
    // A stop asked before the start (while the tasks were set up) ends them without running.
    if (!TInterruptWatch::Requested()) {
        // A jobs value below 1 is raised to 1.
        converter.StartTask(jobs < 1 ? 1 : jobs);
    }
    for (;;) {
        if (TInterruptWatch::Requested() && !stopping) {
            stopping = true;
            bar.End("stopping");
            begun = false;
            std::fprintf(stderr, "Interrupted: stopping the conversion...\n");
            converter.Stop(true);
        }
        bool done = false;
        {
            std::lock_guard guard(lock);
            while (shown < count) {
                TTaskState& s = states[static_cast<size_t>(shown)];
                // With neither progress nor an end, the task has not started, and nothing after it
                // is shown yet.
                if (!s.Seen && !s.End) {
                    break;
                }
                if (!begun && !stopping) {
                    bar.Begin(shown + 1, count, tasks[static_cast<size_t>(shown)].Name);
                    begun = true;
                }
                if (!s.End) {
                    bar.Update(s.Current, s.Total);
                    break;
                }
                if (begun) {
                    if (s.End->Finished) {
                        // The bar is filled to the total when known, else to the last position:
                        // Total -1 and Current 5000 shows 5000.
                        bar.Update(s.Total > 0 ? s.Total : s.Current, s.Total);
                    }
                    bar.End(ResultText(*s.End));
                    begun = false;
                }
                ++shown;
            }
            done = allDone;
        }
        if (done) {
            break;
        }
        // Woken at once by the end of the batch, else every 100 ms for the progress and Ctrl-C.
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(100), [&] { return allDone; });
    }
    // Cleared before lock and states go out of scope, since the callbacks capture them by
    // reference.
    converter.OnProgress = nullptr;
    converter.OnTerminate = nullptr;

    int finished = 0;
    std::printf("\nSummary:\n");
    for (size_t i = 0; i < tasks.size(); ++i) {
        const TTaskState& s = states[i];
        // A task that never ended is reported as stopped.
        const bool ok = s.End && s.End->Finished && !s.End->ErrorOccurred;
        finished += ok ? 1 : 0;
        if (ok) {
            std::printf("  done     %s -> %s\n", tasks[i].Name.c_str(), tasks[i].Output.c_str());
        } else if (s.End && s.End->ErrorOccurred) {
            std::printf("  failed   %s: %s\n", tasks[i].Name.c_str(), s.End->ErrorMessage.c_str());
            if (!s.LibraryError.empty()) {
                std::printf("           %s\n", s.LibraryError.c_str());
            }
        } else {
            std::printf("  stopped  %s\n", tasks[i].Name.c_str());
        }
    }
    for (const std::string& failure : setupFailures) {
        std::printf("  failed   %s\n", failure.c_str());
    }
    // Setup failures count in the total: 3 tasks done plus 1 failure prints "3 of 4 tasks
    // finished." and returns ExitSomeFailed.
    const int total = count + static_cast<int>(setupFailures.size());
    std::printf("%d of %d task%s finished.\n", finished, total, total == 1 ? "" : "s");
    std::fflush(stdout);
    // An interrupt outranks failures in the status.
    if (TInterruptWatch::Requested()) {
        return ExitInterrupted;
    }
    return finished == total ? ExitAllDone : ExitSomeFailed;
}

} // namespace vek
