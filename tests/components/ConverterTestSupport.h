#pragma once
// Shared by the converter component tests: libraries loaded, a queued main-thread dispatcher
// that the test pumps while it waits, short MPEG clips in a temporary folder, and a recorder
// of OnTerminate events (which may arrive on notification threads).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/MainThreadDispatcher.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {

class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
        vek::FFLogger().TriggerEventInMainThread = false;
        dispatcher_ = std::make_shared<vek::TQueuedDispatcher>();
        vek::SetMainThreadDispatcher(dispatcher_);
        converter_ = std::make_unique<vek::TConverterComponent>();
        converter_->Verbose = 0;
        converter_->OnTerminate = [this](vek::TObject* sender, const vek::TTerminateInfo& info) {
            EXPECT_EQ(sender, converter_.get());
            std::lock_guard lock(mutex_);
            terminates_.push_back(info);
        };
    }

    void TearDown() override
    {
        converter_.reset();
        vek::SetMainThreadDispatcher(nullptr);
        vek::FFLogger().TriggerEventInMainThread = true;
    }

    vek::TConverterComponent& C() { return *converter_; }

    // A one-second MPEG-2 program stream with MP2 audio, written once per test.
    std::filesystem::path Clip(double seconds = 1.0)
    {
        const std::filesystem::path path = dir_ / ("clip" + std::to_string(seconds) + ".mpg");
        if (!std::filesystem::exists(path)) {
            TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = seconds;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    static vek::TOutputOptions CopyOptions()
    {
        vek::TOutputOptions options;
        vek::TConverterComponent::InitOutputOptions(options);
        options.VideoCodec = "copy";
        options.AudioCodec = "copy";
        return options;
    }

    // Adds a task that copies the clip into out<n>.mkv; returns its index.
    int AddCopyTask(int n, const vek::TOutputOptions& options = CopyOptions(), double seconds = 1.0)
    {
        const int index = C().AddTask(Clip(seconds).string());
        EXPECT_GE(index, 0) << C().LastErrMsg();
        EXPECT_TRUE(C().SetOutputFile(index, Output(n).string(), &options)) << C().LastErrMsg();
        return index;
    }
    std::filesystem::path Output(int n) const { return dir_ / ("out" + std::to_string(n) + ".mkv"); }

    // Pumps the main-thread queue until pred holds; false after the timeout.
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            dispatcher_->WaitAndProcess(10);
        }
        dispatcher_->ProcessPending();
        return true;
    }

    // Pumps until the final OnTerminate has come, or until nothing of the run is left to
    // happen: an event that is lost shows at once, not after a time-out. Whether it came.
    bool WaitForFinal()
    {
        WaitUntil([this] { return FinalSeen() || C().Idle(); });
        return FinalSeen();
    }

    std::vector<vek::TTerminateInfo> Terminates()
    {
        std::lock_guard lock(mutex_);
        return terminates_;
    }
    bool FinalSeen()
    {
        std::lock_guard lock(mutex_);
        return !terminates_.empty() && terminates_.back().TaskIndex == -1;
    }

    TTempDir dir_{"vekconverter"};
    std::shared_ptr<vek::TQueuedDispatcher> dispatcher_;
    std::unique_ptr<vek::TConverterComponent> converter_;
    std::mutex mutex_;
    std::vector<vek::TTerminateInfo> terminates_;
};

} // namespace vektest
