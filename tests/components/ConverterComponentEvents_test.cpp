// Runs that encode (frames decoded and re-encoded): custom hooks, preview bitmaps and
// progress as the handlers see them, the preview flags changed during a run, and the task
// probes after the engine has closed its inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

struct THookSeen {
    int FrameNumber;
    std::int64_t PTS;
    int Width;
    int Height;
    bool OnMainThread;
};

struct TPreviewSeen {
    int FrameNumber;
    int Width;
    int Height;
    bool OnMainThread;
};

// Encoding tasks with every event handler assigned; what each handler saw, per task.
class ConverterEventsTest : public ConverterTest {
protected:
    static constexpr int OutWidth = 96;
    static constexpr int OutHeight = 72;

    static vek::TOutputOptions EncodeOptions()
    {
        vek::TOutputOptions options;
        vek::TConverterComponent::InitOutputOptions(options);
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        options.FrameSize = std::to_string(OutWidth) + "x" + std::to_string(OutHeight);
        options.CustomHook = true;
        return options;
    }

    int AddEncodeTask(int n, double seconds = 1.0)
    {
        const vek::TOutputOptions options = EncodeOptions();
        return AddCopyTask(n, options, seconds);
    }

    void AssignHandlers()
    {
        C().OnCustomHook = [this](vek::TObject* sender, vek::PHookInfo info) {
            EXPECT_EQ(sender, &C());
            EXPECT_TRUE(info->Update); // in/out flags arrive with their entry values
            EXPECT_FALSE(info->StopHook);
            std::lock_guard lock(mutex_);
            hooks_[info->TaskIndex].push_back(THookSeen{info->FrameNumber, info->PTS, info->Bitmap->Width(),
                                                        info->Bitmap->Height(), dispatcher_->IsMainThread()});
        };
        C().OnPreviewBitmap = [this](vek::TObject* sender, const vek::TPreviewInfo& info) {
            EXPECT_EQ(sender, &C());
            std::lock_guard lock(mutex_);
            previews_[info.TaskIndex].push_back(TPreviewSeen{info.FrameNumber, info.Bitmap->Width(),
                                                             info.Bitmap->Height(), dispatcher_->IsMainThread()});
        };
        C().OnProgress = [this](vek::TObject* sender, vek::PProgressInfo info) {
            EXPECT_EQ(sender, &C());
            std::lock_guard lock(mutex_);
            progress_[info->TaskIndex].push_back(*info);
        };
    }

    // The pictures of the test clip, as the libraries count them.
    std::int64_t ClipFrames(double seconds = 1.0)
    {
        const TFixtureProbe probe = ProbeMediaFixture(Clip(seconds), true);
        return probe.First("video") ? probe.First("video")->PacketCount : -1;
    }

    // Hooks once per decoded picture on the worker, numbered from 1, with the input's size;
    // previews with the encoded size on the main thread; progress ending with the task's
    // final report; the output re-encoded at the new size.
    void ExpectEventsOfTask(int task, std::int64_t frames)
    {
        std::lock_guard lock(mutex_);
        const std::vector<THookSeen>& hooks = hooks_[task];
        ASSERT_EQ(static_cast<std::int64_t>(hooks.size()), frames) << "task " << task;
        for (size_t i = 0; i < hooks.size(); ++i) {
            EXPECT_EQ(hooks[i].FrameNumber, static_cast<int>(i) + 1) << "task " << task;
            EXPECT_EQ(hooks[i].Width, 160);
            EXPECT_EQ(hooks[i].Height, 120);
            EXPECT_FALSE(hooks[i].OnMainThread);
            if (i > 0) {
                EXPECT_GT(hooks[i].PTS, hooks[i - 1].PTS) << "task " << task << " frame " << i + 1;
            }
        }
        const std::vector<TPreviewSeen>& previews = previews_[task];
        EXPECT_FALSE(previews.empty()) << "task " << task; // the first picture is always shown
        for (const TPreviewSeen& p : previews) {
            EXPECT_EQ(p.Width, OutWidth);
            EXPECT_EQ(p.Height, OutHeight);
            EXPECT_TRUE(p.OnMainThread);
            EXPECT_GE(p.FrameNumber, 1);
            EXPECT_LE(p.FrameNumber, frames);
        }
        const std::vector<vek::TProgressInfo>& progress = progress_[task];
        ASSERT_FALSE(progress.empty()) << "task " << task;
        EXPECT_EQ(progress.back().FileIndex, -1);
        EXPECT_EQ(progress.back().FrameNumber, frames);
        EXPECT_GT(progress.back().CurrentSize, 0);
        for (size_t i = 0; i + 1 < progress.size(); ++i) {
            EXPECT_EQ(progress[i].FileIndex, 0);
            EXPECT_LE(progress[i].FrameNumber, progress[i + 1].FrameNumber);
        }
        const TFixtureProbe out = ProbeMediaFixture(Output(task), true);
        ASSERT_NE(out.First("video"), nullptr);
        EXPECT_EQ(out.First("video")->CodecName, "mpeg4");
        EXPECT_EQ(out.First("video")->Width, OutWidth);
        EXPECT_EQ(out.First("video")->Height, OutHeight);
        EXPECT_EQ(out.First("video")->PacketCount, frames);
        ASSERT_NE(out.First("audio"), nullptr);
        EXPECT_EQ(out.First("audio")->CodecName, "mp2");
    }

