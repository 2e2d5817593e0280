// The session's log: lines logged on worker threads (the components' own and the media
// libraries' through their callback) reach the log window without the worker waiting for
// the window thread; the history is bounded and says what it left out.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdarg>
#include <thread>

#include "app/ui/bridge/TLogCollector.h"
#include "app/ui/dialogs/TLogWindow.h"
#include "media/FFLogger.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Feeds the libraries' callback as the libraries do.
void LibraryLine(int level, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vek::TFFLogger::LibraryCallback(nullptr, level, fmt, args);
    va_end(args);
}

class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        savedTrigger_ = vek::FFLogger().TriggerEventInMainThread;
        savedLevel_ = vek::FFLogger().LogLevel();
        vek::FFLogger().SetLogLevel(vek::llInfo);
    }
    void TearDown() override
    {
        vek::FFLogger().TriggerEventInMainThread = savedTrigger_;
        vek::FFLogger().SetLogLevel(savedLevel_);
    }

    bool savedTrigger_ = true;
    vek::TLogLevel savedLevel_ = vek::llInfo;
};

TEST_F(LogWindowTest, LinesFromAWorkerReachTheWindowWithoutTheWorkerWaiting)
{
    vek::TLogCollector collector;
    // The worker must never wait for the window thread: it joins below before the window
    // thread takes any event.
    ASSERT_FALSE(vek::FFLogger().TriggerEventInMainThread);
    vek::TLogWindow window(collector, nullptr);
    QSignalSpy added(&collector, &vek::TLogCollector::linesAdded);
    std::uint32_t workerId = 0;
    std::thread worker([&] {
        workerId = vek::CurrentThreadID();
        vek::FFLogger().Log(nullptr, vek::llWarning, "Cannot write the output: disk full");
        LibraryLine(16, "half a line, ");
        LibraryLine(16, "then its end\n");
    });
    worker.join();
    ASSERT_TRUE(added.wait(5000) || !added.isEmpty());
    const std::vector<vek::TLogLine> lines = collector.LinesAfter(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, QStringLiteral("Cannot write the output: disk full"));
    EXPECT_EQ(lines[0].Level, vek::llWarning);
    EXPECT_EQ(lines[0].ThreadID, workerId);
    EXPECT_EQ(lines[1].Text, QStringLiteral("half a line, then its end"));
    EXPECT_EQ(lines[1].Level, vek::llError);
    EXPECT_EQ(lines[1].ThreadID, workerId);
    EXPECT_EQ(lines[1].Number, lines[0].Number + 1);

    const QStringList shown = window.mmoLog()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("warning [%1] Cannot write the output: disk full").arg(workerId)))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("[%1] half a line, then its end").arg(workerId))) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral(" error ")));

    // Clear empties the view and the history; later lines still come.
    QTest::mouseClick(window.btnClear(), Qt::LeftButton);
    EXPECT_TRUE(window.mmoLog()->toPlainText().isEmpty());
    EXPECT_TRUE(collector.LinesAfter(0).empty());
    std::thread([] { vek::FFLogger().Log(nullptr, vek::llError, "after the clear"); }).join();
    ASSERT_TRUE(added.wait(5000));
    EXPECT_TRUE(window.mmoLog()->toPlainText().endsWith(QStringLiteral("after the clear")));
}

TEST_F(LogWindowTest, TheHistoryIsBoundedAndAWindowOpenedLateSaysWhatItMissed)
{
    vek::TLogCollector collector(nullptr, 10);
    QSignalSpy added(&collector, &vek::TLogCollector::linesAdded);
    std::thread([] {
        for (int i = 1; i <= 25; ++i)
            vek::FFLogger().LogFmt(nullptr, vek::llInfo, "line %d", i);
    }).join();
    ASSERT_TRUE(added.wait(5000) || !added.isEmpty());
    // One wake-up for the lines stored while the window thread was away.
    EXPECT_EQ(added.size(), 1);
    const std::vector<vek::TLogLine> kept = collector.LinesAfter(0);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().Text, QStringLiteral("line 16"));
    EXPECT_EQ(kept.back().Text, QStringLiteral("line 25"));
    EXPECT_EQ(collector.LinesAfter(20).size(), 5u);
    EXPECT_EQ(collector.LastNumber(), kept.back().Number);

    vek::TLogWindow window(collector, nullptr);
    const QStringList shown = window.mmoLog()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 10);
    EXPECT_TRUE(shown.front().endsWith(QStringLiteral("line 16")));

    // The window falls behind by more than the history holds: it says how much it missed.
    std::thread([] {
        for (int i = 26; i <= 50; ++i)
            vek::FFLogger().LogFmt(nullptr, vek::llInfo, "line %d", i);
    }).join();
    ASSERT_TRUE(added.wait(5000));
    const QStringList later = window.mmoLog()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(later.size(), 10 + 1 + 10);
    EXPECT_EQ(later[10], QStringLiteral("(15 lines left out)"));
    EXPECT_TRUE(later[11].endsWith(QStringLiteral("line 41")));
    EXPECT_TRUE(later.back().endsWith(QStringLiteral("line 50")));
}

TEST_F(LogWindowTest, TheCollectorTakesItsHandlerBackWhenItGoes)
{
    {
        vek::TLogCollector collector;
        EXPECT_TRUE(static_cast<bool>(vek::FFLogger().OnLog));
    }
    EXPECT_FALSE(static_cast<bool>(vek::FFLogger().OnLog));
    // A line logged now has nowhere to go and harms nothing.
    std::thread([] { vek::FFLogger().Log(nullptr, vek::llError, "nobody listens"); }).join();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vektest
