#pragma once

// The per-block arithmetic of the cabinet convolution models
// (ConvolutionCabBase::processBlock): four-lane gain ramps, the crossfades
// between two signals, the mono sum, the output peak and the volume-learning
// rule. State-only structs and inline loops; nothing here allocates, locks
// or throws, so all of it runs on the audio thread.
//
// A lane ramp holds the values of the next four samples in its four lanes
// and advances once per four samples by increments of four per-sample
// steps, so the loops handle four samples per step. A block whose length is
// not a multiple of four ends with a partial step that moves every lane by
// the samples used, so a ramp advances exactly one step per frame whatever
// the block length.

#include <algorithm>
#include <cmath>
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

// out[i] = from[i] + (to[i] - from[i]) x the lanes' value of sample i, for
// one channel; the caller advances the lanes once for all channels
// (advanceLanes). `out` may be `from` or `to`.
inline void crossfadeChannel(const GainLanes& g, const float* from, const float* to, float* out,
                             int32_t frames) noexcept {
  GainLanes c = g;
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    for (int l = 0; l < 4; ++l) out[i + l] = from[i + l] + (to[i + l] - from[i + l]) * c.lanes[l];
    c.step();
  }
  for (int l = 0; i + l < frames; ++l) out[i + l] = from[i + l] + (to[i + l] - from[i + l]) * c.lanes[l];
}

// The lanes moved on by `frames` samples, as the loops above move them.
inline void advanceLanes(GainLanes& g, int32_t frames) noexcept {
  for (int32_t i = 0; i + 4 <= frames; i += 4) g.step();
  if ((frames & 3) != 0) g.partialStep(frames & 3);
}

// The mono engine input: (left + right) / 2.
inline void monoSum(const float* left, const float* right, float* out, int32_t frames) noexcept {
  for (int32_t i = 0; i < frames; ++i) out[i] = (left[i] + right[i]) * 0.5f;
}

// The largest absolute sample of a channel (0 for no frames).
inline float channelPeak(const float* x, int32_t frames) noexcept {
  float peak = 0.0f;
  for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

// Volume learning, one block: `blockPeak` is the largest |gain x sample| of
// the block's output over both channels. Above -6 dBFS (0.5011872) the gain
// is scaled so that the peak would have been exactly -6 dBFS; a gain that
// falls below `minimumGain` (the gain of the volume range's bottom) becomes
// 0.1. A peak at or below -6 dBFS, or not a number, leaves the gain as it is.
inline float learnedGain(float gain, float blockPeak, float minimumGain) noexcept {
  constexpr float kLearnPeak = 0.5011872f;
  if (!(blockPeak > kLearnPeak)) return gain;
  float next = gain * (kLearnPeak / blockPeak);
  if (next < minimumGain) next = 0.1f;
  return next;
}

// The volume control's position of a linear gain in a range of decibels:
// clamp((20 log10(gain) - min) / (max - min), 0, 1); 0 for a gain that is
// not positive or a range that is empty.
inline float volumePosition(float gain, float minDb, float maxDb) noexcept {
  if (!(gain > 0.0f) || !(maxDb > minDb)) return 0.0f;
  const float position = (20.0f * std::log10(gain) - minDb) / (maxDb - minDb);
  return std::clamp(position, 0.0f, 1.0f);
}

}  // namespace VL::DSP