    // Every task ended once, finished and without error, and the final event came last.
    void ExpectTasksEndedThenFinal(int tasks)
    {
        const auto events = Terminates();
        ASSERT_EQ(events.size(), static_cast<size_t>(tasks) + 1);
        std::vector<int> ended;
        for (int i = 0; i < tasks; ++i) {
            const vek::TTerminateInfo& e = events[static_cast<size_t>(i)];
            ended.push_back(e.TaskIndex);
            EXPECT_TRUE(e.Finished) << e.TaskIndex;
            EXPECT_FALSE(e.ErrorOccurred) << e.ErrorMessage;
        }
        std::sort(ended.begin(), ended.end());
        for (int i = 0; i < tasks; ++i) {
            EXPECT_EQ(ended[static_cast<size_t>(i)], i);
        }
        EXPECT_EQ(events.back().TaskIndex, -1);
        EXPECT_TRUE(events.back().Finished);
    }

    std::map<int, std::vector<THookSeen>> hooks_;
    std::map<int, std::vector<TPreviewSeen>> previews_;
    std::map<int, std::vector<vek::TProgressInfo>> progress_;
};

TEST_F(ConverterEventsTest, EncodingTaskRaisesHooksPreviewsAndProgress)
{
    C().SetPreviewBitmap(true);
    ASSERT_EQ(AddEncodeTask(0), 0);
    AssignHandlers();
    C().StartTask(1);
    ASSERT_TRUE(WaitForFinal());
    ExpectTasksEndedThenFinal(1);
    ExpectEventsOfTask(0, ClipFrames());
}

// Three tasks, two at a time, every handler assigned: what must stay clean under the
// thread checker. The events of each task arrive complete and under its own index.
TEST_F(ConverterEventsTest, ThreeTasksOnTwoThreadsWithEveryEventAssigned)
{
    C().SetPreviewBitmap(true);
    C().SetProgressInterval(100);
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(AddEncodeTask(n), n);
    }
    AssignHandlers();
    C().StartTask(2);
    ASSERT_TRUE(WaitForFinal());
    ExpectTasksEndedThenFinal(3);
    const std::int64_t frames = ClipFrames();
    for (int n = 0; n < 3; ++n) {
        ExpectEventsOfTask(n, frames);
    }
    C().ClearTasks();
    EXPECT_EQ(C().TaskCount(), 0);
}

TEST_F(ConverterEventsTest, HookHandlerCanStopHookingForTheRestOfTheTask)
{
    ASSERT_EQ(AddEncodeTask(0), 0);
    std::atomic<int> calls{0};
    C().OnCustomHook = [&](vek::TObject*, vek::PHookInfo info) {
        if (++calls == 3) {
            info->StopHook = true;
        }
    };
    C().StartTask(1);
    ASSERT_TRUE(WaitForFinal());
    ExpectTasksEndedThenFinal(1);
    EXPECT_EQ(calls.load(), 3);
}

