#pragma once
// Rips one title of an authored disc the way the window's start does: the profile's Default
// parameters written into a settings file of its own, a row made from the title, the
// converter run to its end.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/LvFilesRecord.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/TitleStart.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "components/ConverterComponent.h"
#include "components/DVDPlugIn.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/StartContextSupport.h"

namespace vektest {

class TTitleRipWarning : public vek::TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override { Shown += caption + ": " + text; }
    std::string Shown;
};

struct TTitleRip {
    std::string Error; // empty when the output was written to its end
    std::filesystem::path Output;
    TDVDTitleInfo Info{};
};

// Changes to the profile's parameters after Default (the settings file, the profile's
// section), and to the title's row.
using TProfileChange = std::function<void(vek::TIniFile& settings, const std::string& section)>;
using TRowChange = std::function<void(vek::TlvFilesRecord& row)>;

// Title index (0-based) of the disc with profile code; the files go below work, which is
// emptied first.
inline TTitleRip RipTitle(const std::filesystem::path& disc, int title, int code, const std::filesystem::path& work,
                          const TProfileChange& changeProfile = {}, const TRowChange& changeRow = {})
{
    TTitleRip rip;
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "out");
    if (!vek::LoadDVDPlugIn(vek::LibAVFolder(), "")) {
        rip.Error = vek::DVDPlugInLastError();
        return rip;
    }
    const int count = vek::EnumDVDTitles(disc.string());
    if (title >= count) {
        rip.Error = "the disc has " + std::to_string(count) + " title(s)";
        return rip;
    }
    vek::TGlobalObject global(vek::edAVI, vek::ProgramFolder());
    global.SetSettingsIniPath((work / "settings.ini").string());
    vek::TAppSettings settings(global.SettingsIniPath());
    settings.SetOutPutDir((work / "out").string());
    settings.SetFormatCode(std::to_string(code));
    const vek::TIniFile format(global.FormatIniPath());
    vek::TProfileParamWriter(settings.Ini(), format, code).WriteDefaults();
    if (changeProfile) {
        changeProfile(settings.Ini(), vek::ProfileSection(code));
    }

    std::vector<vek::TBatchRow> rows(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        vek::TBatchRow& row = rows[static_cast<size_t>(t)];
        row.Caption = "DVD Title " + std::to_string(t + 1);
        row.Checked = t == title;
        TDVDTitleInfo info{};
        if (vek::GetDVDTitle(t, info)) {
            row.Record = vek::TitleRecord(info);
        }
        if (t == title) {
            rip.Info = info;
            if (changeRow) {
                changeRow(row.Record);
            }
        }
    }

    vek::TConverterComponent converter;
    converter.Verbose = 0;
    converter.TriggerEventInMainThread = false;
    std::mutex lock;
    std::vector<vek::TTerminateInfo> ends;
    converter.OnTerminate = [&](vek::TObject*, const vek::TTerminateInfo& info) {
        std::lock_guard guard(lock);
        ends.push_back(info);
    };
    vek::TFixedFrameSizeAnswer question(true);
    TTitleRipWarning warning;
    const vek::TStartResult start = vek::StartTitles(vektest::SettingsStartContext(converter, global, question, warning), disc.string(), rows);
    if (start.TaskMap != std::vector<int>{title}) {
        rip.Error = "no task: " + (start.Errors.empty() ? warning.Shown : start.Errors[0]);
        return rip;
    }
    rip.Output = start.OutputNames[0];
    converter.StartTask(0);
    std::lock_guard guard(lock);
    if (ends.empty() || !ends[0].Finished || ends[0].ErrorOccurred) {
        rip.Error = ends.empty() ? "no end" : "run failed: " + ends[0].ErrorMessage;
    }
    return rip;
}

} // namespace vektest
