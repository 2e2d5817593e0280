#pragma once
// Shared by the trim, crop and watermark dialog tests: fixture clips, waiting on the event
// loop, and converting a row the way the window's start does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/BatchFrameHook.h"
#include "app/core/FileRowStart.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/bridge/TQtTextRenderer.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/fixtures/StartContextSupport.h"

namespace vektest {

// Runs the event loop until done() holds; false when it still does not after a long safety
// limit (never the way a test is meant to end).
inline bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

class EditDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::FFLogger().TriggerEventInMainThread = false;
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
    }
    void TearDown() override
    {
        vek::FFLogger().TriggerEventInMainThread = true;
        vek::SetMainThreadDispatcher(nullptr);
    }

    // An MPEG-4 clip with AAC sound, 25 pictures a second.
    std::string Clip(const std::string& name, double seconds, int width = 320, int height = 240, int redBand = 0)
    {
        TMediaFixture media;
        media.Video.Codec = "mpeg4";
        media.Video.Width = width;
        media.Video.Height = height;
        media.Video.BitRate = 2000000;
        media.Video.RedBandHeight = redBand;
        media.Audio.Codec = "aac";
        media.Duration = seconds;
        WriteMediaFixture(dir_ / name, media);
        return (dir_ / name).string();
    }

    class TNoWarning : public vek::TOutputNameWarning {
    public:
        void ShowWarning(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    };

    // Converts one row with the mp4 profile 200 at the given frame size and zoom, 25 pictures a
    // second, as the window's start does (its frame hook included); returns the output file.
    std::string Convert(const vek::TlvFilesRecord& record, const std::string& source, const std::string& frameSize,
                        const std::string& zoom = "full", const std::string& outName = "out")
    {
        vek::TGlobalObject global(vek::edAVI, vek::ProgramFolder());
        global.SetSettingsIniPath((dir_ / (outName + ".ini")).string());
        vek::TAppSettings settings(global.SettingsIniPath());
        settings.SetOutPutDir((dir_ / outName).string());
        settings.SetFormatCode("200");
        vek::TProfileParamWriter(settings.Ini(), vek::TIniFile(global.FormatIniPath()), 200).WriteDefaults();
        settings.Ini().WriteString("formatInfo200", "paraVideoSize", frameSize);
        settings.Ini().WriteString("formatInfo200", "paraZoom", zoom);
        settings.Ini().WriteString("formatInfo200", "paraVideoBitRate", "3000");
        settings.Ini().WriteString("formatInfo200", "paraFrameRate", "25"); // the clips' own rate

        std::vector<vek::TBatchRow> rows(1);
        rows[0].Caption = source;
        rows[0].Record = record;
        vek::TConverterComponent converter;
        converter.Verbose = 0;
        converter.TriggerEventInMainThread = false;
        vek::TFixedFrameSizeAnswer question(true);
        TNoWarning warning;
        const vek::TStartResult start = vek::StartFileRows(vektest::SettingsStartContext(converter, global, question, warning), rows);
        EXPECT_TRUE(start.Errors.empty()) << (start.Errors.empty() ? "" : start.Errors[0]);
        if (start.OutputNames.size() != 1)
            return {};
        vek::TBatchFrameHook hook(rows, start.TaskMap, std::make_unique<vek::TQtTextRenderer>());
        converter.OnCustomHook = [&hook](vek::TObject*, vek::PHookInfo info) { hook.Hook(*info); };
        converter.StartTask(1);
        EXPECT_TRUE(RunUntil([&] { return converter.AllDone(); }));
        return start.OutputNames[0];
    }

    TTempDir dir_{"vekeditdlg"};
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
};

} // namespace vektest
