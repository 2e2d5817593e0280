#pragma once
// SDL's audio part for one playback. SDL counts its users; when the last part of SDL goes,
// SDL itself is shut down too, so that its own state (hints, threads' data) does not stay
// behind in a library that may be unloaded.
namespace vek {

// SDL_InitSubSystem for audio; false with SDL's error text set.
bool StartSDLAudio();
// Ends what StartSDLAudio started.
void StopSDLAudio();
// Shuts SDL down when no part of it is in use any more.
void ReleaseIdleSDL();

} // namespace vek
