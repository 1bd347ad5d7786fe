#pragma once

// The per-sample step of the noise reduction (NoiseReduction): a downward
// expander whose detector listens above about 312 Hz, with a slew-limited
// attack, a programme-dependent release and a steep gain curve at low
// levels, and a dynamic hiss filter (a one-pole low-pass per channel whose
// corner opens from 1 kHz to 20 kHz while the signal above 2 kHz is loud and
// closes slowly).
//
// Per frame (L, R the input pair):
//   detector   d = S x max(|L - aL|, |R - aR|) with the old low-pass states,
//              then aL, aR move toward L, R (one-pole at 312 Hz)
//   release    l = o x c^(0.1 + 9.9 (o - e)) from the stored gain o and
//              margin o - e (fast log2 and exp2)
//   hiss       (amount > 0) the mono sum through three 2 kHz one-poles gives
//              v; G = max(min(log10|v| - H, 0) + 2, previous G x decay);
//              each channel through a one-pole at 1000 + 9500 G Hz
//   envelope   e = max(min(d, 1), c x previous e)
//   gain       o = l + min(max(e - l, 0), 0.002)   (rises <= 0.002 a frame)
//   shaping    g = 0 (o <= 1e-10), 8 o^3 (o < 0.25), 2 o^2 (o < 0.5), else o
//   output     g x the (filtered) channels
// Every state gets 1e-18 added when it is stored (no denormals on the way
// down to silence).
//
// State and coefficients only, with inline noexcept loops: nothing here
// allocates, locks or throws. Learning (which changes the coefficients)
// belongs to the model.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VL::DSP {

// log2 x by the exponent bits and the mantissa polynomial
// (1.34625 - 0.346247 m) m (m the mantissa fraction, 0..1); x = 0 gives -127.
inline float noiseReductionFastLog2(float x) noexcept {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const int32_t exponent = int32_t((bits >> 23) & 0xffu) - 127;
  const float m = float(bits & 0x7fffffu) * (1.0f / 8388608.0f);
  return float(exponent) + (1.34625f - 0.346247f * m) * m;
}

// log10 |x| the same way: 0.30103 x the exponent plus
// (0.40526167 - 0.10423073 m) m.
inline float noiseReductionFastLog10(float x) noexcept {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const int32_t exponent = int32_t((bits >> 23) & 0xffu) - 127;
  const float m = float(bits & 0x7fffffu) * (1.0f / 8388608.0f);
  return 0.30103f * float(exponent) + (0.40526167f - 0.10423073f * m) * m;
}

// 2^y: n = round(y), t = y - n, ((0.248 t + 0.708) t + 1) x 2^n. Below -126
// (and for a NaN) 0; above 127 the value at 127.
inline float noiseReductionFastExp2(float y) noexcept {
  if (!(y > -126.0f)) return 0.0f;
  if (y > 127.0f) y = 127.0f;
  const float n = std::floor(y + 0.5f);
  const float t = y - n;
  const uint32_t scaleBits = uint32_t(int32_t(n) + 127) << 23;
  float scale = 0.0f;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  return ((0.248f * t + 0.708f) * t + 1.0f) * scale;
}

// The expander's gain curve.
inline float noiseReductionShape(float o) noexcept {
  if (!(o > 1e-10f)) return 0.0f;
  if (o < 0.25f) return 8.0f * o * o * o;
  if (o < 0.5f) return 2.0f * o * o;
  return o;
}

