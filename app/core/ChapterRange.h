#pragma once
// The chapter range arrows of the title panel: each moves one end of the row's range by one
// chapter within 1..chapter count and drags the other end along when they would cross. A
// current value of 0 or less changes nothing.
#include "app/core/LvFilesRecord.h"

namespace vek {

enum TChapterStep { csFromUp, csFromDown, csToUp, csToDown };

void StepChapterRange(TlvFilesRecord& record, TChapterStep step);

} // namespace vek
