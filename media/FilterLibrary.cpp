#include "media/FilterLibrary.h"

#include <mutex>

#include "media/FFmpegLoader.h"

namespace vek {

bool LoadFilterLibrary(std::string& error)
{
    // Workers of several tasks may build their first graphs together; the loader has no lock
    // of its own. The lock also orders the binding before every later use of the functions.
    static std::mutex lock;
    std::lock_guard guard(lock);
    TFFmpegLoader& loader = FFmpegLoader();
    if (loader.Loaded(FilterLibSet)) {
        return true;
    }
    if (!loader.Load(FilterLibSet)) {
        error = loader.LastError();
        return false;
    }
    return true;
}

} // namespace vek
