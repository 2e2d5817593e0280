#pragma once
// A plain SDL window as the player's display surface, for checking a title from the command
// line. The player hands pictures over on its own thread; the window thread puts them on
// screen.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "components/player/DisplaySurface.h"
#include "media/FFmpegApi.h"

namespace vek {

class TSDLWindowSurface : public TDisplaySurface {
public:
    TSDLWindowSurface() = default;
    ~TSDLWindowSurface() override;
    TSDLWindowSurface(const TSDLWindowSurface&) = delete;
    TSDLWindowSurface& operator=(const TSDLWindowSurface&) = delete;

    // Window thread: a hidden window of the given size; false with SDL's reason.
    bool Create(const std::string& title, int width, int height, std::string& error);
    void Show();
    void SetClientSize(int width, int height);
    // The window's new size, from its resize event.
    void WindowResized(int width, int height);
    // Puts the newest picture on screen (again when force); false when none was shown.
    bool Render(bool force);

    bool GetSize(int& width, int& height) override;
    void Present(const TDisplayFrame& frame) override;

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};

    std::mutex mutex_;
    bool pending_ = false;
    bool shown_ = false;
    TDisplayFrame geometry_;
    std::vector<std::uint8_t> planes_[3];
};

} // namespace vek
