#pragma once

// The stomp-box compressor's settings (CompressorPedal): pure functions of
// the normalised parameter values (0..1) and the per-sample frequency
// factor k = 6.283 / fs. E(i) = 2^(i/60 - 20) is the exponential table.
//
//   Sustain v    79.56 v^2 + 4.488
//   Volume v     0.813 v (the output factor)
//   Threshold v  E(1399.31567 - 398.63135 v) x 17.18162, the detector gain
//                of 20 - 40 v dB times 17.18162
//   Attack v     a one-pole at fa = E(1603.75959 - 363.534 v): 106.1 Hz at
//                0 down to 1.59 Hz at 1
//   Release v    a one-pole at fr = E(1240.2256 - 458.631 v): 1.59 Hz at 0
//                down to 0.00796 Hz at 1
// A one-pole coefficient is min(1, k f).

namespace VL::DSP {

float compressorPedalSustain(float v) noexcept;
float compressorPedalVolume(float v) noexcept;
float compressorPedalThresholdGain(float v) noexcept;
float compressorPedalAttackHz(float v) noexcept;
float compressorPedalReleaseHz(float v) noexcept;
// min(1, k x hz); 0 for a k or frequency that is not a number.
float compressorPedalCoefficient(float k, float hz) noexcept;

}  // namespace VL::DSP
