// Faults around a conversion run through the converter component: an output folder that
// cannot be written, a file-size limit reached mid-run, an input removed or truncated while
// it is read, stops at random moments, and many add/start/stop/clear cycles.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// An output is either absent or a file the libraries open and find packets in.
void ExpectPlayableOrAbsent(const fs::path& path, const std::string& context, bool mustExist = false)
{
    if (!fs::exists(path)) {
        EXPECT_FALSE(mustExist) << context << ": what was converted is gone";
        return;
    }
    ASSERT_GT(fs::file_size(path), 0u) << context << ": empty output left";
    TFixtureProbe probe;
    ASSERT_NO_THROW(probe = ProbeMediaFixture(path, true)) << context << ": unreadable output left";
    ASSERT_FALSE(probe.Streams.empty()) << context;
    std::int64_t packets = 0;
    for (const TFixtureStream& stream : probe.Streams) {
        packets += stream.PacketCount;
    }
    EXPECT_GT(packets, 0) << context << ": output without packets left";
}

// Whether a file can be created in folder (root ignores the permission bits).
bool CanCreateIn(const fs::path& folder)
{
    const fs::path probe = folder / "vek-write-probe";
    const bool ok = static_cast<bool>(std::ofstream(probe));
    std::error_code error;
    fs::remove(probe, error);
    return ok;
}

class FaultConverterTest : public ConverterTest {
protected:
    void ClearEvents()
    {
        std::lock_guard lock(mutex_);
        terminates_.clear();
    }

    // Runs one task to its end and returns its terminate record.
    vek::TTerminateInfo RunOne(const fs::path& input, const fs::path& output,
                               const vek::TOutputOptions& options = CopyOptions())
    {
        const int index = C().AddTask(input.string());
        EXPECT_GE(index, 0) << C().LastErrMsg();
        EXPECT_TRUE(C().SetOutputFile(index, output.string(), &options)) << C().LastErrMsg();
        C().StartTask(1);
        EXPECT_TRUE(WaitForFinal());
        const auto events = Terminates();
        EXPECT_EQ(events.size(), 2u);
        return events.empty() ? vek::TTerminateInfo{} : events.front();
    }

    static vek::TOutputOptions EncodeOptions()
    {
        vek::TOutputOptions options;
        vek::TConverterComponent::InitOutputOptions(options);
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        return options;
    }
};

TEST_F(FaultConverterTest, OutputFolderNotWritableGivesAnErrorAndNoFile)
{
    std::vector<fs::path> folders;
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (!CanCreateIn(locked)) {
        folders.push_back(locked);
    }
    // Root writes through permission bits; sysfs refuses new files to everyone.
    if (fs::is_directory("/sys") && !CanCreateIn("/sys")) {
        folders.push_back("/sys");
    }
    if (folders.empty()) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "no folder here refuses writes";
    }
    for (const fs::path& folder : folders) {
        ClearEvents();
        C().ClearTasks();
        const fs::path output = folder / "vek-fault-out.mkv";
        const int index = C().AddTask(Clip().string());
        ASSERT_GE(index, 0) << C().LastErrMsg();
        const vek::TOutputOptions options = CopyOptions();
        // The output is created when it is added, or at the latest when the run starts.
        if (!C().SetOutputFile(index, output.string(), &options)) {
            EXPECT_NE(C().LastErrMsg().find(output.string()), std::string::npos) << C().LastErrMsg();
        } else {
            C().StartTask(1);
            ASSERT_TRUE(WaitForFinal());
            const auto events = Terminates();
            ASSERT_EQ(events.size(), 2u);
            EXPECT_TRUE(events.front().ErrorOccurred) << folder;
            EXPECT_NE(events.front().ErrorMessage.find("vek-fault-out.mkv"), std::string::npos)
                << events.front().ErrorMessage;
        }
        EXPECT_FALSE(fs::exists(output)) << folder;
    }
    fs::permissions(locked, fs::perms::owner_all);
}

