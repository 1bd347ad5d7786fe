#pragma once

// The per-sample loop of the stereo noise gate (NoiseGate): the summed power
// of both channels against a power threshold, a linear opening ramp when
// the power rises through it, a hold (counted in blocks by the model) after
// it falls below it, then an exponential release.
//
// Per frame (L, R the input pair):
//   p = L^2 + R^2, d = p - threshold
//   d x previous d < 0 (a crossing; a power equal to the threshold is none):
//     downward   the hold restarts (holdCounter = holdBlocks)
//     upward     learning: threshold = 2 p (the gate stays as it is);
//                else a closed gate starts opening (state 1, countdown =
//                attack length, gain += (1 - gain at the start) / length per
//                frame) and any pending hold is cancelled (holdCounter -1)
//   an opening gate whose countdown reaches 0 is open (state 2, gain 1)
//   gain = gain x multiplier + addend; both channels times the gain
//
// State and coefficients only, with inline noexcept loops: nothing here
// allocates, locks or throws. The hold and learn counters are counted down
// once per block by the model (NoiseGate::advanceHold).

#include <algorithm>
#include <cstdint>
#include <limits>

namespace VL::DSP {

// What the setters derive (dsp/coefficients/noise_gate_coefficients.h).
struct NoiseGateCoefficients {
  float threshold = 0.0f;      // power threshold (sum of both channels' squares)
  int32_t attackSamples = 0;   // opening time in samples (0: at once)
  float attackStep = 1.0f;     // 1 / attackSamples (1 for an attack of 0)
  int32_t holdBlocks = -1;     // blocks the gate stays open after the power fell
  float releaseFactor = 0.0f;  // per-sample gain factor of the release
};

struct NoiseGateKernel {
  enum GateState : int32_t { kClosed = 0, kOpening = 1, kOpen = 2 };
  // The addend of the release: keeps the falling gain off denormal values.
  static constexpr float kReleaseAddend = 1e-12f;

  float multiplier = 1.0f;  // gain = gain x multiplier + addend
  float addend = 0.0f;
  float previousDifference = -1.0f;
  int32_t attackCountdown = -1;  // samples left of the opening; negative: none
  float gain = 1.0f;
  int32_t state = kClosed;
  int32_t holdCounter = 0;  // blocks until the release; negative: none pending

  void reset() noexcept {
    multiplier = 1.0f;
    addend = 0.0f;
    holdCounter = 0;
    gain = 1.0f;
    state = kClosed;
    previousDifference = -1.0f;
    attackCountdown = -1;
  }

  // A closed (or releasing) gate starts opening over the attack.
  void startOpening(const NoiseGateCoefficients& c) noexcept {
    state = kOpening;
    attackCountdown = c.attackSamples;
    multiplier = 1.0f;
    addend = (1.0f - gain) * c.attackStep;
  }

  // The release starts (the hold has run out).
  void startRelease(const NoiseGateCoefficients& c) noexcept {
    multiplier = c.releaseFactor;
    addend = kReleaseAddend;
    state = kClosed;
    attackCountdown = -1;
  }

  // One block; in place allowed. While `learning` every upward crossing
  // sets the threshold to twice the crossing power (a power that is not
  // finite is skipped, so the threshold stays finite) and the gate neither
  // opens nor cancels its hold.
  void processBlock(NoiseGateCoefficients& c, bool learning, const float* inLeft, const float* inRight, float* outLeft,
                    float* outRight, int32_t frames) noexcept {
    float g = gain;
    float previous = previousDifference;
    for (int32_t i = 0; i < frames; ++i) {
      const float l = inLeft[i];
      const float r = inRight[i];
      const float p = l * l + r * r;
      const float d = p - c.threshold;
      if (d * previous < 0.0f) {
        if (d <= 0.0f) {
          holdCounter = c.holdBlocks;
        } else if (learning) {
          if (p <= std::numeric_limits<float>::max())
            c.threshold = std::min(2.0f * p, std::numeric_limits<float>::max());
        } else {
          if (state == kClosed) {
            gain = g;
            startOpening(c);
          }
          holdCounter = -1;
        }
      }
      previous = d;
      if (attackCountdown == 0 && state == kOpening) {
        state = kOpen;
        multiplier = 1.0f;
        addend = 0.0f;
        g = 1.0f;
      }
      if (attackCountdown >= 0) --attackCountdown;  // rests at -1
      g = g * multiplier + addend;
      outLeft[i] = g * l;
      outRight[i] = r * g;
    }
    gain = g;
    previousDifference = previous;
  }
};

}  // namespace VL::DSP
