#pragma once

// Block-wise linear smoothing of N floats, the ramp every DSP model embeds
// for its smoothed coefficients and its on/off fade gain.
//
// Setters (any thread that holds the rack's exclusion) write targets and
// raise `pending`; once per block, after the block has been processed, the
// audio thread calls advance(), which turns new targets into per-sample
// increments; the model's kernel adds the increments to `current` before
// every sample it computes (addIncrements()). A ramp lasts `rampBlocks`
// blocks (about 20 ms, rampBlockCount()) and ends with a copy of the
// targets, so it lands exactly on them whatever the rounding of the
// increments. Nothing here allocates, locks or throws.
//
// N is a multiple of four: lanes come in groups of four, one vector
// operation each. Which lane means what is the owning model's business; one
// lane is its bypass gain (1 active, 0 off).

#include <cstdint>
#include <cmath>

namespace VL::DSP {

// The fade and ramp length shared by the effects: `seconds` (20 ms unless
// an effect says otherwise) rounded to whole blocks of `blockSize` frames at
// `sampleRate`, at least 1. Rates or sizes that are not positive and finite
// give 1 block; lengths beyond the 32-bit range are cut to it.
inline int32_t rampBlockCount(double sampleRate, int32_t blockSize, double seconds = 0.02) noexcept {
  if (!(sampleRate > 0.0) || blockSize <= 0 || !(seconds > 0.0)) return 1;
  const double blocks = sampleRate * seconds / double(blockSize) + 0.5;
  if (!(blocks < 2147483647.0)) return INT32_MAX;
  const int32_t whole = int32_t(blocks);
  return whole < 1 ? 1 : whole;
}

// The per-sample step of a ramp of `blocks` blocks of `blockSize` frames:
// 1 / (blockSize x blocks); 0 when either is not positive.
inline float rampStepFactor(int32_t blocks, int32_t blockSize) noexcept {
  if (blocks <= 0 || blockSize <= 0) return 0.0f;
  return float(1.0 / (double(blockSize) * double(blocks)));
}

template <int N>
struct ParameterRamp {
  static_assert(N > 0 && N % 4 == 0, "a ramp has whole groups of four lanes");
  static constexpr int kLanes = N;

  // Ramp states, as the models read them after advance().
  enum State : int32_t {
    kIdle = 0,
    kRequested = 1,  // targets changed since the last step
    kStarted = 2,    // a ramp started in this block
    kRamping = 3,
    kFinished = 4,  // the ramp landed in this block (or nothing had to move)
  };

  // Squared per-sample increments below this are dropped: the lane jumps to
  // its target, so an unchanged parameter costs nothing. The square is
  // formed in single precision and compared in double; kNegligibleSquareF
  // is the float bound that gives the same answer for every float (the
  // nearest float to 1e-15 lies above it, the float below it under it), so
  // the step compares floats only and the compiler can use vectors.
  static constexpr double kNegligibleSquare = 1e-15;
  static constexpr float kNegligibleSquareF = float(kNegligibleSquare);
  static_assert(double(kNegligibleSquareF) >= kNegligibleSquare && double(0x1.203af8p-50f) < kNegligibleSquare &&
                    kNegligibleSquareF == 0x1.203afap-50f,
                "the float bound must split the floats exactly where the double bound does");

  alignas(16) float current[N] = {};    // the values the kernel uses
  alignas(16) float increment[N] = {};  // added to `current` per sample
  alignas(16) float target[N] = {};     // what the setters computed
  bool pending = false;                 // targets changed since the last step
  bool ramping = false;                 // a ramp is under way
  int32_t blocksLeft = 0;               // blocks until the ramp lands
  int32_t rampBlocks = 0;               // ramp length in blocks
  float stepFactor = 0.0f;              // 1 / (rampBlocks x samples per block)
  int32_t rampState = kIdle;

  // The model's prepare step: the ramp length for `samplesPerBlock` frames
  // per block at `sampleRate` (the kernel's rate: oversampled models pass
  // their internal rate and block). Returns the block count.
  int32_t setRampLength(double sampleRate, int32_t samplesPerBlock, double seconds = 0.02) noexcept {
    rampBlocks = rampBlockCount(sampleRate, samplesPerBlock, seconds);
    stepFactor = rampStepFactor(rampBlocks, samplesPerBlock);
    return rampBlocks;
  }