// The process's file-size limit for the scope; SIGXFSZ ignored so that a write past the
// limit fails with EFBIG instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST_F(FaultConverterTest, FileSizeLimitMidRunGivesAClearErrorAndNoFileLeft)
{
    const fs::path input = Clip(3.0);
    const std::uintmax_t inputSize = fs::file_size(input);
    const fs::path output = dir_ / "limited.mpg";
    vek::TOutputOptions options = CopyOptions();
    vek::TTerminateInfo info;
    {
        // Room for the header and some packets, not for the whole copy.
        TFileSizeLimit limit(static_cast<rlim_t>(inputSize / 3));
        info = RunOne(input, output, options);
    }
    EXPECT_TRUE(info.ErrorOccurred);
    EXPECT_FALSE(info.Finished);
    EXPECT_NE(info.ErrorMessage, "");
    EXPECT_FALSE(fs::exists(output)) << "a partial output of " << fs::file_size(output) << " bytes was left";
}

struct TInputFault {
    const char* Name;
    void (*Apply)(const fs::path& input);
};

const TInputFault kInputFaults[] = {
    {"removed", [](const fs::path& input) { fs::remove(input); }},
    {"truncated", [](const fs::path& input) { fs::resize_file(input, fs::file_size(input) / 2); }},
    {"emptied", [](const fs::path& input) { fs::resize_file(input, 0); }},
};

TEST_F(FaultConverterTest, InputRemovedOrTruncatedWhileConvertingEndsTheRun)
{
    for (const TInputFault& fault : kInputFaults) {
        SCOPED_TRACE(fault.Name);
        ClearEvents();
        C().ClearTasks();
        const fs::path input = dir_ / (std::string("input-") + fault.Name + ".mpg");
        fs::copy_file(Clip(4.0), input, fs::copy_options::overwrite_existing);
        const fs::path output = dir_ / (std::string("out-") + fault.Name + ".avi");
        const int index = C().AddTask(input.string());
        ASSERT_GE(index, 0) << C().LastErrMsg();
        const vek::TOutputOptions options = EncodeOptions();
        ASSERT_TRUE(C().SetOutputFile(index, output.string(), &options)) << C().LastErrMsg();
        std::atomic<bool> progressed{false};
        C().TriggerEventInMainThread = false;
        C().SetProgressInterval(100);
        C().OnProgress = [&](vek::TObject*, vek::PProgressInfo) { progressed = true; };
        C().StartTask(1);
        ASSERT_TRUE(WaitUntil([&] { return progressed.load() || FinalSeen(); }));
        fault.Apply(input);
        ASSERT_TRUE(WaitForFinal()) << "the run did not end";
        C().OnProgress = nullptr;
        // Frames were converted before the fault: the input ends there and they stay.
        ExpectPlayableOrAbsent(output, fault.Name, true);
    }
}

TEST_F(FaultConverterTest, StopAtRandomMomentsLeavesAPlayableOutputOrNone)
{
    const fs::path input = Clip(1.0);
    const vek::TOutputOptions options = EncodeOptions();
    // How long a whole run takes here, so the stops spread over all of it.
    const auto begin = std::chrono::steady_clock::now();
    RunOne(input, dir_ / "whole.avi", options);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ExpectPlayableOrAbsent(dir_ / "whole.avi", "whole run");

    std::mt19937 random(20101010);
    std::uniform_int_distribution<long> delay(0, static_cast<long>(whole.count()) * 6 / 5);
    for (int run = 0; run < 100; ++run) {
        ClearEvents();
        C().ClearTasks();
        const fs::path output = dir_ / ("stopped" + std::to_string(run) + ".avi");
        const int index = C().AddTask(input.string());
        ASSERT_GE(index, 0) << C().LastErrMsg();
        ASSERT_TRUE(C().SetOutputFile(index, output.string(), &options)) << C().LastErrMsg();
        C().StartTask(1);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        C().Stop(true);
        ASSERT_TRUE(WaitForFinal()) << "run " << run;
        ExpectPlayableOrAbsent(output, "run " + std::to_string(run));
        if (HasFatalFailure()) {
            return;
        }
        std::error_code error;
        fs::remove(output, error);
    }
}

TEST_F(FaultConverterTest, HundredCyclesOfAddStartStopClear)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        ClearEvents();
        AddCopyTask(0);
        AddCopyTask(1);
        C().StartTask(2);
        if (cycle % 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 7));
        }
        C().Stop(true);
        ASSERT_TRUE(WaitForFinal()) << "cycle " << cycle << " did not end";
        EXPECT_EQ(Terminates().size(), 3u) << "cycle " << cycle;
        ASSERT_NO_THROW(C().ClearTasks()) << "cycle " << cycle;
        EXPECT_EQ(C().TaskCount(), 0);
    }
}

} // namespace
} // namespace vektest
