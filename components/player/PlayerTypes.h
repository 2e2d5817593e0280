#pragma once
// The player's public vocabulary: play states, driver choices and event signatures.
#include <cstdint>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/Object.h"

namespace vek {

enum TPlayState : int { psPlay, psPause, psResume, psStep, psStop, psEnd };

// SDL audio driver forced for playback; adDefault leaves SDL's own choice.
enum TAudioDriver : int { adDefault, adDirectSound, adWaveOut };
// Kept for the published property; the picture goes to a display surface, not to SDL video.
enum TVideoDriver : int { vdDefault, vdDirectDraw, vdGDI };

using TAudioVolume = int; // 0..128 (SDL's mixing scale)
constexpr TAudioVolume MaxAudioVolume = 128;

// All times are microseconds from the file's start time.
using TFileOpenEvent = std::function<void(TObject* Sender, std::int64_t ADuration, int AFrameWidth, int AFrameHeight,
                                          int& AScreenWidth, int& AScreenHeight)>;
using THookEvent = std::function<void(TObject* Sender, TBitmap& ABitmap, std::int64_t APTS)>;
using TPositionEvent = std::function<void(TObject* Sender, std::int64_t APTS)>;
using TPlayStateEvent = std::function<void(TObject* Sender, TPlayState AState)>;

} // namespace vek
