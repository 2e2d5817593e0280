#pragma once
// What the trim, crop and watermark dialogs play for a row.
#include <string>

#include "app/core/LvFilesRecord.h"

namespace vek {

// A file row plays its source file. A title row plays its whole title from the open disc
// with the dialogs' fixed selection: all chapters, the first audio (128) and subtitle (32)
// streams, two channels, no deinterlacing. Empty when there is nothing to play.
std::string EditPreviewInputName(const TlvFilesRecord& record, int rowIndex, const std::string& dvdRoot);

} // namespace vek
