// The application-wide error handler: exceptions that reach the event loop, or leave a
// guarded command, show a message box (warning icon for engine errors, error icon for the
// rest) with the application's title as caption and the full-stop rule applied, and the
// program keeps running.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "app/ui/start/ErrorGuard.h"
#include "app/ui/start/TApplicationErrorHandler.h"
#include "engine/FFmpegException.h"
#include "platform/ConvertError.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

using vek::TApplicationErrorHandler;

// The cases pin where a full stop is added. "frame 12" ends in '2', which sorts after '.', so it
// becomes "frame 12.". "(see log)" ends in ')', and the quote, '!', blank and dash all sort before
// '.', so those messages stay as given. "Done." already ends in '.' and gets no second one. The
// multibyte "ö" and the '/' sort after '.', so they gain a stop, and the empty message stays
// empty.
TEST(ErrorHandlerTest, AFullStopEndsMessagesWhoseLastCharacterSortsAfterIt)
{
    struct TCase {
        const char* Message;
        const char* Shown;
    };
    const TCase cases[] = {
        {"Cannot open file", "Cannot open file."},
        {"Unknown encoder 'libfoo'", "Unknown encoder 'libfoo'"}, // a quote sorts before "."
        {"Video BitRate is not a valid value!", "Video BitRate is not a valid value!"},
        {"Done.", "Done."},
        {"frame 12", "frame 12."},
        {"path /tmp/", "path /tmp/."},
        {"(see log)", "(see log)"},
        {"trailing blank ", "trailing blank "},
        {"ends with a dash -", "ends with a dash -"},
        {"Größe", "Größe."},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TApplicationErrorHandler::MessageText(QString::fromUtf8(c.Message)).toStdString(), c.Shown);
}

// Throws error from an event of the running loop and reads the box the handler shows.
TBoxSeen ShownFor(std::function<void()> thrower, bool& kept)
{
    TBoxSeen seen;
    // Reads the box and closes it with Escape so that loop.exec() can go on to the second timer.
    TOnNextModal close([&](QWidget* modal) {
        seen = Read(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QEventLoop loop;
    // The thrower's zero-delay timer is queued before the quit timer, so the exception leaves this
    // slot inside the running loop, where the installed handler shows its box.
    QTimer::singleShot(0, &loop, std::move(thrower));
    // Runs only when the loop is still going after the handler: the program kept running.
    kept = false;
    // kept only turns true when this timer still fires after the handler's box was closed; the
    // lambda then quits the loop and ShownFor returns the box it read.
    QTimer::singleShot(0, &loop, [&] {
        kept = true;
        loop.quit();
    });
    loop.exec();
    return seen;
}

TEST(ErrorHandlerTest, ExceptionsReachingTheLoopShowTheBoxAndTheProgramGoesOn)
{
    UiApp();
    QApplication::setApplicationDisplayName(QStringLiteral("Vek DVD to AVI Converter"));
    // Installed before any case runs, so each exception that reaches the loop goes to this
    // handler.
    TApplicationErrorHandler::Install();
    struct TCase {
        std::function<void()> Thrower;
        QMessageBox::Icon Icon;
        const char* Text;
    };
    // FFmpegException cases expect a warning icon and the others a critical one. A thrown int,
    // which is not a std::exception, gives "Unknown exception.", and the '!' ending of the second
    // case keeps it free of a stop.
    const TCase cases[] = {
        {[] { throw vek::FFmpegException("Could not open codec for output stream #0.0"); }, QMessageBox::Warning,
         "Could not open codec for output stream #0.0."},
        {[] { throw vek::FFmpegException("Input file is the same as output file!"); }, QMessageBox::Warning,
         "Input file is the same as output file!"},
        {[] { throw vek::NotAnInteger("12x"); }, QMessageBox::Critical, "'12x' is not a valid integer value."},
        {[] { throw std::runtime_error("Unable to write to /ro/settings.ini"); }, QMessageBox::Critical,
         "Unable to write to /ro/settings.ini."},
        {[] { throw 42; }, QMessageBox::Critical, "Unknown exception."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        bool kept = false;
        const TBoxSeen seen = ShownFor(c.Thrower, kept);
        EXPECT_TRUE(kept);
        EXPECT_EQ(seen.Caption, QStringLiteral("Vek DVD to AVI Converter"));
        EXPECT_EQ(seen.Icon, c.Icon);
        EXPECT_EQ(seen.Text.toStdString(), c.Text);
    }
}

TEST(ErrorHandlerTest, AGuardedCommandThatThrowsShowsTheBoxAndTheButtonStillWorks)
{
    UiApp();
    QApplication::setApplicationDisplayName(QStringLiteral("Vek DVD to AVI Converter"));
    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    // Guarded wraps the slot so the throw on the first click is shown as a box; later clicks only
    // count.
    QObject::connect(&button, &QPushButton::clicked, &button, vek::Guarded([&] {
                         if (++clicks == 1)
                             throw vek::FFmpegException("Error while opening encoder for output stream #0.1");
                     }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    TBoxSeen seen;
    // Return accepts the box, ending the modal run that the first click started.
    TOnNextModal close([&](QWidget* modal) {
        seen = Read(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(close.Seen(), 1);
    EXPECT_EQ(seen.Text.toStdString(), "Error while opening encoder for output stream #0.1.");
    EXPECT_EQ(seen.Icon, QMessageBox::Warning);
    EXPECT_EQ(seen.Caption, QStringLiteral("Vek DVD to AVI Converter"));
    // The second click must not throw, so close.Seen() stays 1 while clicks reaches 2, showing
    // that the connection survives the earlier exception.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(close.Seen(), 1);
}

} // namespace
} // namespace vektest
