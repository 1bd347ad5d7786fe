#pragma once

// The noise reduction's settings (NoiseReduction): pure functions from the
// normalised parameter values (0..1) and the sample rate to what the kernel
// uses (dsp/kernels/noise_reduction_kernel.h). No state; callers pass values
// already kept within 0..1 (unitParameter).
//
// With E(i) = 2^(i/60 - 20), the exponential table:
//   Threshold T  sensitivity S = E(1997.2627 - 896.9206 T): 80 - 90 T dB
//                (10^4 at 0, about 0.316 at 1); learning level 1 / S
//   De-Hiss D    hiss threshold H = (90 T + 40 D - 80) x 0.05 decades
//   Release x    tau = E(1080.4106 + 239.17882 x) s (0.25 s .. 4 s);
//                c = E(1200 - 934.29224 / (tau fs)) per frame: a fall of
//                93.75 dB over tau
//   fixed        312 Hz detector one-pole 1960.35 / fs, 2 kHz band one-poles
//                12566.4 / fs, corner factor 6.28319 / fs, hiss hold decay
//                2^(-3.2059968 / fs)
// One-pole coefficients are kept at most 1 (rates below about 12.6 kHz would
// make them unstable); a rate that is not positive and finite counts as 1.

#include "dsp/kernels/noise_reduction_kernel.h"

namespace VL::DSP {

// Threshold of a learnt level: the T whose 90 T - 80 dB is the level of
// `peak` (a linear amplitude), clamp(0.09650988 ln peak + 0.8888889, 0, 1).
float noiseReductionLearntThreshold(float peak) noexcept;

// The release time in seconds of Release `release`.
float noiseReductionReleaseSeconds(float release) noexcept;

// Writes S, 1 / S, H and the hiss amount from Threshold and De-Hiss.
void noiseReductionSetLevels(NoiseReductionCoefficients& c, float threshold, float hiss) noexcept;
// Writes the release factor c and its fast logarithm.
void noiseReductionSetRelease(NoiseReductionCoefficients& c, float release, float sampleRate) noexcept;
// Writes the fixed one-pole coefficients of `sampleRate`.
void noiseReductionSetRate(NoiseReductionCoefficients& c, float sampleRate) noexcept;

// Everything at once (the model's prepare).
NoiseReductionCoefficients noiseReductionCoefficients(float threshold, float hiss, float release,
                                                      float sampleRate) noexcept;

}  // namespace VL::DSP
