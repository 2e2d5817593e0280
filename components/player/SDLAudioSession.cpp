/*
 * Starts and stops SDL's audio subsystem; stopping also shuts SDL down completely once SDL_WasInit
 * reports no subsystem still initialised.
 */
#include "components/player/SDLAudioSession.h"

#include "media/FFmpegApi.h"

namespace vek {

bool StartSDLAudio() { return ff::SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

void StopSDLAudio()
{
    ff::SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ReleaseIdleSDL();
}

void ReleaseIdleSDL()
{
    if (ff::SDL_WasInit(0) == 0) {
        ff::SDL_Quit();
    }
}

} // namespace vek
