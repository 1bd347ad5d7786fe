#pragma once

// The rack's output level stage, the signal processing of the hidden "Preset
// Volume" component: the level of the rack preset (-20 dB .. +20 dB), the mix
// of the rack's processed signal (wet) with the signal that entered the rack
// (dry, copied by the first tape deck), "Pre Rack Mixing" (the wet factor of
// the mix applied at the rack's start instead, through the tape-deck gain),
// preset-level learning from the played signal, and the meters of its panel.
//
// Block loop: dsp/kernels/preset_volume_kernel.h, on four channels: the
// rack's signal pair (wet, processed in place) and the dry pair.
//
// Gains (all ramps 20 ms in whole blocks, at least 1; the fade 2 ms, also at
// least one block): preset volume G = V(Volume); dry D = d F(Dry); wet
// W = (1 - (1 - w) P) F(Wet); the fade Fd of the wet part (the pre-mix
// switch fades it out, switches P, waits 20 ms of blocks and fades it back
// in; the dry part is never faded); the tape-deck gain 1 - (1 - P)(1 - w).
// d and w are the mix factors min(1, 1.23 (1 - Mix)) and min(1, 1.23 Mix);
// P is 1 while "Pre Rack Mixing" is off and 0 while on.
//
// Tape-deck gain: this stage alone steps it. It publishes the gain's value
// and per-frame increment to the GainRampLink its owner attaches (held
// outside this image) after every block it processes and after every block
// step, and the first tape deck applies it to the rack's signal
// (GainRampLink::apply); a deck with no link applies gain 1.
//
// Learning (learnVolume): for 5 s of processed frames the learned gain starts
// at +20 dB and falls so that the output would peak at -6 dB (never below
// -20 dB); the output keeps the old preset volume meanwhile, and the learned
// level becomes the preset volume when learning ends.
//
// Lifecycle: initialize applies the defaults (Volume 0.5, Dry 1, Wet 1,
// Mix 1, pre-mix off), at which the stage passes its wet input unchanged;
// prepare sets the ramp lengths and starts a pre-mix switching sequence
// (which fades the wet part out only when the switch changes the factor);
// activate, and deactivate without fade, put every gain on its target at
// once with the pre-mix switch applied; deactivate with fade changes
// nothing. Setters on a stage that does not run take their gains at once.
//
// Threads and calls: the lifecycle on the editing side; setters and
// learnVolume on the editing side under the rack's exclusion or on the audio
// thread (the rack's parameter queue); process and advanceBlock on the audio
// thread, never allocating, locking or throwing; the getters and
// takeMeterPeaks on any thread (atomics).
//
// The model is copied as an image (isImageCopyable): plain state, and a
// non-owning pointer to the tape-deck link.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/gain_ramp_link.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/preset_volume_kernel.h"

namespace VL::DSP {

class alignas(64) PresetVolume : public EffectBase {
 public:
  // Its tape-deck link is its owner's.
  using CopiedAsImage = PresetVolume;

  static constexpr double kRampSeconds = 0.02;
  static constexpr double kFadeSeconds = 0.002;
  static constexpr double kWaitSeconds = 0.02;
  static constexpr double kLearnSeconds = 5.0;
  // The default values of the parameters.
  static constexpr float kDefaultPresetVolume = 0.5f;
  static constexpr float kDefaultDry = 1.0f;
  static constexpr float kDefaultWet = 1.0f;
  static constexpr float kDefaultMix = 1.0f;

  // The pre-mix switching sequence, stepped once per block.
  enum PreMixState : int32_t { kFadingOut = 0, kSwitch = 1, kWaiting = 2, kFadingIn = 3, kIdle = 4 };
  // Channels of process: the wet pair (the rack's signal), then the dry pair.
  enum Channel : int32_t { kWetLeft = 0, kWetRight = 1, kDryLeft = 2, kDryRight = 3 };

  PresetVolume() noexcept = default;
  PresetVolume(const PresetVolume&) = default;
  PresetVolume& operator=(const PresetVolume&) = default;
  ~PresetVolume() override = default;

  // --- Parameters (0..1; a value that is not a number is ignored) -----------------

