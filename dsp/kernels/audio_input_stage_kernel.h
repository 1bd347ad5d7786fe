#pragma once

// Per-block pieces of the rack's audio input stage (AudioInputStage): the
// ramped 2 x 2 channel matrix and the on/off fade of the input noise gate.
// State-only structs and inline noexcept loops: nothing here allocates,
// locks or throws.

#include <algorithm>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

// Lanes of the channel matrix: left out = m0 left + m2 right, right out =
// m1 left + m3 right.
enum InputMatrixLane : int {
  kMatrixLeftToLeft = 0,
  kMatrixLeftToRight = 1,
  kMatrixRightToLeft = 2,
  kMatrixRightToRight = 3
};

// The matrix in place on one block: while the ramp runs it steps before
// every frame; otherwise the whole block uses the current matrix.
inline void applyInputMatrix(ParameterRamp<4>& m, float* left, float* right, int32_t frames) noexcept {
  if (m.ramping) {
    for (int32_t i = 0; i < frames; ++i) {
      m.addIncrements();
      const float l = left[i];
      const float r = right[i];
      left[i] = m.current[kMatrixLeftToLeft] * l + m.current[kMatrixRightToLeft] * r;
      right[i] = m.current[kMatrixLeftToRight] * l + m.current[kMatrixRightToRight] * r;
    }
    return;
  }
  const float m0 = m.current[kMatrixLeftToLeft];
  const float m1 = m.current[kMatrixLeftToRight];
  const float m2 = m.current[kMatrixRightToLeft];
  const float m3 = m.current[kMatrixRightToRight];
  for (int32_t i = 0; i < frames; ++i) {
    const float l = left[i];
    const float r = right[i];
    left[i] = m0 * l + m2 * r;
    right[i] = m1 * l + m3 * r;
  }
}

// The gate's on/off crossfade (1 gated, 0 dry): a linear fade of `count`
// blocks, stepped per frame within a block and once per block by `advance`.
struct GateFade {
  // Squared per-frame steps below this snap to the target.
  static constexpr float kNegligibleSquare = 1e-15f;

  float current = 0.0f;
  float increment = 0.0f;  // per frame
  float target = 0.0f;     // 0 or 1
  bool pending = false;    // a new target waits for the block step
  int32_t counter = 0;     // blocks until the fade lands
  int32_t count = 1;       // fade length in blocks, at least 1
  float step = 0.0f;       // 1 / (block size x count)

  // The fade value of frame `i` of the block, kept within 0..1 (a block
  // longer than the prepared size must not carry the fade past its end).
  float at(int32_t i) const noexcept { return std::clamp(current + float(i) * increment, 0.0f, 1.0f); }
  // After a block of `frames` frames.
  void moveOn(int32_t frames) noexcept { current += float(frames) * increment; }
  void setTarget(float value) noexcept {
    target = value;
    pending = true;
  }
  void snap() noexcept {
    current = target;
    increment = 0.0f;
    counter = 0;
    pending = false;
  }
  // The block step. Answers true when the fade has landed in this step (a
  // fade started and ended, or a new target that needed no fade).
  bool advance() noexcept {
    if (pending) {
      pending = false;
      const float inc = (target - current) * step;
      if (inc * inc < kNegligibleSquare) {
        snap();
        return true;
      }
      increment = inc;
      counter = count;
      return false;
    }
    if (counter > 0 && --counter == 0) {
      current = target;
      increment = 0.0f;
      return true;
    }
    return false;
  }
};

// The largest |x| of a channel, at least `peak`.
inline float raisePeak(float peak, const float* x, int32_t frames) noexcept {
  for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, x[i] < 0.0f ? -x[i] : x[i]);
  return peak;
}

}  // namespace VL::DSP
