/*
 * Keeps the newest picture handed over by the player and draws it into an SDL window. Present runs
 * on the player's thread and copies the three YUV planes into owned buffers under mutex_, marking
 * them pending. Render runs on the window thread: it uploads pending planes to a streaming IYUV
 * texture and scales the picture's place to the window's current size. Create must succeed before
 * Show, SetClientSize or Render are called.
 */
#include "cli/SdlWindowSurface.h"

#include <algorithm>

namespace vek {

// Releases in reverse order of creation: the texture, then the renderer, then the window.
TSDLWindowSurface::~TSDLWindowSurface()
{
    if (texture_) {
        ff::SDL_DestroyTexture(texture_);
    }
    if (renderer_) {
        ff::SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        ff::SDL_DestroyWindow(window_);
    }
}

bool TSDLWindowSurface::Create(const std::string& title, int width, int height, std::string& error)
{
    window_ = ff::SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_) {
        // A renderer is created only for an existing window; if either is missing, SDL's error
        // text is reported.
        renderer_ = ff::SDL_CreateRenderer(window_, -1, 0);
    }
    if (!window_ || !renderer_) {
        error = ff::SDL_GetError();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void TSDLWindowSurface::Show() { ff::SDL_ShowWindow(window_); }

void TSDLWindowSurface::SetClientSize(int width, int height)
{
    ff::SDL_SetWindowSize(window_, width, height);
    WindowResized(width, height);
}

void TSDLWindowSurface::WindowResized(int width, int height)
{
    width_ = width;
    height_ = height;
}

bool TSDLWindowSurface::GetSize(int& width, int& height)
{
    width = width_;
    height = height_;
    // False while either side is zero, for example before Create has stored a size.
    return width > 0 && height > 0;
}

void TSDLWindowSurface::Present(const TDisplayFrame& frame)
{
    std::lock_guard lock(mutex_);
    geometry_ = frame;
    for (int i = 0; i < 3; ++i) {
        // The chroma planes are half size, rounded up: a 721 x 480 picture gives 361 x 240 for U
        // and V.
        const int rows = i == 0 ? frame.Height : (frame.Height + 1) / 2;
        const int bytes = i == 0 ? frame.Width : (frame.Width + 1) / 2;
        planes_[i].resize(static_cast<size_t>(rows) * static_cast<size_t>(bytes));
        for (int row = 0; row < rows; ++row) {
            std::copy_n(frame.Planes[i] + static_cast<std::ptrdiff_t>(row) * frame.Pitches[i], bytes,
                        planes_[i].begin() + static_cast<std::ptrdiff_t>(row) * bytes);
        }
        // The copy is packed, so each pitch becomes the row width, and the player's plane pointers
        // are not kept past this call.
        geometry_.Planes[i] = nullptr;
        geometry_.Pitches[i] = bytes;
    }
    pending_ = true;
}

bool TSDLWindowSurface::Render(bool force)
{
    SDL_Rect target{};
    {
        std::lock_guard lock(mutex_);
        // With nothing new, and no forced redraw of a picture already shown, there is nothing to
        // draw.
        if (!pending_ && !(force && shown_)) {
            return false;
        }
        const TDisplayFrame& f = geometry_;
        // The texture is recreated whenever the picture size changes. On failure pending_ stays
        // set, so the next call tries again.
        if (!texture_ || textureWidth_ != f.Width || textureHeight_ != f.Height) {
            if (texture_) {
                ff::SDL_DestroyTexture(texture_);
            }
            texture_ = ff::SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, f.Width,
                                             f.Height);
            textureWidth_ = f.Width;
            textureHeight_ = f.Height;
            if (!texture_) {
                return false;
            }
        }
        if (pending_) {
            ff::SDL_UpdateYUVTexture(texture_, nullptr, planes_[0].data(), f.Pitches[0], planes_[1].data(),
                                     f.Pitches[1], planes_[2].data(), f.Pitches[2]);
        }
        // The picture was placed for an area of the window's size when it came; scale the
        // place to the window as it is now.
        const int w = width_;
        const int h = height_;
        // Example: a picture placed at Left 160 in a 1280-wide area and drawn in a 640-wide window
        // gets sx 0.5 and lands at x 80.
        const double sx = f.AreaWidth > 0 ? static_cast<double>(w) / f.AreaWidth : 1.0;
        const double sy = f.AreaHeight > 0 ? static_cast<double>(h) / f.AreaHeight : 1.0;
        target = {static_cast<int>(f.Left * sx), static_cast<int>(f.Top * sy), static_cast<int>(f.DisplayWidth * sx),
                  static_cast<int>(f.DisplayHeight * sy)};
        pending_ = false;
        shown_ = true;
    }
    // Drawing happens after the lock is released, so Present is not held up while the frame goes
    // to screen.
    ff::SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    ff::SDL_RenderClear(renderer_);
    ff::SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    ff::SDL_RenderPresent(renderer_);
    return true;
}

} // namespace vek
