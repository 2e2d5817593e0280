// The converter component's properties, records, task list, guards and output time stamp.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/LocalTime.h"
#include "platform/ProgramFolder.h"
#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

TEST_F(ConverterTest, StartsWithThePublishedDefaults)
{
    EXPECT_EQ(C().Version(), "3.3");
    EXPECT_FALSE(C().Preview());
    EXPECT_FALSE(C().PreviewBitmap());
    EXPECT_EQ(C().ProgressInterval(), 500);
    EXPECT_EQ(C().ThreadPriority, vek::tpNormal);
    EXPECT_TRUE(C().TriggerEventInMainThread);
    // Verbose is read from a newly built component rather than from C().
    EXPECT_EQ(vek::TConverterComponent().Verbose, 1);
    EXPECT_EQ(C().TaskCount(), 0);
    EXPECT_EQ(C().NextTaskIndex(), -1);
    EXPECT_FALSE(C().Working());
    EXPECT_NE(C().AVProbe(), nullptr);
    EXPECT_TRUE(C().AVLibLoaded());
}

TEST_F(ConverterTest, LoadAVLibUsesTheFolderBesideTheProgram)
{
    // The loader's path is saved and restored at the end, so whatever LoadAVLib sets does not
    // carry over into later tests.
    const std::string previous = vek::FFmpegLoader().LibraryPath();
    EXPECT_EQ(vek::DefaultLibAVFolder(), vek::ProgramFolder() + "LibAV");
    // The folder holds no libraries here: the system's copies are taken.
    EXPECT_TRUE(C().LoadAVLib()) << C().LastErrMsg();
    EXPECT_EQ(vek::FFmpegLoader().LibraryPath(), vek::DefaultLibAVFolder());
    EXPECT_TRUE(C().AVLibLoaded());
    vek::FFmpegLoader().SetLibraryPath(previous);
}

TEST_F(ConverterTest, ProgressIntervalIsAtLeast100)
{
    // Values below 100, including negative ones, are stored as 100; anything from 100 up is stored
    // unchanged.
    for (const auto& [given, stored] : {std::pair{50, 100}, {100, 100}, {101, 101}, {-5, 100}, {2000, 2000}}) {
        C().SetProgressInterval(given);
        EXPECT_EQ(C().ProgressInterval(), stored) << given;
    }
}

TEST_F(ConverterTest, InitOptionsRestoreEveryDefault)
{
    // Every field is first given a value other than its default, so each check below proves a
    // reset rather than an untouched default.
    vek::TInputOptions in;
    in.FileName = "x";
    in.StartTime = 5;
    in.ProgramID = 3;
    in.ExtOptions = "a=b";
    C().InitInputOptions(in);
    EXPECT_EQ(in.FileName, "");
    EXPECT_EQ(in.StartTime, vek::NoTimeValue);
    EXPECT_EQ(in.ProgramID, -1);
    EXPECT_EQ(in.ExtOptions, "");

    vek::TOutputOptions out;
    out.AudioCodec = "mp2";
    out.MuxDelay = 3;
    out.DefaultNorm = 2;
    out.Metadata.TimeStamp = 0;
    out.Metadata.Title = "t";
    C().InitOutputOptions(out);
    EXPECT_EQ(out.AudioCodec, "");
    EXPECT_EQ(out.MuxDelay, -1.0f);
    EXPECT_EQ(out.AudioVolume, -1);
    EXPECT_EQ(out.VideoSync, -1);
    EXPECT_EQ(out.StartTime, vek::NoTimeValue);
    EXPECT_EQ(out.RecordingTime, vek::NoTimeValue);
    EXPECT_EQ(out.DefaultNorm, 1);
    // -1 is the "unset" time stamp; the time stamp test further down shows that 0 would mean
    // "now".
    EXPECT_EQ(out.Metadata.TimeStamp, -1.0);
    EXPECT_EQ(out.Metadata.Title, "");
}

TEST_F(ConverterTest, AddTaskFailuresLeaveTheListUnchanged)
{
    // A missing input fails with -1, and the message names the file.
    EXPECT_EQ(C().AddTask((dir_ / "missing.mpg").string()), -1);
    EXPECT_NE(C().LastErrMsg().find("missing.mpg"), std::string::npos) << C().LastErrMsg();

    vek::TInputOptions options;
    C().InitInputOptions(options);
    // In the input case the size option is applied, so the bad size rejects the task with the same
    // message that SetOutputFile gives.
    options.ExtOptions = "s=huge";
    EXPECT_EQ(C().AddTask(Clip().string(), &options), -1);
    EXPECT_EQ(C().LastErrMsg(), "Incorrect frame size");
    EXPECT_EQ(C().TaskCount(), 0);
}

