#pragma once

// Two instances of a mono model run as one effect, so that a component can
// process either the mono sum (one model) or each side (one model per
// side) and switch between the two without a click.
//
//   hook / call        the pair does
//   onInitialize       clears its gain ramp, initialises left and right; if
//                      either fails, releases both and fails as a whole
//   onRelease          releases both
//   onPrepare          gain ramp length (20 ms in whole blocks), prepares
//                      both with the same rate, block size and flag
//   onReset            resets both
//   onActivate(fade)   activates left; in stereo also sets the gain target
//                      to 1 and activates right
//   onDeactivate(fade) deactivates both
//   process            left on channels 0-1; while right is FadingOut or
//                      Active, right on channels 2-3, scaled per frame by
//                      lane 0 of the gain ramp
//   processAmplifier   the stereo amplifier's block on its four channels:
//                      the routing of the inputs to the models and of their
//                      results to the outputs (below)
//   advanceBlock       both models' advanceBypassFade, then the gain ramp;
//                      in mono the right model stops once the gain is 0;
//                      a pair fading out turns Off once neither model runs
//   setStereo          the stereo switch (below): starts (as an image of the
//                      left model) or stops only the right model
//
// The pair asks for no time information, so its models receive none.
//
// D is an EffectBase with
//   void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept
//     (one channel pair in, one out; in place allowed)
//   void advanceBypassFade() noexcept
//     (its per-block ramp step, which ends its own fade-out)
// and must be image-copyable (isImageCopyable), as the pair is copied as a
// whole between the rack's edit and live copies.
//
// Threads: the lifecycle and setStereo run on the thread that edits the
// rack under its exclusion (setStereo may also run on the audio thread);
// process and advanceBlock on the audio thread. Nothing here allocates,
// locks or throws after initialisation; the models' own hooks allocate
// only where theirs do.

#include <cstdint>
#include <type_traits>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <class D>
class EffectBaseStereo : public EffectBase {
 public:
  static_assert(std::is_base_of_v<EffectBase, D>, "a stereo pair holds two effects");
  static_assert(isImageCopyable<D>, "the pair is copied as an image, so its models must be");
  using CopiedAsImage = EffectBaseStereo<D>;

  // Lane 0 of the gain ramp is the right model's output gain.
  static constexpr int kGainLane = 0;

  D& left() noexcept { return left_; }
  const D& left() const noexcept { return left_; }
  D& right() noexcept { return right_; }
  const D& right() const noexcept { return right_; }
  bool stereo() const noexcept { return stereo_; }
  const ParameterRamp<4>& gainRamp() const noexcept { return gain_; }
  // Both models were initialised (and not released since).
  bool modelsReady() const noexcept { return modelsReady_; }

  // Stereo on: the right gain's target becomes 1 (ramped from where it is
  // over the ramp length). In an active pair a stopped right model starts
  // as an image of the left one: the state, ramps, run state and phases
  // the left model has reached on the signal both outputs have been
  // playing. So the right output moves from the left model's result to a
  // model that continues it, with no restart transient, and with equal
  // inputs both sides stay equal (a reset right model would run its
  // modulation and mains-ripple phases apart from the left's for good). A
  // right model still running (a switch-off whose gain has not landed)
  // runs on. The left model runs on untouched either way, so the left
  // output does not change at the switch. An inactive pair starts the right
  // model with its next activation. Stereo off: the gain's target becomes
  // 0; the right model keeps running, unfaded, until the gain has landed on
  // 0 and then stops without a fade (advanceBlock). Its own bypass fade
  // would crossfade its output to its dry input, which the right output
  // would play while the gain falls. Setting the value the pair already has
  // does nothing. Never allocates (the models are image-copyable).
  void setStereo(bool on) noexcept {
    if (on == stereo_) return;
    stereo_ = on;
    gain_.setTarget(kGainLane, on ? 1.0f : 0.0f);
    if (!modelsReady_ || !on) return;
    if (state() != Active) return;
    if (!right_.isProcessing())
      right_ = left_;
    else
      // Still running: a fade-out of its own (the pair's earlier one) turns
      // round at the gain it reached; an active model is left as it is.
      right_.activate(true);
  }

