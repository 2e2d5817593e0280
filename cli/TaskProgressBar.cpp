/*
 * Draws one progress line per task from reports of media time. Begin opens a line, closing any
 * line still open. Update records its first report as the base for the speed and redraws, and End
 * closes the line with a result. Update and End do nothing while no line is open. Interactive
 * output rewrites the line in place with ANSI clear-line codes; other output prints the label
 * once, then status lines.
 */
#include "cli/TaskProgressBar.h"

#include <algorithm>
#include <utility>

namespace vek {

namespace {

constexpr int BarWidth = 24;

std::string ClockText(double seconds)
{
    // Rounded to the nearest second: 3725.4 gives "1:02:05" and 65 gives "1:05".
    const long s = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

} // namespace

TTaskProgressBar::TTaskProgressBar(std::FILE* out, bool interactive, TClock clock)
    : out_(out), interactive_(interactive),
      clock_(clock ? std::move(clock) : TClock([] { return std::chrono::steady_clock::now(); }))
{
}

void TTaskProgressBar::Begin(int index, int count, const std::string& name)
{
    if (open_) {
        // An unfinished task's line is closed with an empty result before the new one starts.
        End("");
    }
    label_ = "[" + std::to_string(index) + "/" + std::to_string(count) + "] " + name;
    open_ = true;
    lastTenth_ = -1;
    current_ = 0;
    total_ = -1;
    measuring_ = false;
    if (!interactive_) {
        std::fprintf(out_, "%s\n", label_.c_str());
    }
    // Draws the bar empty; with total -1 the non-interactive path prints nothing yet.
    Draw(0, -1);
}

std::string TTaskProgressBar::StatusText(std::int64_t current, std::int64_t total, double speed)
{
    char text[96];
    const double done = current / 1e6;
    if (total > 0) {
        // Clamped, so a current past the total still shows 100%.
        const int percent = static_cast<int>(std::clamp<std::int64_t>(current * 100 / total, 0, 100));
        if (speed > 0) {
            // Remaining media seconds divided by speed: 30 s done of 60 s at 2.0x leaves 15 s,
            // shown as "0:15 left".
            const std::string left = ClockText((total - current) / 1e6 / speed);
            std::snprintf(text, sizeof text, "%3d%%  %.1fx  %s left", percent, speed, left.c_str());
        } else {
            std::snprintf(text, sizeof text, "%3d%%", percent);
        }
    } else if (speed > 0) {
        std::snprintf(text, sizeof text, "%s done  %.1fx", ClockText(done).c_str(), speed);
    } else {
        std::snprintf(text, sizeof text, "%s done", ClockText(done).c_str());
    }
    return text;
}

double TTaskProgressBar::Speed(std::int64_t current) const
{
    if (!measuring_) {
        return 0;
    }
    const double seconds = std::chrono::duration<double>(clock_() - firstTime_).count();
    // Zero until SpeedAfterSeconds have passed since the first report, or while media time has not
    // moved past that report.
    if (seconds < SpeedAfterSeconds || current <= firstCurrent_) {
        return 0;
    }
    return (current - firstCurrent_) / 1e6 / seconds;
}

void TTaskProgressBar::Update(std::int64_t current, std::int64_t total)
{
    if (!open_) {
        return;
    }
    current_ = current;
    total_ = total;
    if (!measuring_) {
        measuring_ = true;
        firstCurrent_ = current;
        firstTime_ = clock_();
    }
    Draw(current, total);
}

void TTaskProgressBar::Draw(std::int64_t current, std::int64_t total)
{
    const double speed = Speed(current);
    const int percent = total > 0 ? static_cast<int>(std::clamp<std::int64_t>(current * 100 / total, 0, 100)) : 0;
    if (interactive_) {
        std::string bar(BarWidth, ' ');
        // For example, 50% fills 12 of the 24 cells.
        std::fill_n(bar.begin(), percent * BarWidth / 100, '#');
        // "\r\033[K" returns to the start of the line and clears it, so a shorter line leaves no
        // old text behind.
        std::fprintf(out_, "\r\033[K%s [%s] %s", label_.c_str(), bar.c_str(), StatusText(current, total, speed).c_str());
        std::fflush(out_);
        return;
    }
    const int tenth = percent / 10;
    // Prints only when a new tenth is reached. lastTenth_ starts at -1, so the first report with a
    // known total prints even at 0%.
    if (total > 0 && tenth > lastTenth_) {
        lastTenth_ = tenth;
        std::fprintf(out_, "  %s\n", StatusText(current, total, speed).c_str());
        std::fflush(out_);
    }
}

void TTaskProgressBar::End(const std::string& result)
{
    if (!open_) {
        return;
    }
    open_ = false;
    if (interactive_) {
        // The interactive line is redrawn without the bar, ending with the result and a newline.
        std::fprintf(out_, "\r\033[K%s  %s\n", label_.c_str(), result.c_str());
    } else if (!result.empty()) {
        std::fprintf(out_, "  %s\n", result.c_str());
    }
    std::fflush(out_);
}

} // namespace vek