TEST_F(ConverterTest, AddTaskKeepsTheRecordAndAttachesAProbe)
{
    vek::TInputOptions options;
    C().InitInputOptions(options);
    options.StartTime = 200000;
    options.ExtOptions = "Vcodec=copy";
    const int task = C().AddTask(Clip().string(), &options);
    ASSERT_EQ(task, 0) << C().LastErrMsg();
    // The task keeps its own copy of the record, file name included, and the input was opened with
    // the start time already applied, as the time stamp offset shows.
    const vek::TFFmpeg& e = C().Task(task);
    ASSERT_NE(e.InputOptions[0], nullptr);
    EXPECT_EQ(e.InputOptions[0]->FileName, Clip().string());
    EXPECT_EQ(e.InputOptions[0]->StartTime, 200000);
    EXPECT_LE(e.InputTsOffset[0], -200000); // the input was opened at the start time
    EXPECT_NE(e.VideoStreamCopy, 0); // codec names are applied in the input case
    ASSERT_NE(C().AVProbes(task, 0), nullptr);
    EXPECT_EQ(C().AVProbes(task, 0)->VideoStreamCount(), 1);
    EXPECT_EQ(C().AVProbes(task, 0)->AudioStreamCount(), 1);
    // There is only one input, so probe slot 1 is empty. A task index past the list throws
    // instead.
    EXPECT_EQ(C().AVProbes(task, 1), nullptr);
    EXPECT_THROW(C().AVProbes(1, 0), std::out_of_range);
}

TEST_F(ConverterTest, RemoveTaskMovesLaterTasksDown)
{
    AddCopyTask(0);
    AddCopyTask(1);
    AddCopyTask(2);
    // The address of the third task is kept to show that removal shifts the same object down
    // rather than a copy of it.
    const vek::TFFmpeg* third = &C().Task(2);
    C().RemoveTask(1);
    ASSERT_EQ(C().TaskCount(), 2);
    EXPECT_EQ(&C().Task(1), third);
    // After the removal only indices 0 and 1 remain, so index 2 is out of range.
    EXPECT_THROW(C().RemoveTask(2), std::out_of_range);
}

TEST_F(ConverterTest, TwentyFirstOutputIsRefused)
{
    const int task = C().AddTask(Clip().string());
    ASSERT_EQ(task, 0);
    const vek::TOutputOptions options = CopyOptions();
    for (int n = 0; n < 20; ++n) {
        // Each task takes at most 20 outputs. The next one fails with a message, while a bad task
        // index throws.
        ASSERT_TRUE(C().SetOutputFile(task, Output(n).string(), &options)) << n << ": " << C().LastErrMsg();
    }
    EXPECT_FALSE(C().SetOutputFile(task, Output(20).string(), &options));
    EXPECT_EQ(C().LastErrMsg(), "max output files 20 reached");
    EXPECT_THROW(C().SetOutputFile(1, Output(21).string(), &options), std::out_of_range);
}

TEST_F(ConverterTest, OutputRecordIsCopiedWithItsFileName)
{
    const int task = C().AddTask(Clip().string());
    vek::TOutputOptions options = CopyOptions();
    options.Metadata.Title = "A title";
    options.Metadata.Year = 2009;
    options.AudioLanguage = "ger";
    ASSERT_TRUE(C().SetOutputFile(task, Output(0).string(), &options)) << C().LastErrMsg();
    const vek::TFFmpeg& e = C().Task(task);
    ASSERT_NE(e.OutputOptions[0], nullptr);
    EXPECT_EQ(e.OutputOptions[0]->FileName, Output(0).string());
    EXPECT_EQ(e.OutputOptions[0]->Metadata.Title, "A title");
    // The record's title and year also reach the output's container metadata, the year written as
    // decimal text.
    const AVDictionaryEntry* title = ff::av_dict_get(e.OutputFiles[0]->metadata, "title", nullptr, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->value, "A title");
    const AVDictionaryEntry* year = ff::av_dict_get(e.OutputFiles[0]->metadata, "year", nullptr, 0);
    ASSERT_NE(year, nullptr);
    EXPECT_STREQ(year->value, "2009");
}

// The output's creation time, or -1 when it has none.
std::int64_t CreationTime(const vek::TFFmpeg& e)
{
    // The value is read as UTC with timegm. strptime stops after the seconds, so any suffix is
    // ignored; -2 marks text that does not parse.
    const AVDictionaryEntry* entry = ff::av_dict_get(e.OutputFiles[0]->metadata, "creation_time", nullptr, 0);
    if (!entry) {
        return -1;
    }
    std::tm utc{};
    if (!strptime(entry->value, "%Y-%m-%dT%H:%M:%S", &utc)) {
        return -2;
    }
    return timegm(&utc);
}