  // Audio thread: one block. `inputs` and `outputs` hold four channel
  // pointers each (left pair, then right pair); they may be the same.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    if (!modelsReady_ || frames <= 0) return;
    left_.process(inputs, outputs, frames);
    if (!right_.isProcessing()) return;
    right_.process(inputs + 2, outputs + 2, frames);
    float* const out2 = outputs[2];
    float* const out3 = outputs[3];
    float lanes[4];
    loadGain(lanes);
    for (int32_t i = 0; i < frames; ++i) {
      stepGain(lanes);
      out2[i] *= lanes[kGainLane];
      out3[i] *= lanes[kGainLane];
    }
    storeGain(lanes);
  }

  // Audio thread: one block of a stereo amplifier, in place on its four
  // channels (0 and 1 the main left and right, 2 and 3 the component's own).
  //
  // While the right model does not run (stereo off and its fade-out over),
  // the left model processes the mono sum of channels 0 and 1 and writes
  // its result to both. While it runs, with g the stereo gain of each frame
  // (lane 0 of the gain ramp):
  //   - the right model gets the right input on channels 2 and 3;
  //   - the left model gets the left input, moved toward the mono sum by
  //     1 - g: it processes (L, L + (1 - g)(R - L)), so the mono sum at
  //     g = 0 and the left input alone at g = 1;
  //   - left output = the left model's result A; right output =
  //     g B + (1 - g) A, B the right model's result.
  // So switching stereo on moves the right output from the left model's
  // result to the right model's over the gain ramp, and switching it off
  // moves it back while the right model still runs (until the gain is 0),
  // after which the left model is again on the mono sum it has reached: no
  // output jumps. With equal inputs both outputs stay equal. Channels 2 and
  // 3 are left holding the right model's result.
  void processAmplifier(float* const* channels, int32_t frames) noexcept { runAmplifier<false>(channels, frames); }

  // Audio thread: the amplifier block of a model whose two outputs differ
  // (a built-in stereo effect), in place on the four channels. The inputs
  // are routed as in processAmplifier; with A and B the left and right
  // models' output pairs and g the stereo gain of each frame:
  //   left output  = (1 - g) A_L + g mean(A)
  //   right output = (1 - g) A_R + g mean(B)
  // So in mono both of the left model's outputs play as they are, in
  // stereo each side plays its own model's mean, and the switch moves
  // between the two over the gain ramp without a step.
  void processAmplifierTwoOutputs(float* const* channels, int32_t frames) noexcept {
    runAmplifier<true>(channels, frames);
  }

  // Audio thread, once per block: the per-block step. Answers the gain
  // ramp's state (callers may ignore it).
  int32_t advanceBlock() noexcept {
    if (modelsReady_) {
      left_.advanceBypassFade();
      right_.advanceBypassFade();
    }
    gain_.advance();
    // Stereo off and the right side's gain down to 0: the right model stops.
    if (modelsReady_ && !stereo_ && !gain_.ramping && !gain_.pending && gain_.current[kGainLane] == 0.0f)
      right_.deactivate(false);
    if (!left_.isProcessing() && !right_.isProcessing()) finishFadeOut();
    return gain_.rampState;
  }

 protected:
  bool onInitialize() override {
    gain_ = ParameterRamp<4>{};
    const bool leftReady = left_.initialize();
    const bool rightReady = right_.initialize();
    modelsReady_ = leftReady && rightReady;
    if (!modelsReady_) {
      // Fails as a whole: neither model keeps what it built.
      left_.release();
      right_.release();
    }
    return modelsReady_;
  }

  void onRelease() override {
    modelsReady_ = false;
    left_.release();
    right_.release();
  }

  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override {
    gain_.setRampLength(double(sampleRate), blockSize);
    if (!modelsReady_) return;
    left_.prepare(sampleRate, blockSize, rateDivisor);
    right_.prepare(sampleRate, blockSize, rateDivisor);
  }

  void onReset() override {
    if (!modelsReady_) return;
    resetMember(left_);
    resetMember(right_);
  }

  void onActivate(bool fade) noexcept override {
    if (!modelsReady_) return;
    left_.activate(fade);
    if (stereo_) {
      gain_.setTarget(kGainLane, 1.0f);
      right_.activate(fade);
    }
  }

  void onDeactivate(bool fade) noexcept override {
    if (!modelsReady_) return;
    left_.deactivate(fade);
    right_.deactivate(fade);
  }

 private:
  // The amplifier block of both forms: the input routing is the same; the
  // outputs are the means (one output per model) or, with kTwoOutputs, each
  // model's own pair moved toward its mean by the stereo gain.
  template <bool kTwoOutputs>
  void runAmplifier(float* const* channels, int32_t frames) noexcept {
    if (!modelsReady_ || frames <= 0) return;
    if (!right_.isProcessing()) {
      left_.process(channels, channels, frames);
      return;
    }
    float* const mainLeft = channels[0];
    float* const mainRight = channels[1];
    float* const ownLeft = channels[2];
    float* const ownRight = channels[3];
    // The gain of each frame as the output loop below will step it.
    float g = gain_.current[kGainLane];
    const float step = gain_.increment[kGainLane];
    for (int32_t i = 0; i < frames; ++i) {
      g += step;
      const float left = mainLeft[i];
      const float right = mainRight[i];
      ownLeft[i] = right;
      ownRight[i] = right;
      mainRight[i] = left + (1.0f - g) * (right - left);
    }
    left_.process(channels, channels, frames);
    right_.process(channels + 2, channels + 2, frames);
    float lanes[4];
    loadGain(lanes);
    for (int32_t i = 0; i < frames; ++i) {
      stepGain(lanes);
      const float gain = lanes[kGainLane];
      const float a = (mainLeft[i] + mainRight[i]) * 0.5f;
      const float b = (ownLeft[i] + ownRight[i]) * 0.5f;
      if constexpr (kTwoOutputs) {
        mainLeft[i] = (1.0f - gain) * mainLeft[i] + gain * a;
        mainRight[i] = (1.0f - gain) * mainRight[i] + gain * b;
      } else {
        mainLeft[i] = a;
        mainRight[i] = gain * b + (1.0f - gain) * a;
      }
    }
    storeGain(lanes);
  }

  // The block loops step the gain ramp in a local copy of its lanes (the
  // same additions as ParameterRamp::addIncrements) and store it back after
  // the block. Read back from the ramp itself right after its per-frame
  // step, g++ 12 at -O2 used the lane's value from before the block (it
  // kept the lanes in a register across the loop and took the read for an
  // unchanged one): the right side then skipped its crossfade.
  void loadGain(float (&lanes)[4]) const noexcept {
    for (int l = 0; l < 4; ++l) lanes[l] = gain_.current[l];
  }
  void stepGain(float (&lanes)[4]) const noexcept {
    for (int l = 0; l < 4; ++l) lanes[l] += gain_.increment[l];
  }
  void storeGain(const float (&lanes)[4]) noexcept {
    for (int l = 0; l < 4; ++l) gain_.current[l] = lanes[l];
  }

  ParameterRamp<4> gain_;
  D left_;
  D right_;
  bool stereo_ = false;
  bool modelsReady_ = false;
};

}  // namespace VL::DSP
