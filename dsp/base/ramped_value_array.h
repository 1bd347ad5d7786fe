#pragma once

// N values that move linearly to new targets, sample by sample, the ramp of
// the self-contained effect cores (parameter ramps and switch fades).
//
// A setter stores a value in `pending` (setPending) and requests a commit;
// at the end of the block the core's block step (blockStep) commits the
// pending values: each entry ramps from where it stands to its new target
// over `rampLength` blocks, moved per frame by advance(). The ramp ends with
// a snap onto the targets at the block end where its block count runs out.
// While a core is bypassed, setImmediate writes a value at once.
//
// Everything runs on the audio thread or under the rack's exclusion, takes
// no lock, never allocates and never throws: the six arrays are members
// (64-byte aligned groups of four floats), so the record needs no
// allocation and release() only returns it to its constructed state.
// Indexes outside 0..N-1 are refused.

#include <cmath>
#include <cstdint>
#include <limits>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <int N>
struct RampedValueArray {
  static_assert(N > 0 && N % 4 == 0, "a ramp has whole groups of four lanes");
  static constexpr int kLanes = N;

  enum State : int32_t {
    kIdle = 0,
    kCommitRequested = 1,
    kStarted = 2,  // ramping in its first block
    kRamping = 3,
    kArrived = 4,  // the ramp ended in this block, or nothing had to move
  };

  alignas(64) float current[N] = {};      // the values the core uses now
  alignas(64) float increment[N] = {};    // target - start of the running ramp
  alignas(64) float target[N] = {};       // where the running ramp ends
  alignas(64) float pending[N] = {};      // set since the last commit
  alignas(64) float start[N] = {};        // values when the running ramp began
  alignas(64) float laneCounter[N] = {};  // frames since the ramp began
  int32_t state = kIdle;
  bool commitRequested = false;
  bool moving = false;
  int32_t remainingBlocks = 0;
  int32_t rampLength = 0;                // blocks per ramp
  alignas(16) float stepFactor[4] = {};  // 1 / (block size x rampLength), four equal lanes

  // Ramp length of `milliseconds` at `sampleRate` for blocks of `blockSize`
  // frames, at least one block. Returns the ramp's length in frames.
  int32_t setRampTime(float sampleRate, int32_t blockSize, int32_t milliseconds) noexcept {
    rampLength = rampBlockCount(double(sampleRate), blockSize, double(milliseconds) * 0.001);
    const float step = rampStepFactor(rampLength, blockSize);
    for (float& s : stepFactor) s = step;
    const int64_t frames = int64_t(blockSize > 0 ? blockSize : 0) * rampLength;
    return frames > INT32_MAX ? INT32_MAX : int32_t(frames);
  }

  // A new value for one entry, taken up at the next block step. Several
  // calls in one block leave only the last value.
  bool setPending(int index, float value) noexcept {
    if (index < 0 || index >= N) return false;
    pending[index] = value;
    commitRequested = true;
    state = kCommitRequested;
    return true;
  }

  // A value that applies at once, with no ramp (the core is bypassed).
  bool setImmediate(int index, float value) noexcept {
    if (index < 0 || index >= N) return false;
    increment[index] = 0.0f;
    current[index] = target[index] = pending[index] = start[index] = value;
    return true;
  }

  // Starts a ramp toward the pending values from the values reached.
  void commitTargets() noexcept {
    float sum = 0.0f;
    for (int i = 0; i < N; ++i) {
      target[i] = pending[i];
      start[i] = current[i];
      laneCounter[i] = 0.0f;
      const float delta = target[i] - current[i];
      // An entry the ramp cannot move (less than one unit in the last place
      // of its value) arrives at once.
      const float magnitude = std::fabs(current[i]);
      if (std::fabs(delta) < std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude) {
        increment[i] = 0.0f;
        current[i] = start[i] = target[i];
      } else {
        increment[i] = delta;
        sum += std::fabs(delta);
      }
    }
    if (sum > 0.0f) {
      remainingBlocks = rampLength;
      moving = true;
      state = kStarted;
    } else {
      remainingBlocks = 0;
      moving = false;
      state = kArrived;
    }
  }

  // Ends a running ramp at once on its targets, then commits what is
  // pending (a value set meanwhile starts its own ramp).
  void snapToTargets() noexcept {
    for (int i = 0; i < N; ++i) {
      current[i] = start[i] = target[i];
      increment[i] = 0.0f;
      laneCounter[i] = 0.0f;
    }
    state = kArrived;
    moving = false;
    commitTargets();
  }

  // The pending values become the targets, then as snapToTargets.
  void snapToPending() noexcept {
    for (int i = 0; i < N; ++i) target[i] = pending[i];
    snapToTargets();
  }

  // Per frame, before the frame is computed: every moving entry steps on.
  void advance() noexcept {
    if (!moving) return;
    for (int i = 0; i < N; ++i) {
      laneCounter[i] += 1.0f;
      current[i] = start[i] + increment[i] * laneCounter[i] * stepFactor[i & 3];
    }
  }

  // Per block, after the block was processed.
  void blockStep() noexcept {
    if (commitRequested) {
      commitRequested = false;
      commitTargets();
      return;
    }
    if (state == kIdle) return;
    if (remainingBlocks > 0 && --remainingBlocks == 0) {
      snapToTargets();
      return;
    }
    if (state == kArrived)
      state = kIdle;
    else if (state == kStarted)
      state = kRamping;
  }

  // Every value, counter and flag back to 0, the ramp length included.
  void clear() noexcept { *this = RampedValueArray(); }
  void release() noexcept { clear(); }
};

}  // namespace VL::DSP
