#pragma once

// Weights of the four-times oversampling of the amplifier and drive models.
// Both kernels sample the Catmull-Rom cubic (a = -0.5): the interpolation
// kernel at the four sub-sample phases between the second- and third-newest
// input samples, the decimation kernel at quarter steps over four input
// periods (16 taps summing to 1 after its factor 0.25). Models build them
// once in their initialisation; nothing here allocates.

namespace VL::DSP {

// Catmull-Rom weight of tap -2, -1, 0 or 1 (relative to the sample the
// fraction counts from) at fraction x in 0..1; 0 for any other tap. The
// four weights sum to 1 for every x; at x = 0 only tap 0 weighs (1), at
// x = 1 only tap -1.
inline float cubicTapWeight(int tap, float x) noexcept {
  switch (tap) {
    case 0:
      return (1.5f * x - 2.5f) * x * x + 1.0f;
    case 1:
      return ((1.0f - 0.5f * x) * x - 0.5f) * x;
    case -2:
      return (0.5f * x - 0.5f) * x * x;
    case -1:
      return ((2.0f - 1.5f * x) * x + 0.5f) * x;
    default:
      return 0.0f;
  }
}

inline constexpr int kOversamplingTaps = 16;

// Interpolation kernel: four phases of four taps, kernel[4 (j - 1) + i] for
// phase j = 1..4 (fraction j / 4) and tap lane i = 0..3, lane 0 meeting the
// newest input sample and lane 3 the oldest: cubicTapWeight(i - 2, j / 4)
// x gain. Each input sample yields four outputs, phase 1/4 first, the last
// reproducing the second-newest input exactly.
inline void buildInterpolationKernel(float (&kernel)[kOversamplingTaps], float gain) noexcept {
  for (int j = 1; j <= 4; ++j)
    for (int i = 0; i < 4; ++i) kernel[4 * (j - 1) + i] = cubicTapWeight(i - 2, float(j) / 4.0f) * gain;
}

// Decimation kernel: 16 taps from the newest oversampled output to the
// oldest, kernel[4 b + i] for block b = 0..3 (b = 0 the newest block of
// four) and lane i: with d = 4 b + i + 1 and h = d / 4, cubicTapWeight of
// tap trunc(h) - 2 at fraction h - trunc(h), x 0.25.
inline void buildDecimationKernel(float (&kernel)[kOversamplingTaps]) noexcept {
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < 4; ++i) {
      const int d = i + 1 + 4 * b;
      const float h = float(d) / 4.0f;
      const int whole = d / 4;
      kernel[4 * b + i] = cubicTapWeight(whole - 2, h - float(whole)) * 0.25f;
    }
  }
}

}  // namespace VL::DSP
