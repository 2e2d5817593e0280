/*
 * Runs the player's play thread: EventLoop waits for each play-loop event, takes the player lock
 * and hands the event to the current playback engine, returning on quit (after closing the
 * playback) or when no playback remains. Execute then, after a normal end or an exception, stops
 * SDL audio, reports the stop state and signals that the play thread is done.
 */
#include "components/player/PlayThread.h"

#include <exception>
#include <mutex>

#include "components/player/PlaybackEngine.h"
#include "components/player/CustomPlayer.h"
#include "components/player/SDLAudioSession.h"
#include "media/FFLogger.h"

namespace vek {

TPlayThread::~TPlayThread() { Join(); }

void TPlayThread::Start() { thread_ = std::thread(&TPlayThread::Execute, this); }

void TPlayThread::Join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TPlayThread::Execute()
{
    try {
        EventLoop();
    } catch (const std::exception& e) {
        // An exception closes the playback under the player lock as quit does, then falls through
        // to the same shutdown.
        FFLogger().Log(&player_, llFatal, std::string("PlayThread Exception: ") + e.what());
        std::lock_guard lock(player_.playerLock_);
        player_.ClosePlayback();
    }
    StopSDLAudio();
    player_.SetState(psStop);
    player_.playThreadDone_.SetEvent();
}

void TPlayThread::EventLoop()
{
    for (;;) {
        // The wait is outside the player lock, so other threads can take the lock while the queue
        // is empty.
        const TPlayLoopEvent event = player_.playEvents_.Wait();
        std::lock_guard lock(player_.playerLock_);
        const std::shared_ptr<TPlaybackEngine> playback = player_.Playback();
        if (!playback) {
            return;
        }
        switch (event.Kind) {
        case peQuit:
            player_.ClosePlayback();
            return;
        case peResize:
            playback->Resize(event.Width, event.Height);
            break;
        case peExpose:
            // Paused, the picture is redrawn without advancing; playing, the current picture is
            // displayed again.
            if (playback->Paused()) {
                playback->Refresh(false);
            } else {
                playback->Display();
            }
            break;
        case peRefresh:
            playback->Refresh(true);
            playback->ClearRefreshPending();
            break;
        case peRelayout:
            playback->Relayout();
            break;
        }
    }
}

} // namespace vek
