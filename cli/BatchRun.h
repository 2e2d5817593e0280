#pragma once
// Runs the converter's tasks one after another with a progress line per task, stops them
// cleanly on Ctrl-C, and prints a summary.
#include <string>
#include <vector>

namespace vek {

class TConverterComponent;

// Exit statuses of the converting commands.
constexpr int ExitAllDone = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

struct TBatchTask {
    std::string Name;   // the source as the user named it
    std::string Output; // the output file
};

// tasks[i] describes converter task i. setupFailures: sources that got no task (their
// lines are printed in the summary as failed). jobs: tasks run at once. Returns ExitAllDone when every task ran to
// its end and nothing failed before, ExitInterrupted after Ctrl-C, else ExitSomeFailed.
int RunBatch(TConverterComponent& converter, const std::vector<TBatchTask>& tasks,
             const std::vector<std::string>& setupFailures, int jobs = 1);

} // namespace vek
