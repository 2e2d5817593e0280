#pragma once
// One terminal progress line per conversion task: percentage, speed (media seconds per
// second) and the time left. On a terminal the line is redrawn in place; otherwise a line
// is printed every tenth of the way, so logs stay short.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace vek {

class TTaskProgressBar {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // clock: where the bar reads the time (the steady clock unless given).
    TTaskProgressBar(std::FILE* out, bool interactive, TClock clock = {});

    // A new task: "[index/count] name".
    void Begin(int index, int count, const std::string& name);
    // Media time done and in total, in µs (total <= 0: unknown).
    void Update(std::int64_t current, std::int64_t total);
    // Ends the line with the task's result text.
    void End(const std::string& result);

    // "42%  2.5x  0:07 left" for the given values; speed in media seconds per second, <= 0
    // while unknown ("42%" alone).
    static std::string StatusText(std::int64_t current, std::int64_t total, double speed);

    // A speed is measured from the task's first report on (a task may have converted a while
    // before it), and shown once this much time has passed since then.
    static constexpr double SpeedAfterSeconds = 1.0;

private:
    void Draw(std::int64_t current, std::int64_t total);
    double Speed(std::int64_t current) const;

    std::FILE* out_;
    bool interactive_;
    bool open_ = false;
    std::string label_;
    int lastTenth_ = -1;
    std::int64_t current_ = 0;
    std::int64_t total_ = -1;
    TClock clock_;
    bool measuring_ = false;        // the first report came: the speed is measured from it
    std::int64_t firstCurrent_ = 0; // media time at the first report, µs
    std::chrono::steady_clock::time_point firstTime_;
};

} // namespace vek
