#pragma once

// The per-sample loop of the feedback compressor (FBCompLite): the input
// times the input gain, high-passed at 10 Hz; a detector on the larger
// magnitude (of that signal times the last gain, which makes the design a
// feedback one, or of the side chain); an envelope that rises with the
// attack coefficient and falls along two release paths; a gain law on the
// mean of the envelope and a slow state; the output smoothed, high-passed
// again, scaled by the make-up gain and mixed with the dry input.
//
// Gain law G(q) (q the mean of the slow state and the envelope):
//   q <= 0.245470891568503             1 (no reduction)
//   q <= 0.391291127126853             the gain of -171.365 f^4 dB,
//                                      f = ln(4.073802778041128 q)
//   above                              0.393550075455777 x
//                                      (2.5556419010641385 q)^-8
// continuous at both corners (0.3935501 at the second).
//
// Inline and noexcept: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/base/exp2_table.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

// What prepare and the setters derive.
struct FBCompLiteCoefficients {
  double releaseOne = 0.0;  // B: the envelope toward its rest value
  double releaseTwo = 0.0;  // C and D: the slow state and the envelope toward the mean
  float smoothB = 1.0f;     // output smoothing: z = b (x + x1) - a z1
  float smoothA = 0.0f;
  float highB0 = 1.0f;  // 10 Hz high-pass: y = b0 x + b1 x1 - a1 y1
  float highB1 = -1.0f;
  float highA1 = 0.0f;
  float sampleRate = 1.0f;
};

struct FBCompLiteKernel {
  static constexpr int kInputGain = 0;
  static constexpr int kOutputGain = 1;
  static constexpr int kAttackSeconds = 2;
  static constexpr int kMix = 3;
  static constexpr double kRest = 0.286747737558132;
  static constexpr double kKnee = 0.245470891568503;
  static constexpr double kCorner = 0.391291127126853;
  static constexpr float kEpsilon = 1e-18f;

  static double gainLaw(double q) noexcept {
    if (!(q > kKnee)) return 1.0;
    if (q <= kCorner) {
      const double f = std::log(4.073802778041128 * q);
      const double f4 = f * f * f * f;
      return double(exp2Lookup(float(1200.0 - 86.5617 * 19.7291260216 * f4)));
    }
    return 0.393550075455777 * double(exp2Lookup(float(1200.0 - 692.4936 * std::log(2.5556419010641385 * q))));
  }

  // The attack coefficient of an attack time of `seconds` at `sampleRate`:
  // 1 - e^(-0.5 / N) through the table, N the time in samples.
  static float attackCoefficient(float seconds, float sampleRate) noexcept {
    const float n = seconds * sampleRate;
    if (!(n > 0.0f)) return 1.0f;
    return 1.0f - exp2Lookup(1200.0f - 43.28085f / n);
  }

  // Per channel: the input high-pass, the output smoothing and the second
  // high-pass.
  struct Channel {
    float inX = 0.0f, inY = 0.0f;
    float smoothX = 0.0f, smoothZ = 0.0f;
    float outX = 0.0f, outY = 0.0f;
  };

  Channel left, right;
  double envelope = kRest;
  double slow = kRest;
  double mean = kRest;
  double detectorGain = 1.0;
  float attack = 1.0f;
  bool attackMoving = false;
  float shownGain = 1.0f;
  float previousGain = 1.0f;

  void reset() noexcept {
    left = Channel{};
    right = Channel{};
    envelope = slow = mean = kRest;
    detectorGain = 1.0;
    shownGain = previousGain = 1.0f;
  }

  static float highPass(const FBCompLiteCoefficients& c, float x, float& x1, float& y1) noexcept {
    const float y = c.highB0 * x + c.highB1 * x1 - c.highA1 * y1;
    x1 = x + kEpsilon;
    y1 = y + kEpsilon;
    return y;
  }

  // The release paths and the gain law; returns G + epsilon.
  double releaseStep(const FBCompLiteCoefficients& c) noexcept {
    slow = slow + (mean - slow) * c.releaseTwo + kEpsilon;
    envelope = envelope + (kRest - envelope) * c.releaseOne + (mean - envelope) * c.releaseTwo + kEpsilon;
    const double q = (slow + envelope) * 0.5 + kEpsilon;
    const double g = gainLaw(q) + kEpsilon;
    mean = q;
    detectorGain = g;
    return g;
  }

  float output(const FBCompLiteCoefficients& c, Channel& ch, float y, float gain) noexcept {
    const float u = y * gain;
    const float z = c.smoothB * u + c.smoothB * ch.smoothX - c.smoothA * ch.smoothZ;
    ch.smoothX = u + kEpsilon;
    ch.smoothZ = z + kEpsilon;
    return highPass(c, z, ch.outX, ch.outY);
  }

  // One block; the outputs may be the main inputs. Side-chain inputs are
  // read only with `sideChain` (null reads as silence).
  void processBlock(const FBCompLiteCoefficients& c, ParameterRamp<4>& ramp, bool sideChain, const float* inLeft,
                    const float* inRight, const float* sideLeft, const float* sideRight, float* outLeft,
                    float* outRight, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float* lane = ramp.current;
      const float xl = inLeft[i];
      const float xr = inRight[i];
      const float yl = highPass(c, xl * lane[kInputGain] + kEpsilon, left.inX, left.inY);
      const float yr = highPass(c, xr * lane[kInputGain] + kEpsilon, right.inX, right.inY);
      if (attackMoving) attack = attackCoefficient(lane[kAttackSeconds], c.sampleRate);
      double v;
      if (sideChain) {
        const float sl = sideLeft != nullptr ? sideLeft[i] : 0.0f;
        const float sr = sideRight != nullptr ? sideRight[i] : 0.0f;
        v = std::max(std::fabs(double(kEpsilon + sl)), std::fabs(double(kEpsilon + sr)));
      } else {
        v = std::max(std::fabs(double(yl)), std::fabs(double(yr)));
      }
      // NaN samples detect nothing; infinite ones no more than a huge level.
      if (!(v <= 1e30)) v = v == v ? 1e30 : 0.0;
      const double a = double(attack);
      const double fed = v * detectorGain;
      if (envelope <= fed) envelope += (fed - envelope) * a;
      const double g1 = releaseStep(c);
      const double estimate = v * g1;
      if (envelope <= estimate) envelope += (estimate - envelope) * a;
      const float k = float(releaseStep(c));
      shownGain = (k + previousGain) * 0.5f;
      previousGain = k;
      const float mix = lane[kMix];
      const float out = lane[kOutputGain];
      const float zl = output(c, left, yl, k) * out;
      const float zr = output(c, right, yr, k) * out;
      outLeft[i] = xl + (zl - xl) * mix;
      outRight[i] = xr + (zr - xr) * mix;
    }
  }
};

}  // namespace VL::DSP
