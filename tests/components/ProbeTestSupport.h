#pragma once
// Shared by the probe tests: library loading, a log recorder, clips in a temporary folder,
// and the independent readings (straight from the media libraries) that expected texts
// are built from.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "components/AVProbe.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "tests/fixtures/LibAv.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {

inline std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string Printf(const char* fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// "hh:mm:ss.mmm" written out here rather than through the helper under test.
inline std::string ClockText(std::int64_t us)
{
    const std::int64_t s = us / 1000000;
    return Printf("%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, s / 3600, s / 60 % 60, s % 60,
                  us % 1000000 / 1000);
}

inline std::int64_t ToMicroseconds(std::int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AVRational{1, 1000000});
}

struct TLoggedLine {
    vek::TObject* Sender;
    vek::TLogLevel Level;
    std::string Msg;
};

// Loads the libraries and records what the logger delivers while a test runs.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
        vek::TFFLogger& logger = vek::FFLogger();
        logger.TriggerEventInMainThread = false;
        logger.SetLogLevel(vek::llInfo);
        logger.OnLog = [this](vek::TObject* sender, std::uint32_t, vek::TLogLevel level, const std::string& msg) {
            std::lock_guard lock(mutex_);
            logged_.push_back({sender, level, msg});
        };
    }
    void TearDown() override
    {
        vek::FFLogger().OnLog = nullptr;
        vek::FFLogger().TriggerEventInMainThread = true;
    }

    // The lines the given sender logged.
    std::vector<TLoggedLine> LoggedBy(const vek::TObject* sender)
    {
        std::lock_guard lock(mutex_);
        std::vector<TLoggedLine> lines;
        for (const TLoggedLine& l : logged_) {
            if (l.Sender == sender) {
                lines.push_back(l);
            }
        }
        return lines;
    }

    std::filesystem::path Clip(const std::string& name, const TMediaFixture& media)
    {
        const std::filesystem::path path = dir_ / name;
        WriteMediaFixture(path, media);
        return path;
    }

    TTempDir dir_{"vekprobe"};

private:
    std::mutex mutex_;
    std::vector<TLoggedLine> logged_;
};

} // namespace vektest
