#pragma once

// Runs a self-contained effect core (dsp_core.h) in the rack as an ordinary
// effect (EffectBase). The adapter owns the core by value, maps the effect
// lifecycle onto it and turns switching on and off into a crossfade of
// about 20 ms (whole blocks) between the unprocessed and the processed
// signal, so a core never starts or stops with a click.
//
//   effect hook          core calls                  crossfade
//   onInitialize         initialize (its result)     not fading, toward bypass, gains 0
//   onRelease            release                     dry buffer freed
//   onPrepare            prepare(rate, block size)   dry buffer of 2 x block size;
//                                                    length = 20 ms in blocks
//   onReset              reset
//   onActivate(fade)     enable                      toward the core; fade or gains 1
//   onDeactivate(true)   none (the core keeps running until the fade ends)
//   onDeactivate(false)  bypass                      gains 0 at once
//   timeInfoNeeds        needsTempo, needsPosition   1 tempo + 2 position
//   tempoChanged         setTempo
//   positionChanged      setPosition
//
// Per block, while the effect is FadingOut or Active, the binding calls
// process() and then endOfBlock() on the audio thread; neither allocates,
// locks or throws. The crossfade gain is kept as the gains of four
// consecutive frames, advanced four frames at a time and moved back after a
// block whose length is not a multiple of four, so the ramp continues
// exactly in the next block. At the end of a fade-out the effect becomes Off
// and the core is bypassed.
//
// Blocks longer than the prepared block size are processed in pieces of at
// most that size, so neither the core nor the dry buffer ever sees more
// frames than it was sized for. Without a dry buffer (before prepare, or
// when its allocation failed) a crossfade switches at once.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/dsp_core.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <class Core>
class IDSPCoreToEffectBaseAdapter : public EffectBase {
 public:
  static_assert(std::is_base_of_v<VL::FXPLUGIN::IDSPCore, Core>, "the adapter runs effect cores");

  // Channel pointers handled per call at most (inputs and outputs each).
  static constexpr int32_t kMaxChannels = 16;

  IDSPCoreToEffectBaseAdapter() = default;
  IDSPCoreToEffectBaseAdapter(const IDSPCoreToEffectBaseAdapter&) = delete;
  IDSPCoreToEffectBaseAdapter& operator=(const IDSPCoreToEffectBaseAdapter&) = delete;

  Core& core() noexcept { return core_; }
  const Core& core() const noexcept { return core_; }

