#pragma once

// The limiter's settings (OraLimiter): pure functions from the normalised
// parameter values (0..1), the sample rate and the block rate to what the
// kernel uses (dsp/kernels/ora_limiter_kernel.h). No state; callers pass
// values already kept within 0..1 (unitParameter).
//
// The scales run through the exponential table, E(i) = 2^(i/60 - 20):
//   Limit   E(801.36865 + 797.2627 v): -40 dB .. +40 dB (0.49999: 0.99991)
//   Hold    E(1000.6843 + 493.7291 v) s: 0.1 s .. 30 s, in whole blocks, >= 1
//   Release 1 + E(1399.3157 - 398.63135 v) / fs per sample: 10 .. 0.1 per
//           second (about 86.9 dB/s .. 0.87 dB/s of recovery)
//   Volume  E(1000.6843 + 398.63135 v): -20 dB .. +20 dB input gain

#include <cstdint>

#include "dsp/kernels/ora_limiter_kernel.h"

namespace VL::DSP {

// The limit level of Limit `limit`.
float oraLimiterLimitLevel(float limit) noexcept;
// The knee (hold threshold) of a limit level: 0.7 x the level.
inline float oraLimiterKneeLevel(float limitLevel) noexcept { return 0.7f * limitLevel; }
// Hold `hold` in blocks at `blocksPerSecond`: the time rounded to whole
// blocks, at least 1 (also for a block rate that is not positive and finite),
// at most the 32-bit range.
int32_t oraLimiterHoldBlocks(float hold, float blocksPerSecond) noexcept;
// The per-sample recovery factor of Release `release` at `sampleRate` (a
// rate that is not positive and finite counts as 1).
float oraLimiterReleaseFactor(float release, float sampleRate) noexcept;
// The input gain of Volume `volume`.
float oraLimiterVolumeGain(float volume) noexcept;

// Everything at once (the model's prepare).
OraLimiterCoefficients oraLimiterCoefficients(float limit, float hold, float release, float sampleRate,
                                              float blocksPerSecond) noexcept;

}  // namespace VL::DSP