  // Ignored while learning.
  void setParamPresetVolume(float value) noexcept;
  void setParamDryVolume(float value) noexcept;
  void setParamWetVolume(float value) noexcept;
  void setParamDryWetMix(float value) noexcept;
  // A change starts the switching sequence (fade out, switch, wait, fade in).
  void setParamPreMixMode(bool on) noexcept;
  // While learning any call ends learning at once; otherwise true starts it.
  void learnVolume(bool on) noexcept;

  // The shown preset volume (while learning it follows the learned gain).
  float getPresetVolume() const noexcept { return presetVolume_.load(); }
  float getDryVolume() const noexcept { return dryValue_.load(); }
  float getWetVolume() const noexcept { return wetValue_.load(); }
  float getDryWetMix() const noexcept { return mixValue_.load(); }
  bool getPreMixMode() const noexcept { return preMix_.load(); }
  bool isLearningVolume() const noexcept { return learning_.load(); }

  // Output left and right, wet left and right times F(Wet), dry left and
  // right times F(Dry); then all six peaks start again from 0.
  void takeMeterPeaks(float peaks[6]) noexcept;

  // --- Tape-deck gain ------------------------------------------------------------------

  // The owner's link (it must outlive every image of this stage); null
  // detaches. The current gain is published at once.
  void attachTapeDeckLink(GainRampLink* link) noexcept;
  // The gain's value before the next frame and its per-frame increment.
  GainRampView tapeDeckGain() const noexcept;

  // --- Audio thread ------------------------------------------------------------------

  // One block in place on channels[kWetLeft], channels[kWetRight], with the
  // dry pair channels[kDryLeft], channels[kDryRight]; nothing unless Active or
  // FadingOut, and nothing when any of the four is missing. Touches only the
  // first `frames` frames.
  void process(float* const* channels, int32_t frames) noexcept;
  // Once per block, after the block: the ramps, the tape-deck gain, the
  // pre-mix sequence.
  void advanceBlock() noexcept;

  // --- Inspection ----------------------------------------------------------------------

  float dryMixFactor() const noexcept { return dryMix_; }
  float wetMixFactor() const noexcept { return wetMix_; }
  float preMixFactor() const noexcept { return preMixFactor_; }
  int32_t preMixState() const noexcept { return preMixState_; }
  float learnedGain() const noexcept { return learner_.learned; }
  const PresetVolumeRamps& ramps() const noexcept { return ramps_; }
  int32_t rampBlocks() const noexcept { return rampBlocks_; }
  int32_t fadeBlocks() const noexcept { return fadeBlocks_; }
  int32_t waitLength() const noexcept { return waitLength_; }
  int32_t learnLength() const noexcept { return learnLength_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  // A ramp's new target: at once while the stage does not run.
  void retarget(LaneRamp& ramp, float value) noexcept;
  void retargetWet() noexcept;
  void retargetTapeDeck() noexcept;
  void finishLearning() noexcept;
  // Every gain on its target, the pre-mix switch applied, the sequence idle.
  void settle() noexcept;
  void publishTapeDeckGain() noexcept;

  PresetVolumeRamps ramps_;
  ParameterRamp<4> tapeDeck_;  // lane 0
  int32_t rampBlocks_ = 1;
  float rampStep_ = 0.0f;
  int32_t fadeBlocks_ = 1;
  float fadeStep_ = 0.0f;

  RelaxedAtomic<float> presetVolume_{kDefaultPresetVolume};
  RelaxedAtomic<float> dryValue_{kDefaultDry};
  RelaxedAtomic<float> wetValue_{kDefaultWet};
  RelaxedAtomic<float> mixValue_{kDefaultMix};
  RelaxedAtomic<bool> preMix_{false};
  float dryFader_ = 1.0f;      // F(Dry)
  float wetFader_ = 1.0f;      // F(Wet)
  float dryMix_ = 0.0f;        // d
  float wetMix_ = 1.0f;        // w
  float preMixFactor_ = 1.0f;  // P

  RelaxedAtomic<bool> learning_{false};
  PresetVolumeLearner learner_;
  int32_t learnLength_ = 0;  // frames

  RelaxedAtomic<float> peaks_[6];

  int32_t preMixState_ = kIdle;
  int32_t waitCounter_ = 1;
  int32_t waitLength_ = 1;

  GainRampLink* tapeDeckLink_ = nullptr;
};

static_assert(isImageCopyable<PresetVolume>, "the rack copies the preset volume stage as an image");

}  // namespace VL::DSP
