#pragma once

// The noise gate's settings (NoiseGate): pure functions from the normalised
// parameter values (0..1), the sample rate and the block rate to what the
// kernel uses (dsp/kernels/noise_gate_kernel.h). No state; callers pass
// values already kept within 0..1 (unitParameter).
//
// With E(i) = 2^(i/60 - 20), the exponential table:
//   Threshold v  power E(4.1059113 + 1195.894 v): -120 dB .. 0 dB of power
//                (-60 dB .. 0 dB of amplitude)
//   Attack a     E(402.73727 + 797.2627 a) s: 0.1 ms .. 1 s, in samples
//   Hold h       E(1000.6843 + 493.7291 h) s: 0.1 s .. 30 s, in whole
//                blocks, at least 1 (the limiter's hold scale)
//   Release r    1 - E(1797.947 - 797.2627 r) / fs per sample, at least 0
//                (a time constant of 1 ms .. 10 s)

#include <cstdint>

#include "dsp/kernels/noise_gate_kernel.h"

namespace VL::DSP {

// The power threshold of Threshold `value`.
float noiseGateThresholdLevel(float value) noexcept;
// The Threshold whose power threshold is `level`: the setter's inverse,
// (60 (log2 level + 20) - 4.1059113) / 1195.894, kept within 0..1 (a level
// that is not positive, or not a number, gives 0).
float noiseGateThresholdValue(float level) noexcept;
// The opening time of Attack `attack` in samples at `sampleRate`.
int32_t noiseGateAttackSamples(float attack, float sampleRate) noexcept;
// The opening of a gate switched off with fade: 20 ms in samples.
int32_t noiseGateFadeSamples(float sampleRate) noexcept;
// 1 / samples, or 1 for an opening of 0 samples (the gain jumps to 1).
float noiseGateAttackStep(int32_t samples) noexcept;
// Hold `hold` in blocks at `blocksPerSecond`, at least 1.
int32_t noiseGateHoldBlocks(float hold, float blocksPerSecond) noexcept;
// The per-sample release factor of Release `release` at `sampleRate`.
float noiseGateReleaseFactor(float release, float sampleRate) noexcept;

}  // namespace VL::DSP
