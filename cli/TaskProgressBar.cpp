#include "cli/TaskProgressBar.h"

#include <algorithm>

namespace vek {

namespace {

constexpr int BarWidth = 24;

std::string ClockText(double seconds)
{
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

TTaskProgressBar::TTaskProgressBar(std::FILE* out, bool interactive) : out_(out), interactive_(interactive) {}

void TTaskProgressBar::Begin(int index, int count, const std::string& name)
{
    if (open_) {
        End("");
    }
    label_ = "[" + std::to_string(index) + "/" + std::to_string(count) + "] " + name;
    open_ = true;
    lastTenth_ = -1;
    current_ = 0;
    total_ = -1;
    start_ = std::chrono::steady_clock::now();
    if (!interactive_) {
        std::fprintf(out_, "%s\n", label_.c_str());
    }
    Draw(0, -1);
}

std::string TTaskProgressBar::StatusText(std::int64_t current, std::int64_t total, double elapsed)
{
    char text[96];
    const double done = current / 1e6;
    const double speed = elapsed > 0 ? done / elapsed : 0;
    if (total > 0) {
        const int percent = static_cast<int>(std::clamp<std::int64_t>(current * 100 / total, 0, 100));
        const std::string left = speed > 0 ? ClockText((total - current) / 1e6 / speed) : std::string("?");
        std::snprintf(text, sizeof text, "%3d%%  %.1fx  %s left", percent, speed, left.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s done  %.1fx", ClockText(done).c_str(), speed);
    }
    return text;
}

void TTaskProgressBar::Update(std::int64_t current, std::int64_t total)
{
    if (!open_) {
        return;
    }
    current_ = current;
    total_ = total;
    Draw(current, total);
}

void TTaskProgressBar::Draw(std::int64_t current, std::int64_t total)
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const int percent = total > 0 ? static_cast<int>(std::clamp<std::int64_t>(current * 100 / total, 0, 100)) : 0;
    if (interactive_) {
        std::string bar(BarWidth, ' ');
        std::fill_n(bar.begin(), percent * BarWidth / 100, '#');
        std::fprintf(out_, "\r\033[K%s [%s] %s", label_.c_str(), bar.c_str(), StatusText(current, total, elapsed).c_str());
        std::fflush(out_);
        return;
    }
    const int tenth = percent / 10;
    if (total > 0 && tenth > lastTenth_) {
        lastTenth_ = tenth;
        std::fprintf(out_, "  %s\n", StatusText(current, total, elapsed).c_str());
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
        std::fprintf(out_, "\r\033[K%s  %s\n", label_.c_str(), result.c_str());
    } else if (!result.empty()) {
        std::fprintf(out_, "  %s\n", result.c_str());
    }
    std::fflush(out_);
}

} // namespace vek
