#pragma once
// One terminal progress line per conversion task: percentage, speed (media seconds per
// second) and the time left. On a terminal the line is redrawn in place; otherwise a line
// is printed every tenth of the way, so logs stay short.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vek {

class TTaskProgressBar {
public:
    TTaskProgressBar(std::FILE* out, bool interactive);

    // A new task: "[index/count] name".
    void Begin(int index, int count, const std::string& name);
    // Media time done and in total, in µs (total <= 0: unknown).
    void Update(std::int64_t current, std::int64_t total);
    // Ends the line with the task's result text.
    void End(const std::string& result);

    // "42%  2.5x  0:07 left" for the given values; elapsed in seconds.
    static std::string StatusText(std::int64_t current, std::int64_t total, double elapsed);

private:
    void Draw(std::int64_t current, std::int64_t total);

    std::FILE* out_;
    bool interactive_;
    bool open_ = false;
    std::string label_;
    int lastTenth_ = -1;
    std::int64_t current_ = 0;
    std::int64_t total_ = -1;
    std::chrono::steady_clock::time_point start_;
};

} // namespace vek
