#pragma once
// Where the player's pictures go. The application implements it with a widget, the
// command-line program with an SDL window, tests in memory. Present runs on the player's
// play thread; GetSize also on the thread that opens the file.
//
// The host keeps the behaviours of a window that shows a playback: a paint while paused
// repaints the last picture (its own copy, or TCustomPlayer::ScreenExposed), a resize is
// told with ScreenResized (or found at the next picture), a click gives it the keyboard
// focus and a request to close it is ignored while the file plays.
#include <cstdint>

namespace vek {

// One finished picture: planar YUV 4:2:0 (Y, U, V; BT.601 studio range), placed into the
// picture area. Everything of the area outside the placed rectangle is black.
struct TDisplayFrame {
    const std::uint8_t* Planes[3] = {};
    int Pitches[3] = {};
    int Width = 0; // the picture's own size
    int Height = 0;
    int AreaWidth = 0; // the whole picture area
    int AreaHeight = 0;
    int Left = 0; // where the picture is shown inside the area, scaled to this size
    int Top = 0;
    int DisplayWidth = 0;
    int DisplayHeight = 0;
};

class TDisplaySurface {
public:
    virtual ~TDisplaySurface() = default;
    // The current size of the picture area; false (or a size <= 0) when unknown. A change of
    // size is picked up at the next picture, as a resize of the host window.
    virtual bool GetSize(int& width, int& height) = 0;
    // The planes are valid only during the call: copy what must be kept (to redraw on paint).
    virtual void Present(const TDisplayFrame& frame) = 0;
};

} // namespace vek
