#pragma once
// The start of a batch of file rows: every checked row becomes one converter task whose
// options come from the selected profile.
#include <vector>

#include "app/core/BatchRow.h"

namespace vek {

// Reads "priority", the speed settings and "FormatCode" from the settings and the profile's "FileExt" and
// "parazoom"; clears the converter's tasks; for every checked row in row order probes the
// file with the converter's own probe, names the output, sets the row's zoom mode, builds
// the options and adds the task with its output. A row whose file cannot be probed, or
// whose task or output cannot be set, gets no task and an entry in Errors. A row's trim
// becomes the output's start and length, and a row with a watermark or picture adjustment
// asks for the frame hook. Does not start
// the tasks. Throws EConvertError for a malformed "paraVolume" (the rows before it keep
// their tasks). The libraries must be loaded.
TStartResult StartFileRows(const TStartContext& context, std::vector<TBatchRow>& rows);

} // namespace vek
