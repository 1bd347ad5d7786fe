#pragma once

// Four-lane gain ramps: a gain that moves linearly, held as the values of the
// next four samples so that the loops handle four samples per step (the
// cabinet models' output, dry and wet gains, the rack's preset volume and
// output stage). A lane ramp advances once per four samples by increments of
// four per-sample steps. A block whose length is not a multiple of four ends
// with a partial step that moves every lane by the samples used, so a ramp
// advances exactly one step per frame whatever the block length.
//
// State-only structs and inline loops; nothing here allocates, locks or
// throws, so all of it runs on the audio thread.

#include <cstdint>

namespace VL::DSP {

// Four lanes: lane j is the value of the j-th next sample; `increments` are
// four per-sample steps in every lane.
struct GainLanes {
  alignas(16) float lanes[4] = {};
  alignas(16) float increments[4] = {};

  // Every lane at `value`, not moving.
  void hold(float value) noexcept {
    for (int l = 0; l < 4; ++l) {
      lanes[l] = value;
      increments[l] = 0.0f;
    }
  }
  // A ramp from `from` (the next sample) by `step` per sample.
  void start(float from, float step) noexcept {
    for (int l = 0; l < 4; ++l) {
      lanes[l] = from + float(l) * step;
      increments[l] = 4.0f * step;
    }
  }
  bool moving() const noexcept {
    return increments[0] != 0.0f || increments[1] != 0.0f || increments[2] != 0.0f || increments[3] != 0.0f;
  }
  // One whole step: four samples used.
  void step() noexcept {
    for (int l = 0; l < 4; ++l) lanes[l] += increments[l];
  }
  // A partial step after `used` (1 to 3) samples: every lane moves by `used`
  // per-sample steps, so lane 0 again holds the next sample's value.
  void partialStep(int32_t used) noexcept {
    const float fraction = float(used) * 0.25f;
    for (int l = 0; l < 4; ++l) lanes[l] += increments[l] * fraction;
  }
};

// A gain ramped block by block toward a target (output gain, dry and wet
// gain of the convolution models). Setters write `target` and raise
// `changed`; once per block `advance` turns that into a ramp of `rampBlocks`
// blocks, which ends with the lanes on the target.
struct LaneRamp {
  // A squared per-sample step below this snaps instead of ramping.
  static constexpr float kNegligibleSquare = 1e-15f;

  bool changed = false;
  float target = 0.0f;
  int32_t countdown = 0;
  GainLanes gain;

  void setTarget(float value) noexcept {
    target = value;
    changed = true;
  }
  // A new target waits for the step, or a ramp is under way.
  bool running() const noexcept { return changed || countdown > 0; }
  // Lanes on `value` at once, no ramp.
  void snap(float value) noexcept {
    target = value;
    changed = false;
    countdown = 0;
    gain.hold(value);
  }
  // The per-block step. A new target starts from the last lane's value with
  // step (target - last) x `rampStep` per sample, unless that step squared is
  // negligible (then the lanes take the target at once); without a new target
  // a running ramp counts down and lands on the target.
  void advance(float rampStep, int32_t rampBlocks) noexcept {
    if (changed) {
      changed = false;
      const float from = gain.lanes[3];
      const float step = (target - from) * rampStep;
      if (step * step < kNegligibleSquare) {
        countdown = 0;
        gain.hold(target);
      } else {
        gain.start(from, step);
        countdown = rampBlocks;
      }
      return;
    }
    if (countdown > 0 && --countdown == 0) gain.hold(target);
  }
};

// x[i] *= the lanes' value of sample i, in both channels; the lanes advance
// by `frames` samples. `right` may be null.
inline void applyGainLanes(GainLanes& g, float* left, float* right, int32_t frames) noexcept {
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    for (int l = 0; l < 4; ++l) left[i + l] *= g.lanes[l];
    if (right != nullptr)
      for (int l = 0; l < 4; ++l) right[i + l] *= g.lanes[l];
    g.step();
  }
  const int32_t rest = frames - i;
  if (rest > 0) {
    for (int l = 0; l < rest; ++l) left[i + l] *= g.lanes[l];
    if (right != nullptr)
      for (int l = 0; l < rest; ++l) right[i + l] *= g.lanes[l];
    g.partialStep(rest);
  }
}

// The lanes moved on by `frames` samples, as the loops above move them.
inline void advanceLanes(GainLanes& g, int32_t frames) noexcept {
  for (int32_t i = 0; i + 4 <= frames; i += 4) g.step();
  if ((frames & 3) != 0) g.partialStep(frames & 3);
}

}  // namespace VL::DSP
