#include "engine/ConvertThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/CustomFFmpeg.h"

namespace vek {

TConvertThread::TConvertThread(TCustomFFmpeg& Engine, int Priority) : engine_(Engine), priority_(Priority)
{
    thread_ = std::thread([this] { Execute(); });
}

TConvertThread::~TConvertThread() { Join(); }

void TConvertThread::Join()
{
    if (thread_.joinable() && !IsWorker()) {
        thread_.join();
    }
}

void TConvertThread::Execute()
{
    if (priority_ != 0) {
        // Per-thread nice value: Linux applies setpriority to the calling thread's id.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), priority_);
    }
    engine_.PauseGate(); // created suspended: waits until the caller resumes it
    engine_.Run();
    engine_.ConvertFinishedEvent.SetEvent();
}

} // namespace vek