  // Audio thread: one block (inputs and outputs may be the same channels).
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    if (inputs == nullptr || outputs == nullptr || frames <= 0) return;
    const int32_t piece = blockSize() > 0 ? blockSize() : frames;
    if (frames <= piece) {
      processPiece(inputs, outputs, frames);
      return;
    }
    const int32_t inCount = std::clamp(core_.numInputs(), int32_t(2), kMaxChannels);
    const int32_t outCount = std::clamp(core_.numOutputs(), int32_t(2), kMaxChannels);
    float* in[kMaxChannels] = {};
    float* out[kMaxChannels] = {};
    for (int32_t done = 0; done < frames; done += piece) {
      for (int32_t c = 0; c < inCount; ++c) in[c] = inputs[c] != nullptr ? inputs[c] + done : nullptr;
      for (int32_t c = 0; c < outCount; ++c) out[c] = outputs[c] != nullptr ? outputs[c] + done : nullptr;
      processPiece(in, out, std::min(piece, frames - done));
    }
  }

  // Audio thread: the end of a processed block.
  void endOfBlock() noexcept {
    core_.endOfBlock();
    if (!fading_) return;
    if (fadeBlocksLeft_ > 0 && --fadeBlocksLeft_ > 0) return;
    const float gain = fadeToBypass_ ? 0.0f : 1.0f;
    for (int k = 0; k < 4; ++k) {
      fadeGain_[k] = gain;
      fadeIncrement_[k] = 0.0f;
    }
    fading_ = false;
    if (fadeToBypass_) {
      finishFadeOut();
      core_.bypass();
    }
  }

  int32_t timeInfoNeeds() const override {
    return (core_.needsTempo() ? kNeedsTempo : 0) | (core_.needsPosition() ? kNeedsPosition : 0);
  }
  void tempoChanged(double bpm) noexcept override { core_.setTempo(bpm); }
  void positionChanged(double quarterNotes, bool playing) noexcept override {
    core_.setPosition(quarterNotes, playing);
  }

  // The crossfade's state, for meters and tests.
  bool fading() const noexcept { return fading_; }
  bool fadeToBypass() const noexcept { return fadeToBypass_; }
  int32_t fadePeriodBlocks() const noexcept { return fadePeriodBlocks_; }
  float fadeStep() const noexcept { return fadeStep_; }
  int32_t fadeBlocksLeft() const noexcept { return fadeBlocksLeft_; }
  // The wet gains of the next four frames.
  const float* fadeGain() const noexcept { return fadeGain_; }

 protected:
  bool onInitialize() override {
    const bool result = core_.initialize();
    fading_ = false;
    fadeToBypass_ = true;
    fadePeriodBlocks_ = 0;
    fadeStep_ = 0.0f;
    fadeBlocksLeft_ = 0;
    setGains(0.0f);
    return result;
  }

  void onRelease() override {
    core_.release();
    dryBuffer_.release();
    dryFrames_ = 0;
  }

  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override {
    (void)rateDivisor;
    core_.prepare(sampleRate, blockSize);
    dryFrames_ = 0;
    if (blockSize > 0 && dryBuffer_.allocate(2 * std::size_t(blockSize)))
      dryFrames_ = blockSize;
    else
      dryBuffer_.release();
    fadePeriodBlocks_ = rampBlockCount(double(sampleRate), blockSize);
    fadeStep_ = rampStepFactor(fadePeriodBlocks_, blockSize);
  }

  void onReset() override { core_.reset(); }

  void onActivate(bool fade) noexcept override {
    fadeToBypass_ = false;
    if (fade) {
      startFade();
    } else {
      fading_ = false;
      setGains(1.0f);
    }
    core_.enable();
  }

  void onDeactivate(bool fade) noexcept override {
    fadeToBypass_ = true;
    if (fade) {
      startFade();
      return;
    }
    fading_ = false;
    setGains(0.0f);
    core_.bypass();
  }

 private:
  void setGains(float gain) noexcept {
    for (int k = 0; k < 4; ++k) {
      fadeGain_[k] = gain;
      fadeIncrement_[k] = 0.0f;
    }
  }

  // From the gain of lane 3 toward the new target, over the full length
  // whatever gain it starts from.
  void startFade() noexcept {
    const float target = fadeToBypass_ ? 0.0f : 1.0f;
    fading_ = true;
    if (dryBuffer_.empty() || fadePeriodBlocks_ <= 0) {
      // Nothing to mix with: switch now, end at the next block's end.
      setGains(target);
      fadeBlocksLeft_ = 1;
      return;
    }
    const float from = fadeGain_[3];
    const float d = (target - from) * fadeStep_;
    for (int k = 0; k < 4; ++k) {
      fadeGain_[k] = from + float(k) * d;
      fadeIncrement_[k] = 4.0f * d;
    }
    fadeBlocksLeft_ = fadePeriodBlocks_;
  }

  // At most one prepared block.
  void processPiece(float* const* in, float* const* out, int32_t frames) noexcept {
    for (int c = 0; c < 2; ++c)
      if (in[c] != nullptr && out[c] != nullptr && in[c] != out[c])
        std::memmove(out[c], in[c], std::size_t(frames) * sizeof(float));
    if (!fading_) {
      core_.process(in, out, frames);
      return;
    }
    if (dryBuffer_.empty()) {
      // A switch without a crossfade: the dry signal (already in the
      // outputs) while the gain is 0, the core otherwise.
      if (fadeGain_[0] != 0.0f) core_.process(in, out, frames);
      return;
    }
    float* dry[2] = {dryBuffer_.data(), dryBuffer_.data() + dryFrames_};
    for (int c = 0; c < 2; ++c)
      if (out[c] != nullptr) std::memcpy(dry[c], out[c], std::size_t(frames) * sizeof(float));
    core_.process(in, out, frames);

    alignas(16) float gain[4];
    for (int k = 0; k < 4; ++k) gain[k] = fadeGain_[k];
    for (int32_t i = 0; i < frames; i += 4) {
      const int32_t lanes = std::min<int32_t>(4, frames - i);
      for (int c = 0; c < 2; ++c) {
        if (out[c] == nullptr) continue;
        float* o = out[c] + i;
        const float* d = dry[c] + i;
        for (int32_t k = 0; k < lanes; ++k) o[k] = d[k] + (o[k] - d[k]) * gain[k];
      }
      for (int k = 0; k < 4; ++k) gain[k] += fadeIncrement_[k];
    }
    const int32_t rest = frames % 4;
    if (rest != 0) {
      // The last group advanced by four frames; move back by the unused part.
      const float back = float(4 - rest) / 4.0f;
      for (int k = 0; k < 4; ++k) gain[k] -= back * fadeIncrement_[k];
    }
    for (int k = 0; k < 4; ++k) fadeGain_[k] = gain[k];
  }

  Core core_;
  AlignedBuffer dryBuffer_;  // channel 0, then channel 1 at dryFrames_
  int32_t dryFrames_ = 0;
  bool fading_ = false;
  bool fadeToBypass_ = true;
  int32_t fadePeriodBlocks_ = 0;
  float fadeStep_ = 0.0f;
  int32_t fadeBlocksLeft_ = 0;
  alignas(16) float fadeGain_[4] = {};
  alignas(16) float fadeIncrement_[4] = {};
};

}  // namespace VL::DSP
