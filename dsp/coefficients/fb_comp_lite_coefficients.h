#pragma once

// The feedback compressor's settings (FBCompLite): pure functions of the
// normalised parameter values (0..1) and the sample rate.
//
//   InGain v   10^(2 v): 0 dB .. +40 dB
//   OutGain v  10^((v - 0.5) 0.6) from 0.5 up, else 10^((v - 0.5) 2.4):
//              -24 dB at 0, 0 dB at 0.5, +6 dB at 1
//   Attack v   0.00825 v + 0.00143 s (1.43 ms .. 9.68 ms)
//   releases   1 - e^(-0.5 / N) for N = 0.0759 fs (the envelope's rest)
//              and N = 0.484 fs (the slow state and the mean)
//   smoothing  r = 251327.4 x 10000 / fs, b = r / (r + 20000),
//              a = (r - 20000) / (r + 20000)
//   high-pass  10 Hz by the bilinear transform: u = tan(31.415926 / fs),
//              b0 = 1 / (1 + u), b1 = -b0, a1 = (u - 1) / (u + 1)

#include "dsp/kernels/fb_comp_lite_kernel.h"

namespace VL::DSP {

float fbCompLiteInputGain(float v) noexcept;
float fbCompLiteOutputGain(float v) noexcept;
inline float fbCompLiteAttackSeconds(float v) noexcept { return 0.00825f * v + 0.00143f; }
// The rate-dependent coefficients.
FBCompLiteCoefficients fbCompLiteCoefficients(float sampleRate) noexcept;
// The gain meter of a current gain g: 0 above -1 dB, 0.5 at -6 dB, 1 from
// -40 dB on, piecewise linear in dB between.
float fbCompLiteGainMeter(float gain) noexcept;

}  // namespace VL::DSP
