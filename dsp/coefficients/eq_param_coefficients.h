#pragma once

// The peak band of the equalisers (EQ_Param's two bands, EQ_Graphic's
// eight) and the value laws of the parametric equaliser. A band is a
// centre f (Hz), a linear gain G at f and a half-bandwidth ratio B (> 1,
// the upper edge over the centre). Its digital targets are
//   K = pi f' / fs  (no tangent: the bilinear transform's frequency term),
//   D = (B - 1/B) / sqrt(G),  and G itself,
// with f' floored to 25 Hz above 96 kHz and to 50 Hz above 192 kHz. The
// analogue prototype (s^2 + 2 G l s + w^2) / (s^2 + 2 l s + w^2), w = 2 pi f,
// l = w (B - 1/B) / (2 sqrt(G)), has its roots kept for the response curve;
// they use the unfloored f. Pure functions; no state.

#include <complex>

namespace VL::DSP {

struct PeakBandTargets {
  float k = 0.0f;  // pi f' / fs
  float d = 0.0f;  // (B - 1/B) / sqrt(G)
  float g = 1.0f;  // G
};

// The two roots of a second-order factor, as the curve reads them.
struct RootPair {
  std::complex<float> first{0.0f, 0.0f};
  std::complex<float> second{0.0f, 0.0f};
};

struct PeakBandRoots {
  RootPair poles;
  RootPair zeros;
};

// f floored by the rate: at least 50 Hz above 192 kHz, 25 Hz above 96 kHz.
float flooredBandFrequency(float hz, float sampleRate) noexcept;
// The band's targets at `sampleRate`; a rate that is not positive gives K 0.
PeakBandTargets peakBandTargets(float hz, float gain, float ratio, float sampleRate) noexcept;
// The analogue roots in rad/s of the unfloored band.
PeakBandRoots peakBandRoots(float hz, float gain, float ratio) noexcept;

// The equalisers' output law: the gain of 40 x - 20 dB (0.1 at 0, 1 at
// 0.5, 10 at 1), also the band gains of the parametric and shelf models.
float eqLevelGain(float x) noexcept;
// "Freq 1"/"Freq 2": 20 Hz x 1000^x (20 Hz to 20 kHz).
float parametricBandFrequency(float x) noexcept;
// "Q 1"/"Q 2": the ratio B from 1.0116 at 0 to 1.9953 at 1.
float parametricBandRatio(float x) noexcept;

}  // namespace VL::DSP
