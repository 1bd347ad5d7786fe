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
//                      a pair fading out turns Off once neither model runs
//   setStereo          the stereo switch (below)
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
  // over the ramp length); an active pair is deactivated without fade,
  // reset and activated again, which starts the right model from its reset
  // state. An inactive pair starts the right model with its next
  // activation. Stereo off: the gain's target becomes 0 and the right model
  // fades out over its own fade, after which it no longer runs. Setting
  // the value the pair already has does nothing.
  void setStereo(bool on) noexcept {
    if (on == stereo_) return;
    stereo_ = on;
    gain_.setTarget(kGainLane, on ? 1.0f : 0.0f);
    if (!modelsReady_) return;
    if (!on) {
      right_.deactivate(true);
      return;
    }
    if (state() == Active) {
      deactivate(false);
      onReset();
      activate(false);
    }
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
    for (int32_t i = 0; i < frames; ++i) {
      gain_.addIncrements();
      const float g = gain_.current[kGainLane];
      out2[i] *= g;
      out3[i] *= g;
    }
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
  // moves it back while the right model still runs (it fades out over the
  // same length), after which the left model is again on the mono sum it
  // has reached: no output jumps. With equal inputs both outputs stay
  // equal. Channels 2 and 3 are left holding the right model's result.
  void processAmplifier(float* const* channels, int32_t frames) noexcept {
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
    for (int32_t i = 0; i < frames; ++i) {
      gain_.addIncrements();
      const float gain = gain_.current[kGainLane];
      const float a = (mainLeft[i] + mainRight[i]) * 0.5f;
      const float b = (ownLeft[i] + ownRight[i]) * 0.5f;
      mainLeft[i] = a;
      mainRight[i] = gain * b + (1.0f - gain) * a;
    }
  }

  // Audio thread, once per block: the per-block step. Answers the gain
  // ramp's state (callers may ignore it).
  int32_t advanceBlock() noexcept {
    if (modelsReady_) {
      left_.advanceBypassFade();
      right_.advanceBypassFade();
    }
    gain_.advance();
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
  ParameterRamp<4> gain_;
  D left_;
  D right_;
  bool stereo_ = false;
  bool modelsReady_ = false;
};

}  // namespace VL::DSP
