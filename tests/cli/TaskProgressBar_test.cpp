// The batch progress line: the speed (media seconds per second) is measured from a task's
// first report on and shown only once a second has passed since then; before that the line
// holds the percentage alone, never a figure made of almost no time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/TaskProgressBar.h"

namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

// What a bar wrote, and the time it reads.
class TBarOutput {
public:
    TBarOutput() : file_(open_memstream(&text_, &size_)) {}
    ~TBarOutput()
    {
        std::fclose(file_);
        std::free(text_);
    }
    TBarOutput(const TBarOutput&) = delete;
    TBarOutput& operator=(const TBarOutput&) = delete;

    std::FILE* File() const { return file_; }
    // Everything written since the last call.
    std::string Take()
    {
        std::fflush(file_);
        const std::string all(text_, size_);
        std::string fresh = all.substr(taken_);
        taken_ = all.size();
        return fresh;
    }
    vek::TTaskProgressBar::TClock Clock()
    {
        return [this] { return now; };
    }
    TTime now{};

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    size_t taken_ = 0;
    std::FILE* file_;
};

TEST(TaskProgressBarTest, SpeedOnlyOnceItMeansSomething)
{
    TBarOutput out;
    vek::TTaskProgressBar bar(out.File(), true, out.Clock());
    out.now = TTime{} + 100s;
    bar.Begin(1, 1, "title 1");
    out.Take();
    // The task had converted 20 s of a 100 s title before its first report reached the bar.
    bar.Update(20000000, 100000000);
    std::string line = out.Take();
    EXPECT_NE(line.find(" 20%"), std::string::npos) << line;
    EXPECT_EQ(line.find('x'), std::string::npos) << line;
    EXPECT_EQ(line.find("left"), std::string::npos) << line;

    out.now += 500ms;
    bar.Update(22000000, 100000000);
    line = out.Take();
    EXPECT_NE(line.find(" 22%"), std::string::npos) << line;
    EXPECT_EQ(line.find('x'), std::string::npos) << line;

    // 2 s later: 10 s more converted since the first report, 5x; 70 s left at that pace.
    out.now += 1500ms;
    bar.Update(30000000, 100000000);
    line = out.Take();
    EXPECT_NE(line.find(" 30%  5.0x  0:14 left"), std::string::npos) << line;

    // The next task measures anew.
    bar.End("done");
    bar.Begin(1, 1, "title 2");
    out.Take();
    bar.Update(50000000, 100000000);
    line = out.Take();
    EXPECT_EQ(line.find('x'), std::string::npos) << line;
}

TEST(TaskProgressBarTest, StatusTexts)
{
    EXPECT_EQ(vek::TTaskProgressBar::StatusText(42000000, 100000000, 0), " 42%");
    EXPECT_EQ(vek::TTaskProgressBar::StatusText(42000000, 100000000, 2.9), " 42%  2.9x  0:20 left");
    EXPECT_EQ(vek::TTaskProgressBar::StatusText(65000000, -1, 0), "1:05 done");
    EXPECT_EQ(vek::TTaskProgressBar::StatusText(65000000, -1, 1.5), "1:05 done  1.5x");
}

} // namespace
