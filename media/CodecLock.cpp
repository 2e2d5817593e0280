/*
 * Hands every caller the same process-wide mutex, created on first use.
 */
#include "media/CodecLock.h"

namespace vek {

std::mutex& CodecLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace vek
