#pragma once
// Shared by the tests that open discs and convert through the main window: a window on a
// settings file of its own (profile 0 with its default parameters, output into the test's
// folder), the Qt dispatcher for the converter's events, fake optical drives, and waiting
// for the window's background work and batches.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/DriveListing.h"
#include "app/core/GlobalObject.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/mainwindow/TBatchControl.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TListSources.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "media/FFLogger.h"
#include "platform/IniFile.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {

class TFakeDrives : public vek::TDriveListing {
public:
    std::vector<vek::TOpticalDrive> OpticalDrives() override { return Drives; }
    std::vector<vek::TOpticalDrive> Drives;
};

// A settings file as a user's is before the window first shows: the output folder, and the
// profile as the drop-down writes it when the user picks one; the window itself stores the
// profile's parameters.
class TWindowRig {
public:
    struct TFresh {};
    // profile: the profile the user picked.
    explicit TWindowRig(int profile = 0) : TWindowRig(TFresh{})
    {
        vek::TAppSettings settings(settings_.Path());
        const auto& category = vek::Catalogue()[static_cast<size_t>(vek::ProfileCategory(profile))];
        settings.SetFormatName(std::string(category.Profiles[static_cast<size_t>(vek::ProfileSlot(profile))]));
        settings.SetFormatCode(std::to_string(profile));
    }
    // Nothing but the output folder: the program's own default profile.
    explicit TWindowRig(TFresh)
    {
        UiApp();
        OpenedFolders = std::make_unique<TUrlRecorder>(QStringLiteral("file"));
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        std::filesystem::create_directories(Out());
        vek::TAppSettings settings(settings_.Path());
        settings.SetOutPutDir(Out().string());
    }
    ~TWindowRig()
    {
        window_.reset();
        vek::SetMainThreadDispatcher(nullptr);
    }

    vek::TMainWindow& Show(const QStringList& files = {})
    {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        setup.Files = files;
        setup.Drives = &Drives;
        setup.PowerOff = PowerOff;
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->CCAVC().Component().Verbose = 0;
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    vek::TMainWindow& Window() const { return *window_; }
    std::filesystem::path Out() const { return settings_.Dir().Path() / "out"; }
    std::filesystem::path Dir() const { return settings_.Dir().Path(); }
    TTestSettings& Settings() { return settings_; }

    // Until the disc is read or the files probed and their rows added.
    bool WaitSources(int timeoutMs = 120000)
    {
        return QTest::qWaitFor([&] { return !window_->Sources().Busy(); }, timeoutMs);
    }
    // Until the batch has ended (its final event), in a plain event loop that waits for
    // events the way the program's does.
    bool WaitBatch(int timeoutMs = 300000)
    {
        return RunLoopUntil([&] { return !window_->Batch().Running(); }, timeoutMs);
    }
    // Starts the batch and runs act at the first picture of task 0. The worker waits for the
    // window to take that picture, so act runs at the same point of the conversion however
    // fast the machine is: after one frame, long before the end. False when no picture came.
    bool StartAndActAtFirstPicture(const std::function<void()>& act)
    {
        bool acted = false;
        QMetaObject::Connection c = QObject::connect(
            &window_->CCAVC(), &vek::TConverterController::previewBitmap, [&](int task, const QImage&, int, qint64) {
                if (task == 0 && !acted) {
                    acted = true;
                    act();
                }
            });
        window_->btnStartClick();
        RunLoopUntil([&] { return acted || !window_->Batch().Running(); }, 120000);
        QObject::disconnect(c);
        return acted;
    }
    // Runs the event loop until done() holds (checked after every event batch and every 5 ms).
    static bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        poll.start();
        if (!done())
            loop.exec();
        return done();
    }

    std::vector<QString> Column(int column) const
    {
        std::vector<QString> texts;
        for (int r = 0; r < window_->lvFiles().RowCount(); ++r)
            texts.push_back(window_->lvFiles().Row(r)->text(column));
        return texts;
    }

    TFakeDrives Drives;
    // What the progress window's "Shut down computer after conversion" calls (none: disabled).
    std::shared_ptr<vek::TPowerOff> PowerOff;
    // The folders the end of a batch opens through the desktop: recorded, never opened.
    std::unique_ptr<TUrlRecorder> OpenedFolders;

private:
    TTestSettings settings_;
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TMainWindow> window_;
};

// Drops local files onto the list the way a file manager does.
inline void DropFiles(vek::TFileList& list, const std::vector<std::filesystem::path>& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& f : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    data.setUrls(urls);
    const QPoint at = list.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
}

// The longest stall of the window thread's event loop while alive: a timer asks to run
// every 2 ms, and the longest gap between two of its runs, less those 2 ms, is what a user
// would feel as the window not answering.
class TStallRecorder {
public:
    TStallRecorder()
    {
        timer_.setInterval(2);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (clock_.isValid())
                longestMs_ = std::max(longestMs_, clock_.nsecsElapsed() / 1e6 - 2.0);
            ++ticks_;
            clock_.start();
        });
        timer_.start();
    }
    double LongestMs() const { return longestMs_; }
    int Ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longestMs_ = 0;
    int ticks_ = 0;
};

} // namespace vektest
