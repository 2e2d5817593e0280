/*
 * Tests the FFLogger singleton. It covers how library av_log output is assembled into whole lines
 * per thread, context prefixes, level conversion and filtering, and component Log and LogFmt
 * calls. It also covers the single-instance rule, exceptions from the handler, and delivery on the
 * main thread through a queued dispatcher. The fixture loads the libraries, has lines delivered on
 * the thread that logged, and records each one under a mutex. Because the logger outlives each
 * test, TearDown clears the handler and turns main-thread delivery back on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/AssertionFailure.h"
#include "media/FFLogger.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "platform/ConvertError.h"
#include "platform/MainThreadDispatcher.h"

using namespace vek;

namespace {

// One line as the OnLog handler received it.
struct TDelivered {
    TObject* Sender;
    std::uint32_t ThreadID;
    TLogLevel Level;
    std::string Msg;
};

// Loads avutil with the log callback and records every delivered line.
class FFLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        logger_ = &FFLogger();
        // With this off, lines are delivered on the logging thread, so a test sees them as soon as
        // av_log returns, without pumping a dispatcher.
        logger_->TriggerEventInMainThread = false;
        logger_->SetLogLevel(llInfo);
        // Several threads may call the handler at once, hence the lock around lines_.
        logger_->OnLog = [this](TObject* sender, std::uint32_t tid, TLogLevel level, const std::string& msg) {
            std::lock_guard lock(mutex_);
            lines_.push_back({sender, tid, level, msg});
        };
    }
    void TearDown() override
    {
        logger_->OnLog = nullptr;
        logger_->TriggerEventInMainThread = true;
    }
    // Returns a copy taken under the lock, so the caller can inspect it while workers still log.
    std::vector<TDelivered> Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    TFFLogger* logger_ = nullptr;
    std::mutex mutex_;
    std::vector<TDelivered> lines_;
};

} // namespace

TEST(LogLevel, LibraryLevelConversions)
{
    const struct {
        int library;
        TLogLevel level;
    } cases[] = {{-8, llQuiet}, {-16, llQuiet}, {0, llPanic}, {7, llPanic}, {8, llFatal},   {16, llError},
                 {20, llError}, {24, llWarning}, {32, llInfo}, {40, llVerbose}, {48, llDebug}, {56, llDebug}};
    // Library levels between the named steps map down to the step below: 7 is still llPanic, 20
    // gives llError, 56 gives llDebug, and negatives give llQuiet.
    for (const auto& c : cases) {
        EXPECT_EQ(LogLevelFromLibrary(c.library), c.level) << c.library;
    }
    EXPECT_EQ(LibraryLevelFromLogLevel(llQuiet), -8);
    EXPECT_EQ(LibraryLevelFromLogLevel(llError), 16);
    EXPECT_EQ(LibraryLevelFromLogLevel(llDebug), 48);
}

TEST_F(FFLoggerTest, HalfLinesWaitForTheirLineFeed)
{
    // Without a line feed nothing is delivered; the half waits for the rest of its line.
    ff::av_log(nullptr, AV_LOG_INFO, "first half, ");
    EXPECT_TRUE(Lines().empty());
    ff::av_log(nullptr, AV_LOG_INFO, "second %d\n", 2);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The halves are joined, the printf arguments applied and the line feed dropped.
    EXPECT_EQ(lines[0].Msg, "first half, second 2");
    EXPECT_EQ(lines[0].Sender, logger_);
    EXPECT_EQ(lines[0].Level, llInfo);
    EXPECT_EQ(lines[0].ThreadID, CurrentThreadID());
}

TEST_F(FFLoggerTest, TwoLineFeedsGiveTwoLinesAndKeepTheRest)
{
    // Text after the last line feed stays pending until a later call ends it.
    ff::av_log(nullptr, AV_LOG_WARNING, "one\ntwo\nthree");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Msg, "one");
    EXPECT_EQ(lines[1].Msg, "two");
    EXPECT_EQ(lines[1].Level, llWarning);
    ff::av_log(nullptr, AV_LOG_WARNING, "\n");
    lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].Msg, "three");
}

TEST_F(FFLoggerTest, ContextPrefixStandsOnlyAtTheStartOfALine)
{
    AVCodecContext* ctx = ff::avcodec_alloc_context3(nullptr);
    ASSERT_NE(ctx, nullptr);
    // The library context begins with its AVClass pointer, whose item name the expected prefix
    // uses.
    const AVClass* cls = *reinterpret_cast<const AVClass**>(ctx);
    char expected[256];
    // One prefix holds the class name and the context's address in 16 hex digits; "part two" gets
    // no second prefix.
    std::snprintf(expected, sizeof expected, "[%s @ %016" PRIXPTR "]part one, part two", cls->item_name(ctx),
                  reinterpret_cast<std::uintptr_t>(ctx));
    ff::av_log(ctx, AV_LOG_ERROR, "part one, ");
    ff::av_log(ctx, AV_LOG_ERROR, "part two\n");
    // The context is freed before the lines are read; the pending text was formed during the
    // av_log calls.
    ff::avcodec_free_context(&ctx);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Msg, expected);
    EXPECT_EQ(lines[0].Level, llError);
}

TEST_F(FFLoggerTest, LibraryLinesAboveTheLevelAreIgnored)
{
    logger_->SetLogLevel(llError);
    // The logger passes its level to the library, AV_LOG_ERROR here, so the info line is dropped.
    EXPECT_EQ(ff::av_log_get_level(), AV_LOG_ERROR);
    ff::av_log(nullptr, AV_LOG_INFO, "dropped\n");
    ff::av_log(nullptr, AV_LOG_ERROR, "kept\n");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Msg, "kept");
}

TEST_F(FFLoggerTest, LongMessagesAreDeliveredWhole)
{
    // A single 5000-character line must come through unchanged.
    const std::string longText(5000, 'x');
    ff::av_log(nullptr, AV_LOG_INFO, "%s\n", longText.c_str());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Msg, longText);
}

TEST_F(FFLoggerTest, ThreadsInterleavingHalfLinesGetWholeLinesEach)
{
    // Two threads alternate: A half, B half, A end, B end.
    std::mutex m;
    // The step lambda waits for its turn number, runs its call, then hands the turn on. This fixes
    // the order 0 to 3 across the two threads.
    std::condition_variable cv;
    int turn = 0;
    auto step = [&](int mine, auto fn) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return turn == mine; });
        fn();
        ++turn;
        cv.notify_all();
    };
    std::atomic<std::uint32_t> idA{0}, idB{0};
    std::thread a([&] {
        idA = CurrentThreadID();
        step(0, [] { ff::av_log(nullptr, AV_LOG_INFO, "alpha "); });
        step(2, [] { ff::av_log(nullptr, AV_LOG_INFO, "ends\n"); });
    });
    std::thread b([&] {
        idB = CurrentThreadID();
        step(1, [] { ff::av_log(nullptr, AV_LOG_INFO, "beta "); });
        step(3, [] { ff::av_log(nullptr, AV_LOG_INFO, "done\n"); });
    });
    a.join();
    b.join();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Each thread's halves are joined with each other, not with the other thread's half logged in
    // between.
    EXPECT_EQ(lines[0].Msg, "alpha ends");
    EXPECT_EQ(lines[0].ThreadID, idA.load());
    EXPECT_EQ(lines[1].Msg, "beta done");
    EXPECT_EQ(lines[1].ThreadID, idB.load());
}

TEST_F(FFLoggerTest, ManyThreadsLoggingAtOnceNeverMixLines)
{
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                ff::av_log(nullptr, AV_LOG_INFO, "thread %d ", t);
                ff::av_log(nullptr, AV_LOG_INFO, "line %d\n", i);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    auto lines = Lines();
    // Four threads each write 200 lines of two halves, 800 lines in all.
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.Msg.c_str(), "thread %d line %d", &t, &i), 2) << l.Msg;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        // Each line must parse as one thread's two halves, and each thread's line numbers must
        // rise by one.
        EXPECT_EQ(i, next[t]++) << "lines of one thread arrive whole and in order";
    }
}

TEST_F(FFLoggerTest, ComponentMessagesFollowTheLevelRule)
{
    const struct {
        TLogLevel setting;
        TLogLevel message;
        bool delivered;
    } cases[] = {
        {llError, llWarning, false}, {llError, llVerbose, true}, {llError, llError, true},
        {llQuiet, llWarning, false}, {llQuiet, llVerbose, false}, {llDebug, llDebug, true},
        {llInfo, llDebug, false},    {llInfo, llInfo, true},
    };
    // Each case pairs a level setting with a message level and says whether both the plain and the
    // formatted component line come through.
    TObject sender;
    for (const auto& c : cases) {
        // Cleared without the lock: no other thread logs in this test.
        lines_.clear();
        logger_->SetLogLevel(c.setting);
        logger_->Log(&sender, c.message, "component text");
        logger_->LogFmt(&sender, c.message, "formatted %s %d", "text", 7);
        auto lines = Lines();
        ASSERT_EQ(lines.size(), c.delivered ? 2u : 0u) << c.setting << "/" << c.message;
        if (c.delivered) {
            EXPECT_EQ(lines[0].Sender, &sender);
            EXPECT_EQ(lines[0].Msg, "component text");
            EXPECT_EQ(lines[1].Msg, "formatted text 7");
            EXPECT_EQ(lines[1].Level, c.message);
        }
    }
}

TEST_F(FFLoggerTest, LevelTextByNameOrLibraryNumber)
{
    const struct {
        const char* text;
        TLogLevel level;
    } cases[] = {{"Warning", llWarning}, {"QUIET", llQuiet}, {"debug", llDebug}, {"20", llError},
                 {"-16", llQuiet},       {"48", llDebug},   {"info", llInfo}};
    // Each case starts from llVerbose, so a match shows the text was applied. Names match in any
    // letter case, and numbers convert as library levels: "20" gives llError.
    for (const auto& c : cases) {
        logger_->SetLogLevel(llVerbose);
        logger_->SetLogLevelText(c.text);
        EXPECT_EQ(logger_->LogLevel(), c.level) << c.text;
    }
    logger_->SetLogLevel(llInfo);
    try {
        // "loud" is neither a level name nor an integer, so a conversion error is thrown and the
        // level stays llInfo.
        logger_->SetLogLevelText("loud");
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'loud' is not a valid integer value");
    }
    EXPECT_EQ(logger_->LogLevel(), llInfo);
    logger_->SetLogLevel(llWarning);
    EXPECT_EQ(ff::av_log_get_level(), AV_LOG_WARNING) << "the libraries follow the logger's level";
}

TEST_F(FFLoggerTest, OnlyOneLoggerAtATime)
{
    try {
        // The constructor throws while an instance exists, and FFLogger keeps returning the
        // fixture's logger.
        TFFLogger second;
        FAIL() << "a second logger was created";
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "Allow creating only one instance of TFFLogger.");
    }
    EXPECT_EQ(&FFLogger(), logger_);
}

TEST_F(FFLoggerTest, WorkerLinesRunOnTheMainThreadWhenAsked)
{
    // Posted deliveries run only when this thread calls WaitAndProcess, so the handler runs on the
    // test thread.
    auto dispatcher = std::make_shared<TQueuedDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    logger_->TriggerEventInMainThread = true;
    std::thread::id handlerThread;
    logger_->OnLog = [&](TObject*, std::uint32_t, TLogLevel, const std::string& msg) {
        handlerThread = std::this_thread::get_id();
        // No lock is used here because the handler runs only on this thread, through the
        // dispatcher.
        lines_.push_back({nullptr, 0, llInfo, msg});
    };
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ff::av_log(nullptr, AV_LOG_INFO, "from the worker\n");
        logger_->Log(nullptr, llInfo, "component line");
        done = true;
    });
    // Pump the queue until the worker has made both calls.
    while (!done) {
        dispatcher->WaitAndProcess(10);
    }
    worker.join();
    // The dispatcher is removed so that later tests do not post to this local queue.
    SetMainThreadDispatcher(nullptr);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].Msg, "from the worker");
    EXPECT_EQ(lines_[1].Msg, "component line");
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(FFLoggerTest, HandlerExceptionReachesTheComponentCaller)
{
    logger_->OnLog = [](TObject*, std::uint32_t, TLogLevel, const std::string&) { throw std::runtime_error("handler"); };
    // A component Log call lets the handler's exception pass up to its caller.
    EXPECT_THROW(logger_->Log(nullptr, llError, "x"), std::runtime_error);
    // Library lines cannot throw back through C code: the exception is swallowed there.
    EXPECT_NO_THROW(ff::av_log(nullptr, AV_LOG_ERROR, "library line\n"));
}

// The switch between delivering on the window thread and on the logging thread is flipped
// while a worker logs (its own lines and the libraries'): each line started after a flip is
// delivered the new way. Under the thread checker this is also the check that the switch
// may be changed while workers read it.
TEST_F(FFLoggerTest, MainThreadSwitchMayFlipWhileAWorkerLogs)
{
    auto dispatcher = std::make_shared<TQueuedDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    struct TDelivery {
        std::uint32_t Thread;
        std::string Msg;
    };
    std::mutex deliveredLock;
    std::vector<TDelivery> delivered;
    logger_->OnLog = [&](TObject*, std::uint32_t, TLogLevel, const std::string& msg) {
        std::lock_guard lock(deliveredLock);
        delivered.push_back({CurrentThreadID(), msg});
    };
    const std::uint32_t mainId = CurrentThreadID();
    std::atomic<std::uint32_t> workerId{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        workerId = CurrentThreadID();
        while (!stop) {
            logger_->Log(nullptr, llInfo, "component line");
            ff::av_log(nullptr, AV_LOG_INFO, "library line\n");
        }
        ended = true;
    });
    // Pumps the window thread's queue until both kinds of line were delivered on thread
    // `on` after the first `from` deliveries; false when that does not come.
    auto bothDeliveredOn = [&](std::uint32_t on, size_t from) {
        // At most 20000 rounds of WaitAndProcess(1) bound the wait before the lambda gives up.
        for (int round = 0; round < 20000; ++round) {
            dispatcher->WaitAndProcess(1);
            std::lock_guard lock(deliveredLock);
            bool component = false;
            bool library = false;
            for (size_t i = from; i < delivered.size(); ++i) {
                component = component || (delivered[i].Thread == on && delivered[i].Msg == "component line");
                library = library || (delivered[i].Thread == on && delivered[i].Msg == "library line");
            }
            if (component && library) {
                return true;
            }
        }
        return false;
    };
    auto count = [&] {
        std::lock_guard lock(deliveredLock);
        return delivered.size();
    };
    // Wait until the worker has stored its ID, so bothDeliveredOn knows which thread to look for.
    while (workerId == 0) {
        std::this_thread::yield();
    }

    EXPECT_TRUE(bothDeliveredOn(workerId, 0)) << "switch off: lines are delivered on the worker";
    logger_->TriggerEventInMainThread = true;
    // count() is taken at the flip, so only deliveries after it are checked.
    EXPECT_TRUE(bothDeliveredOn(mainId, count())) << "switched on while the worker logs";
    logger_->TriggerEventInMainThread = false;
    EXPECT_TRUE(bothDeliveredOn(workerId, count())) << "switched off again";

    stop = true;
    // Pumping continues until the worker leaves its loop, so any of its lines still queued are
    // processed.
    while (!ended) {
        dispatcher->WaitAndProcess(1);
    }
    worker.join();
    // Runs whatever was posted last, before the dispatcher is removed.
    dispatcher->ProcessPending();
    SetMainThreadDispatcher(nullptr);
}
