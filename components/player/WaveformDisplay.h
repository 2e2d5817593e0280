#pragma once
// The sound's waveform, shown in place of a picture for files without video.
#include <cstdint>

namespace vek {

class TOverlay;

// Samples kept for the trace: a ring of interleaved signed 16-bit samples.
constexpr int SampleArraySize = 131072;

// Where the trace starts: from start, looks back (one frame of channels at a time, under
// 1000 samples) for the place where the samples 4 and 5 frames on change sign and the
// sample there minus the one 9 frames on is largest. start when none qualifies.
int WaveformTriggerStart(const std::int16_t* ring, int start, int channels);

// Fills the area black and draws each channel's band: white bars from the band's centre
// line, one column per sample frame, and white lines between the bands.
void DrawWaveform(const std::int16_t* ring, int start, int channels, TOverlay& area);

} // namespace vek