  // Writes one target and marks the ramp. With `snap` (the model is off and
  // not processing) the lane's current value follows at once and stops
  // moving, so the model starts with the new value and no ramp. A lane
  // outside 0..N-1 is refused (false) and nothing is written.
  bool setTarget(int lane, float value, bool snap = false) noexcept {
    if (lane < 0 || lane >= N) return false;
    target[lane] = value;
    if (snap) {
      current[lane] = value;
      increment[lane] = 0.0f;
    }
    pending = true;
    rampState = kRequested;
    return true;
  }

  // Every lane's current value becomes its target and stops moving (a lane
  // that kept its increment would leave the target again in the samples
  // before the next step).
  void snapToTargets() noexcept {
    for (int i = 0; i < N; ++i) {
      current[i] = target[i];
      increment[i] = 0.0f;
    }
  }

  // The on/off pattern of every model's activate (gain 1) and deactivate
  // (gain 0) hook on its bypass lane: the gain target is written and the
  // ramp marked; without fade every lane snaps to its target at once.
  void applyBypassGain(int lane, float gain, bool fade) noexcept {
    if (!setTarget(lane, gain)) return;
    if (!fade) {
      snapToTargets();
      pending = true;
      rampState = kRequested;
    }
  }

  // Kernel, once per processed sample.
  void addIncrements() noexcept {
    for (int i = 0; i < N; ++i) current[i] += increment[i];
  }

  // The per-block step (audio thread, after the block was processed).
  void advance() noexcept {
    if (pending) {
      pending = false;
      rampState = kStarted;
      // Lanes whose step is negligible land at once; the ramp runs when
      // any lane still moves (its square, at least the bound, makes the
      // sum of the squares positive). No branch per lane.
      int32_t moving = 0;
      for (int i = 0; i < N; ++i) {
        const float step = (target[i] - current[i]) * stepFactor;
        const bool negligible = step * step < kNegligibleSquareF;
        increment[i] = negligible ? 0.0f : step;
        current[i] = negligible ? target[i] : current[i];
        moving |= negligible ? 0 : 1;
      }
      if (moving != 0) {
        blocksLeft = rampBlocks;
        ramping = true;
      } else {
        // Nothing moves: every lane is on its target, so any ramp that was
        // running has landed too (no second "finished" later).
        blocksLeft = 0;
        ramping = false;
        rampState = kFinished;
      }
      return;
    }
    // The count stops at 0 while idle instead of running down forever.
    if (blocksLeft > 0 && --blocksLeft == 0) {
      for (int i = 0; i < N; ++i) {
        current[i] = target[i];
        increment[i] = 0.0f;
      }
      ramping = false;
      rampState = kFinished;
      return;
    }
    if (rampState == kFinished)
      rampState = kIdle;
    else if (rampState == kStarted)
      rampState = kRamping;
  }
};

// A coefficient refresh that follows a ramp: a model whose kernel forms
// some coefficients from ramped values (a network re-formed from a ramped
// pot position) does that work only while the flag is up. The per-block
// step raises it when a ramp starts, or when a requested ramp finished in
// the same block (every increment negligible: the values jumped to their
// targets); the kernel, after each refresh, sets it to whether the ramp
// still runs, so the refresh repeats while the ramp moves and once more
// after it landed. A prepare raises it too (new rate, new coefficients).
struct RampRefresh {
  bool due = false;

  // After the per-block step: `before` the ramp state ahead of it, `after`
  // the state it left.
  void noteStep(int32_t before, int32_t after) noexcept {
    if (after == ParameterRamp<4>::kStarted ||
        (after == ParameterRamp<4>::kFinished && before == ParameterRamp<4>::kRequested))
      due = true;
  }
  // The kernel, after a refresh.
  template <int N>
  void refreshed(const ParameterRamp<N>& ramp) noexcept {
    due = ramp.ramping;
  }
};

// The sizes the models use; the definitions above serve every multiple of
// four.
extern template struct ParameterRamp<4>;
extern template struct ParameterRamp<8>;
extern template struct ParameterRamp<12>;
extern template struct ParameterRamp<16>;
extern template struct ParameterRamp<20>;
extern template struct ParameterRamp<24>;
extern template struct ParameterRamp<28>;
extern template struct ParameterRamp<32>;
extern template struct ParameterRamp<36>;

}  // namespace VL::DSP
