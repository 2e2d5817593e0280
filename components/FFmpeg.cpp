/*
 * Stops any run, then waits without limit for it to end.
 */
#include "components/FFmpeg.h"

namespace vek {

TFFmpeg::~TFFmpeg()
{
    Stop(true);
    TerminateFinishedEvent.WaitFor(-1);
}

} // namespace vek