// What the setters and the sample rate give
// (dsp/coefficients/noise_reduction_coefficients.h).
struct NoiseReductionCoefficients {
  float detectorCoef = 1.0f;    // one-pole at 312 Hz: 1960.35 / fs (at most 1)
  float hissBandCoef = 1.0f;    // one-poles at 2 kHz: 12566.4 / fs (at most 1)
  float cornerFactor = 1.0f;    // 2 pi / fs: hertz to a one-pole coefficient
  float hissHoldDecay = 0.0f;   // 2^(-3.2059968 / fs): the hiss level's fall per frame
  float sensitivity = 1000.0f;  // S, the detector gain: 80 - 90 Threshold dB
  float learnLevel = 0.001f;    // 1 / S: the level learning must pass
  float hissThreshold = -3.0f;  // H in decades: (90 Threshold + 40 DeHiss - 80) / 20
  float hissAmount = 0.0f;      // De-Hiss; the hiss filter runs while above 0
  float releaseFactor = 0.0f;   // c, per frame
  float releaseLog2 = -127.0f;  // log2 c by the fast logarithm
};

struct NoiseReductionKernel {
  static constexpr float kTiny = 1e-18f;
  static constexpr float kMaxRise = 0.002f;

  float detectorLeft = 0.0f;  // aL, aR: the detector's low-passes
  float detectorRight = 0.0f;
  float band1 = 0.0f;  // m1, m2, m3: the hiss band's one-poles
  float band2 = 0.0f;
  float band3 = 0.0f;
  float hissLevel = 0.0f;  // G, 0..2
  float hissLeft = 0.0f;   // the hiss low-pass outputs
  float hissRight = 0.0f;
  float envelope = 0.0f;    // e
  float gain = 0.0f;        // o
  float margin = 0.0f;      // o - e
  float shapedGain = 0.0f;  // g of the last frame (a read-out)

  void clear() noexcept { *this = NoiseReductionKernel{}; }
  // The hiss filter from rest (its six states).
  void clearHiss() noexcept {
    band1 = band2 = band3 = 0.0f;
    hissLevel = 0.0f;
    hissLeft = hissRight = 0.0f;
  }

  // One frame: `left` and `right` become the hiss-filtered samples (unchanged
  // while the hiss filter is off); returns the shaped gain g. The output is g
  // times them.
  float processSample(const NoiseReductionCoefficients& c, float& left, float& right) noexcept {
    const float dl = left - detectorLeft;
    const float dr = right - detectorRight;
    const float d = c.sensitivity * std::max(std::fabs(dl), std::fabs(dr));
    detectorLeft += c.detectorCoef * dl + kTiny;
    detectorRight += c.detectorCoef * dr + kTiny;

    const float released = gain * noiseReductionFastExp2(c.releaseLog2 * (0.1f + 9.9f * margin));

    if (c.hissAmount > 0.0f) {
      const float mono = (left + right) * 0.5f;
      const float u = mono - band1;
      const float w = u - band2;
      const float v = w - band3;
      band1 += c.hissBandCoef * u + kTiny;
      band2 += c.hissBandCoef * w + kTiny;
      band3 += c.hissBandCoef * v + kTiny;
      float level = std::min(noiseReductionFastLog10(std::fabs(v)) - c.hissThreshold, 0.0f) + 2.0f;
      level = std::max(level, hissLevel * c.hissHoldDecay);
      hissLevel = level + kTiny;
      const float k = std::min((9500.0f * level + 1000.0f) * c.cornerFactor, 1.0f);
      hissLeft += k * (left - hissLeft) + kTiny;
      hissRight += k * (right - hissRight) + kTiny;
      left = hissLeft;
      right = hissRight;
    }

    envelope = std::max(std::min(d, 1.0f), c.releaseFactor * envelope) + kTiny;
    const float o = released + std::min(std::max(envelope - released, 0.0f), kMaxRise);
    gain = o + kTiny;
    margin = o - envelope + kTiny;
    shapedGain = noiseReductionShape(o);
    return shapedGain;
  }

  // A block; in place allowed.
  void processBlock(const NoiseReductionCoefficients& c, const float* inLeft, const float* inRight, float* outLeft,
                    float* outRight, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      float l = inLeft[i];
      float r = inRight[i];
      const float g = processSample(c, l, r);
      outLeft[i] = g * l;
      outRight[i] = g * r;
    }
  }
};

}  // namespace VL::DSP
