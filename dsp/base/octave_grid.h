#pragma once

// The octave grid of the tempo-locked modulation rates: a rate snaps to the
// nearest power of two in Hz, widened by 4/3 or narrowed by 3/4 when it lies
// more than three semitones away. The grid is tempoSyncedTimeMs's: at 120
// BPM (two beats a second) a synced rate equals its grid rate, and the
// period that function gives is the grid rate's.

#include <cmath>

#include "dsp/base/sync_helper.h"

namespace VL::DSP {

// The grid rate of `hz` (0 for a rate that is not finite or not above 0).
inline double octaveGridRateHz(double hz) noexcept {
  if (!(hz > 0.0) || !std::isfinite(hz)) return 0.0;
  const float ms = tempoSyncedTimeMs(float(hz), false, 120.0f);
  return ms > 0.0f && std::isfinite(ms) ? 1000.0 / double(ms) : 0.0;
}

// The grid rate in cycles per beat (half the grid rate: a beat at 120 BPM
// lasts half a second).
inline double octaveGridCyclesPerBeat(double hz) noexcept { return 0.5 * octaveGridRateHz(hz); }

}  // namespace VL::DSP
