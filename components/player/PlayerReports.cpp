// The player's reports: play states, positions and the file-open notification, and how
// they reach the application's handlers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "components/player/DisplaySurface.h"
#include "components/player/EventThread.h"
#include "components/player/PlaybackEngine.h"
#include "components/player/CustomPlayer.h"
#include "media/FFLogger.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

namespace {

// The player whose handler the calling thread is running, if any.
thread_local const TCustomPlayer* t_handlerOwner = nullptr;

// For its lifetime, marks the current thread as running this player's handler, then restores the
// previous owner, so nested scopes for different players unwind correctly.
class THandlerScope {
public:
    explicit THandlerScope(const TCustomPlayer* player) : previous_(t_handlerOwner) { t_handlerOwner = player; }
    ~THandlerScope() { t_handlerOwner = previous_; }
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;

private:
    const TCustomPlayer* previous_;
};

} // namespace

bool TCustomPlayer::InsideHandler() const { return t_handlerOwner == this; }

// Runs fn inside a handler scope. It goes through the dispatcher on the main thread when
// TriggerEventInMainThread is set; otherwise it runs directly on the calling thread, where
// exceptions from fn reach the caller.
void TCustomPlayer::Deliver(const std::function<void()>& fn)
{
    auto run = [this, &fn] {
        THandlerScope scope(this);
        fn();
    };
    if (TriggerEventInMainThread) {
        MainThreadDispatcher().Invoke(run);
    } else {
        run();
    }
}

void TCustomPlayer::PostEvent(const TPlayerReport& event)
{
    if (eventThread_) {
        eventThread_->Queue().Post(event);
    }
}

// Queues a state report only when OnState is set and events are enabled. Otherwise psStop still
// queues pkQuit, and other states queue nothing.
void TCustomPlayer::SetState(TPlayState state)
{
    playState_ = state;
    if (OnState && eventsEnabled_) {
        PostEvent({pkState, state, 0});
    } else if (state == psStop) {
        // Ends the event thread all the same.
        PostEvent({pkQuit, state, 0});
    }
}

void TCustomPlayer::DeliverEvent(const TPlayerReport& event)
{
    if (!eventsEnabled_) {
        return;
    }
    // Only position and state reports reach handlers here; pkQuit does nothing, and a handler
    // exception is logged.
    try {
        if (event.Kind == pkPosition) {
            Deliver([this, &event] {
                if (OnPosition) {
                    OnPosition(this, event.Position);
                }
            });
        } else if (event.Kind == pkState) {
            Deliver([this, &event] {
                if (OnState) {
                    OnState(this, event.State);
                }
            });
        }
    } catch (const std::exception& e) {
        FFLogger().Log(this, llError, e.what());
    }
}

// Converts the engine's clock to µs from the file start, using the video clock first and the audio
// clock otherwise. It reports nothing for image sequences or for engines with neither stream.
// Example: picture clock 12.34 s with StartTime 2,000,000 gives 10,340,000.
void TCustomPlayer::ReportPosition(TPlaybackEngine& engine)
{
    if (engine.ImageSequence()) {
        return;
    }
    std::lock_guard lock(positionMutex_);
    std::int64_t position;
    if (engine.HasVideo()) {
        position = std::llround(engine.PictureClock() * 1e6) - engine.StartTime();
    } else if (engine.HasAudio()) {
        position = std::llround(engine.AudioClock() * 1e6) - engine.StartTime();
        // Audio that has played past its own stream length, in a longer container, jumps to the
        // container duration.
        if (engine.AudioDuration() > 0 && position >= engine.AudioDuration() &&
            engine.Duration() > engine.AudioDuration()) {
            position = engine.Duration();
        }
    } else {
        return;
    }
    // With video the last picture has gone to the screen once the data ends: that is the
    // end of the file, even when the picture's own time falls a frame short of it.
    if (engine.HasVideo() && !engine.LiveCapture() && engine.Duration() > 0 && engine.EndOfData()) {
        position = std::max(position, engine.Duration());
    }
    currentPosition_ = position;
    if (engine.Duration() > 0 && position >= engine.Duration()) {
        position = engine.Duration();
        // Example: with Duration 60,000,000 and 59,995,000 last reported, the gap of 5,000 is
        // under the 10,000 µs step. Zeroing the last value makes the gap 60,000,000, so the end is
        // posted.
        if (position != lastReportedPosition_) {
            // Makes sure that the end position itself is reported.
            lastReportedPosition_ = 0;
        }
    }
    const std::int64_t last = lastReportedPosition_;
    // AV_NOPTS_VALUE means nothing has been reported yet; otherwise only moves of more than 10 ms
    // are posted.
    if (last == AV_NOPTS_VALUE || std::llabs(position - last) > 10000) {
        lastReportedPosition_ = position;
        if (OnPosition) {
            PostEvent({pkPosition, psPlay, position});
        }
    }
    // psEnd goes out once the data has ended; the engine's end flag is set here only when there is
    // video.
    if (!engine.LiveCapture() && !engine.EndReported() && engine.EndOfData()) {
        SetState(psEnd);
        if (engine.HasVideo()) {
            engine.SetEndReported(true);
        }
    }
}

// Gives OnFileOpen the duration (0 for image sequences), the video size or -1x-1, and copies of
// the screen size that the handler may change. The copies are stored back even when the handler
// throws. A size still zero afterwards is taken from the display surface when it reports a
// positive one.
void TCustomPlayer::FileOpenNotification(TPlaybackEngine& engine)
{
    if (OnFileOpen) {
        const std::int64_t duration = engine.ImageSequence() ? 0 : engine.Duration();
        int width = -1;
        int height = -1;
        if (engine.HasVideo() && engine.VideoWidth() > 0) {
            width = engine.VideoWidth();
            height = engine.VideoHeight();
        }
        int screenWidth = screenWidth_;
        int screenHeight = screenHeight_;
        try {
            Deliver([&] { OnFileOpen(this, duration, width, height, screenWidth, screenHeight); });
        } catch (const std::exception& e) {
            FFLogger().Log(this, llError, e.what());
        }
        screenWidth_ = screenWidth;
        screenHeight_ = screenHeight;
    }
    if (screen_ && (screenWidth_ == 0 || screenHeight_ == 0)) {
        int width = 0;
        int height = 0;
        if (screen_->GetSize(width, height) && width > 0 && height > 0) {
            screenWidth_ = width;
            screenHeight_ = height;
        }
    }
}

} // namespace vek