TEST_F(ConverterEventsTest, PreviewPropertiesUpdateEveryTaskAtOnce)
{
    ASSERT_EQ(AddEncodeTask(0), 0);
    C().SetPreviewBitmap(true); // after the task was added
    ASSERT_EQ(AddEncodeTask(1), 1);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(C().Task(n).CurrentPreviewFlags(), 2) << n;
    }
    C().SetPreview(true);
    EXPECT_EQ(C().Task(0).CurrentPreviewFlags(), 3);
    C().SetPreviewBitmap(false);
    EXPECT_EQ(C().Task(1).CurrentPreviewFlags(), 1);
    C().SetPreview(false);
    EXPECT_EQ(C().Task(0).CurrentPreviewFlags(), 0);
}

// The main thread switches the preview while two workers read and use the flags. Once it
// is off, at most the picture a worker had already taken per task still arrives.
TEST_F(ConverterEventsTest, PreviewSwitchedWhileTasksRun)
{
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(AddEncodeTask(n, 3.0), n);
    }
    AssignHandlers();
    C().StartTask(2);
    for (int i = 0; i < 20 && !FinalSeen(); ++i) {
        C().SetPreviewBitmap(i % 2 == 0);
        WaitUntil([] { return false; }, 20);
    }
    C().SetPreviewBitmap(false);
    size_t before = 0;
    {
        std::lock_guard lock(mutex_);
        before = previews_[0].size() + previews_[1].size();
    }
    ASSERT_TRUE(WaitForFinal());
    ExpectTasksEndedThenFinal(2);
    std::lock_guard lock(mutex_);
    EXPECT_LE(previews_[0].size() + previews_[1].size(), before + 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(C().Task(n).CurrentPreviewFlags(), 0);
    }
}

// The engine closes its inputs when a run ends; the task probes have their own opening of
// the files and still answer afterwards, with what they answered before.
TEST_F(ConverterEventsTest, TaskProbesStayReadableAfterTheRun)
{
    vek::TInputOptions input;
    vek::TConverterComponent::InitInputOptions(input);
    input.FileFormat = "mpeg";
    const int task = C().AddTask(Clip().string(), &input);
    ASSERT_EQ(task, 0) << C().LastErrMsg();
    const vek::TOutputOptions output = EncodeOptions();
    ASSERT_TRUE(C().SetOutputFile(task, Output(0).string(), &output)) << C().LastErrMsg();
    AddEncodeTask(1);

    vek::TAVProbe* probe = C().AVProbes(task, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->Owner());
    EXPECT_EQ(probe->FormatName(), "mpeg"); // opened as the engine's input was
    EXPECT_NE(probe->FormatContext(), C().Task(task).InputFiles[0]);
    std::string infoBefore;
    probe->GetFormatInfo(infoBefore);
    ASSERT_FALSE(infoBefore.empty());
    vek::TFileStreamInfo streamBefore;
    probe->GetFileStreamInfo(streamBefore);

    C().StartTask(2);
    ASSERT_TRUE(WaitForFinal());
    ExpectTasksEndedThenFinal(2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(C().Task(n).InputFiles[0], nullptr) << n; // the engine's own input is gone
    }

    ASSERT_EQ(C().AVProbes(task, 0), probe);
    probe->Refresh();
    std::string infoAfter;
    probe->GetFormatInfo(infoAfter);
    EXPECT_EQ(infoAfter, infoBefore);
    vek::TFileStreamInfo streamAfter;
    probe->GetFileStreamInfo(streamAfter);
    EXPECT_EQ(streamAfter.Duration, streamBefore.Duration);
    EXPECT_EQ(probe->VideoStreamCount(), 1);
    EXPECT_EQ(probe->AudioStreamCount(), 1);
    vek::TVideoStreamInfo video;
    probe->GetVideoStreamInfo(-1, video);
    EXPECT_EQ(video.Width, 160);
    ASSERT_NE(C().AVProbes(1, 0), nullptr);
    EXPECT_EQ(C().AVProbes(1, 0)->VideoStreamCount(), 1);
}

} // namespace
} // namespace vektest
