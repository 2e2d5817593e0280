/*
 * Turns the component's callbacks into Qt signals that carry copied records and images, and
 * forwards the frame hook under a mutex. The constructor registers the signal types once per
 * process, turns preview bitmaps on and installs the handlers. The destructor stops and waits for
 * the tasks before destroying the component, because every installed handler captures this.
 */
#include "app/ui/bridge/TConverterController.h"

#include "app/ui/bridge/BitmapImage.h"

namespace vek {

namespace {

int RegisterTypes()
{
    qRegisterMetaType<TProgressInfo>();
    qRegisterMetaType<TTerminateInfo>();
    return 0;
}

} // namespace

TConverterController::TConverterController(QObject* parent)
    : QObject(parent), converter_(std::make_unique<TConverterComponent>())
{
    // The static's initialisation runs RegisterTypes once, however many controllers are made;
    // queued signals carrying these types need the registration.
    static const int registered = RegisterTypes();
    (void)registered;
    converter_->SetPreviewBitmap(true);
    converter_->OnPreviewBitmap = [this](TObject*, const TPreviewInfo& info) {
        // The worker holds the bitmap's canvas lock and waits for this call: no locking here.
        if (info.Bitmap) {
            // BitmapToImage copies, so the signal never carries the component's bitmap.
            emit previewBitmap(info.TaskIndex, BitmapToImage(*info.Bitmap), info.FrameNumber, info.PTS);
        }
    };
    AttachHandlers();
}

TConverterController::~TConverterController()
{
    // Waiting for the stop comes before the reset, because the handlers reach this controller
    // through this.
    converter_->Stop(true);
    converter_.reset();
}

void TConverterController::AttachHandlers()
{
    // Installed once: the workers read these members, so detaching only raises a flag.
    converter_->OnProgress = [this](TObject*, PProgressInfo info) {
        if (info && !detached_) {
            emit progress(*info);
        }
    };
    converter_->OnTerminate = [this](TObject*, const TTerminateInfo& info) {
        if (!detached_) {
            emit terminated(info);
        }
    };
    converter_->OnCustomHook = [this](TObject*, PHookInfo info) {
        if (detached_) {
            return;
        }
        // The hook is copied under the lock and called outside it, so SetCustomHook neither waits
        // for a frame being painted nor replaces the function while it runs.
        THook hook;
        {
            std::lock_guard lock(hookMutex_);
            hook = hook_;
        }
        if (hook && info) {
            hook(*info);
        }
    };
}

void TConverterController::DetachHandlers() { detached_ = true; }

bool TConverterController::LoadAVLib() { return converter_->LoadAVLib(); }
bool TConverterController::AVLibLoaded() const { return converter_->AVLibLoaded(); }
void TConverterController::ClearTasks() { converter_->ClearTasks(); }
int TConverterController::TaskCount() const { return converter_->TaskCount(); }
void TConverterController::StartTask(int tasksAtOnce) { converter_->StartTask(tasksAtOnce); }
void TConverterController::Stop(bool waitForStop) { converter_->Stop(waitForStop); }
void TConverterController::Pause()
{
    converter_->Pause();
    // Emitted here after the component call, so every window connected to the controller follows
    // the state, whichever window paused.
    emit pausedChanged(true);
}

void TConverterController::Resume()
{
    converter_->Resume();
    emit pausedChanged(false);
}

bool TConverterController::Idle() const { return converter_->Idle(); }
std::string TConverterController::LastErrMsg() const { return converter_->LastErrMsg(); }

void TConverterController::SetCustomHook(THook hook)
{
    std::lock_guard lock(hookMutex_);
    hook_ = std::move(hook);
}

} // namespace vek
