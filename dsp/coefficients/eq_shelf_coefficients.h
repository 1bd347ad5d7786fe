#pragma once

// The shelving equaliser's one second-order section: a low shelf of gain
// gL below fL and a high shelf of gain gH above fH, designed as the
// bilinear transform without prewarping (g = fs / pi) of
//   gH (s + 2 pi zL)(s + 2 pi zH) / ((s + 2 pi pL)(s + 2 pi pH))
// with pL = fL / sqrt(gL), zL = fL sqrt(gL), pH = fH sqrt(gH), zH = fH / sqrt(gH).
// The section is (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2) times
// `sectionGain`. Pure functions; no state.

#include <complex>

namespace VL::DSP {

struct ShelfDesign {
  float a1 = 0.0f, a2 = 0.0f, b1 = 0.0f, b2 = 0.0f;
  float sectionGain = 1.0f;
  // Analogue roots in rad/s (imaginary parts 0).
  std::complex<float> lowPole, highPole, lowZero, highZero;
};

// "Lo Freq": 40 Hz x 50^x; "Hi Freq": 200 Hz x 50^x.
float shelfLowFrequency(float x) noexcept;
float shelfHighFrequency(float x) noexcept;
ShelfDesign shelfDesign(float lowHz, float lowGain, float highHz, float highGain, float sampleRate) noexcept;

}  // namespace VL::DSP
