#include "cli/ConverterSetup.h"

#include <cstdio>
#include <filesystem>

#include "app/core/GlobalObject.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "cli/BatchRun.h"
#include "cli/CliSettings.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "platform/ProgramFolder.h"

namespace vek {

bool PrepareConversion(const TGlobalObject& global, int code, const std::string& outDir,
                       TConverterComponent& converter)
{
    try {
        if (SelectProfile(global, code)) {
            std::fprintf(stderr, "Profile %d had no saved parameters: its defaults were written to %s\n", code,
                         global.SettingsIniPath().c_str());
        }
        if (!outDir.empty()) {
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::absolute(outDir, ec);
            TAppSettings(global.SettingsIniPath()).SetOutPutDir(ec ? outDir : folder.string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // No window thread here: events run where they are raised.
    FFLogger().TriggerEventInMainThread = false;
    converter.TriggerEventInMainThread = false;
    converter.Verbose = 0;
    if (!converter.LoadAVLib(LibAVFolder())) {
        std::fprintf(stderr, "%s\n", converter.LastErrMsg().c_str());
        return false;
    }
    const auto& category = Catalogue()[static_cast<size_t>(ProfileCategory(code))];
    const std::string_view name = category.Profiles[static_cast<size_t>(ProfileSlot(code))];
    std::fprintf(stderr, "Profile %d: %.*s\n", code, static_cast<int>(name.size()), name.data());
    return true;
}

int StartAndRunBatch(const std::string& settingsPath, const std::string& outDir, bool keepSize, int code,
                     std::vector<TBatchRow>& rows, std::vector<std::string> failures, const TBatchStart& start)
{
    const TGlobalObject global = CliGlobal(settingsPath);
    TConverterComponent converter;
    if (!FormatFileReadable(global)) {
        return ExitSomeFailed;
    }
    if (!PrepareConversion(global, code, outDir, converter)) {
        return ExitSomeFailed;
    }
    TFlagFrameSizeAnswer question(!keepSize);
    TPrintedWarning warning;
    TOutputNameReservations reservations;
    TStartResult started;
    try {
        started = start({converter, global, question, warning, &reservations}, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ExitSomeFailed;
    }
    if (!started.Complete) {
        for (const std::string& e : started.Errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
        }
        return ExitSomeFailed;
    }
    failures.insert(failures.end(), started.Errors.begin(), started.Errors.end());
    std::vector<TBatchTask> tasks;
    for (size_t i = 0; i < started.TaskMap.size(); ++i) {
        tasks.push_back({rows[static_cast<size_t>(started.TaskMap[i])].Caption, started.OutputNames[i]});
    }
    return RunBatch(converter, tasks, failures);
}

} // namespace vek
