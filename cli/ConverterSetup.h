#pragma once
// The steps before a conversion that the converting commands share.
#include <functional>
#include <string>
#include <vector>

#include "app/core/BatchRow.h"

namespace vek {

class TConverterComponent;
class TGlobalObject;

// Selects the profile (writing its defaults when it was never set), stores outDir (when
// given) as the output folder "OutPutDir" as the window's folder box does, quietens the
// component's console output and loads the media libraries. False with the reason printed.
bool PrepareConversion(const TGlobalObject& global, int code, const std::string& outDir,
                       TConverterComponent& converter);

// What a converting command does once its rows are made: the converter prepared for the
// profile (PrepareConversion, the settings file from --settings, the folder from --out),
// start filling its tasks with the command line's answers (the frame size kept with
// --keep-size, warnings printed, output names reserved), and the tasks run (RunBatch) with
// failures listed ahead of the rows that got no task. A start that throws, or that ends
// early, prints why and gives ExitSomeFailed.
using TBatchStart = std::function<TStartResult(const TStartContext& context, std::vector<TBatchRow>& rows)>;
int StartAndRunBatch(const std::string& settingsPath, const std::string& outDir, bool keepSize, int code,
                     std::vector<TBatchRow>& rows, std::vector<std::string> failures, const TBatchStart& start);

} // namespace vek