TEST_F(ConverterTest, TimeStampZeroStampsNowMinusOneLeavesItUnset)
{
    // A local date-time made from a known Unix time should come back as exactly that Unix time.
    const double given = vek::UnixTimeToLocalDateTime(1234567890);
    struct TCase {
        double TimeStamp;
        std::int64_t Expected; // 0: the current time
    };
    for (const TCase& c : {TCase{0.0, 0}, TCase{-1.0, -1}, TCase{-2.5, -1}, TCase{given, 1234567890}}) {
        // Clearing the list on each pass keeps the task at index 0 and lets Output(0) be set up
        // again.
        C().ClearTasks();
        const int task = C().AddTask(Clip().string());
        vek::TOutputOptions options = CopyOptions();
        options.Metadata.TimeStamp = c.TimeStamp;
        const std::time_t before = std::time(nullptr);
        ASSERT_TRUE(C().SetOutputFile(task, Output(0).string(), &options)) << C().LastErrMsg();
        const std::int64_t stamp = CreationTime(C().Task(task));
        if (c.Expected == 0) {
            // One second of slack on each side covers the clock ticking over between the reading
            // taken before and the one taken after.
            EXPECT_GE(stamp, before - 1);
            EXPECT_LE(stamp, std::time(nullptr) + 1);
        } else {
            EXPECT_EQ(stamp, c.Expected) << c.TimeStamp;
        }
    }
}

// Each guarded operation, run after a run ended and before ClearTasks.
struct TGuardCase {
    const char* Name;
    std::function<void(vek::TConverterComponent&, const std::string& clip)> Call;
};

class ConverterGuard : public ConverterTest, public ::testing::WithParamInterface<TGuardCase> {};

// StartTask(0) runs the task inside the call, so the run has ended here, yet the component still
// counts as working until ClearTasks.
TEST_P(ConverterGuard, RaisesWhileWorkingUntilClearTasks)
{
    AddCopyTask(0);
    C().StartTask(0);
    ASSERT_TRUE(C().AllDone());
    ASSERT_TRUE(C().Working());
    try {
        GetParam().Call(C(), Clip().string());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // Every guarded operation raises a runtime_error whose text is built from the operation's
        // own name.
        EXPECT_EQ(std::string(e.what()), std::string("Cannot ") + GetParam().Name + " while working.");
    }
    C().ClearTasks();
    EXPECT_FALSE(C().Working());
    EXPECT_EQ(C().TaskCount(), 0);
    // Once the tasks are cleared, adding a task works again.
    EXPECT_EQ(C().AddTask(Clip().string()), 0) << C().LastErrMsg();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ConverterGuard,
    ::testing::Values(
        TGuardCase{"AddTask", [](vek::TConverterComponent& c, const std::string& clip) { c.AddTask(clip); }},
        TGuardCase{"SetOutputFile",
                   [](vek::TConverterComponent& c, const std::string& clip) { c.SetOutputFile(0, clip + ".mkv"); }},
        TGuardCase{"RemoveTask", [](vek::TConverterComponent& c, const std::string&) { c.RemoveTask(0); }},
        TGuardCase{"StartTask", [](vek::TConverterComponent& c, const std::string&) { c.StartTask(1); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConverterTest, ClearTasksIsRefusedBeforeTheFinalEvent)
{
    AddCopyTask(0);
    // Marshalled progress: the worker waits in its final report until the test pumps.
    C().OnProgress = [](vek::TObject*, vek::PProgressInfo) {};
    // Starts on a worker. The run cannot end before the test pumps, so ClearTasks below is bound
    // to run mid-run.
    C().StartTask(1);
    try {
        C().ClearTasks();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot ClearTasks while working.");
    }
    ASSERT_TRUE(WaitForFinal());
    // The final event can arrive before AllDone turns true, so the test waits for either state and
    // then requires AllDone.
    ASSERT_TRUE(WaitUntil([this] { return C().AllDone() || C().Idle(); }));
    ASSERT_TRUE(C().AllDone());
    C().ClearTasks();
    EXPECT_EQ(C().TaskCount(), 0);
    // A successful ClearTasks leaves no error message.
    EXPECT_EQ(C().LastErrMsg(), "");
}

// TasksAtOnce 0 runs the list inside StartTask; 1 runs it on a worker thread.
struct TEmptyCase {
    const char* Name;
    int TasksAtOnce;
};

class ConverterEmptyRun : public ConverterTest, public ::testing::WithParamInterface<TEmptyCase> {};

TEST_P(ConverterEmptyRun, EndsAtOnceWithTheFinalEvent)
{
    // With no tasks, the run in either mode raises only the final event.
    C().StartTask(GetParam().TasksAtOnce);
    ASSERT_TRUE(WaitForFinal());
    EXPECT_TRUE(C().AllDone());
    const auto events = Terminates();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].TaskIndex, -1);
    EXPECT_TRUE(events[0].Finished);
    EXPECT_FALSE(events[0].ErrorOccurred);
    EXPECT_EQ(events[0].ErrorMessage, "");
    // Even an empty run leaves the component working, so AddTask raises until ClearTasks.
    EXPECT_THROW(C().AddTask(Clip().string()), std::runtime_error);
    C().ClearTasks();
    EXPECT_FALSE(C().Working());
}

INSTANTIATE_TEST_SUITE_P(Modes, ConverterEmptyRun,
                         ::testing::Values(TEmptyCase{"InCallingThread", 0}, TEmptyCase{"Threaded", 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest
