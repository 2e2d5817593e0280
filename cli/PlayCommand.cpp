/*
 * Plays one file or DVD title in an SDL window. The player loads the media libraries, plus the DVD
 * plug-in for a DVD name. TSDLVideo and TSDLWindowSurface provide the window, and the player's
 * callbacks size it and set a finished flag. The event loop turns keys and window events into
 * player calls and redraws the surface until that flag is set, then closes the player.
 */
#include "cli/PlayCommand.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "cli/CliLog.h"
#include "cli/SdlWindowSurface.h"
#include "components/DVDPlugIn.h"
#include "components/player/CustomPlayer.h"
#include "components/player/SDLAudioSession.h"
#include "media/FFmpegApi.h"
#include "platform/ProgramFolder.h"

namespace vek {

namespace {

// SDL's video part for the window, released on every path.
class TSDLVideo {
public:
    // ok_ remembers whether the subsystem started, so the destructor quits only what it started;
    // ReleaseIdleSDL runs in either case.
    TSDLVideo() : ok_(ff::SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~TSDLVideo()
    {
        if (ok_) {
            ff::SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        ReleaseIdleSDL();
    }
    TSDLVideo(const TSDLVideo&) = delete;
    TSDLVideo& operator=(const TSDLVideo&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

int Fail(const std::string& text)
{
    PrintFailure(stderr, text);
    return 1;
}

} // namespace

int PlayCommand(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: vekrip play FILE-or-opendvd-name\n");
        return 2;
    }
    const std::string name = argv[0];
    const std::string libraryFolder = LibAVFolder();
    TVADareva player;
    if (!player.LoadAVLib(libraryFolder)) {
        return Fail(player.LastErrMsg());
    }
    // The plug-in is loaded only for names with the DVD prefix, after the libraries, so a plain
    // file never needs it.
    if (name.rfind(DVDInputPrefix, 0) == 0 && !LoadDVDPlugIn(libraryFolder, "")) {
        return Fail(DVDPlugInLastError());
    }
    TSDLVideo video;
    if (!video.Ok()) {
        return Fail(std::string("Could not initialize SDL video: ") + ff::SDL_GetError());
    }
    std::string error;
    // Declared after the player: the player stops drawing into it before it goes.
    TSDLWindowSurface surface;
    if (!surface.Create("VADareva - " + name, 640, 480, error)) {
        return Fail("Could not create the window: " + error);
    }

    // With TriggerEventInMainThread off, the callbacks may run on the player's own threads, so the
    // flag they set is atomic.
    std::atomic<bool> finished{false};
    player.TriggerEventInMainThread = false;
    player.OnFileOpen = [&](TObject*, std::int64_t, int width, int height, int& screenWidth, int& screenHeight) {
        // A stream reporting no size leaves the window at 640x480.
        if (width > 0 && height > 0) {
            surface.SetClientSize(width, height);
            screenWidth = width;
            screenHeight = height;
        }
    };
    player.OnState = [&](TObject*, TPlayState state) {
        if (state == psEnd || state == psStop) {
            finished = true;
        }
    };
    if (!player.Open(name, &surface, false)) {
        return Fail(player.LastErrMsg());
    }
    surface.Show();
    while (!finished) {
        SDL_Event event;
        bool force = false;
        // The wait returns after at most 10 ms without an event, so the surface is still rendered
        // about every 10 ms while the video plays.
        if (ff::SDL_WaitEventTimeout(&event, 10)) {
            switch (event.type) {
            case SDL_QUIT:
                finished = true;
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                    finished = true;
                    break;
                case SDLK_SPACE:
                    if (player.PausedOrClosed()) {
                        player.Resume();
                    } else {
                        player.Pause();
                    }
                    break;
                case SDLK_LEFT:
                    player.SeekRelative(0, false, -10.0);
                    break;
                case SDLK_RIGHT:
                    player.SeekRelative(0, false, 10.0);
                    break;
                default:
                    break;
                }
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    surface.WindowResized(event.window.data1, event.window.data2);
                    player.ScreenResized(event.window.data1, event.window.data2);
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // An exposed window needs its picture drawn again even when no new frame
                    // arrived, so the render is forced.
                    force = true;
                }
                break;
            default:
                break;
            }
        }
        surface.Render(force);
    }
    player.Close(true);
    return 0;
}

} // namespace vek
