#pragma once

// The common base of the impulse-response cabinets: the convolution
// machinery of ConvolutionBase, the room member "Air" (Air_AQ) mixed behind
// the cabinet, the hand-over of a new impulse on the audio thread, the
// cabinet block loop, and a list of listeners told which cabinet is loaded.
// Subclasses supply fillImpulse and choose the cabinet.
//
// Hand-over on the audio thread (advanceBlock, once per block before
// processBlock): a new impulse that the worker left "swap ready" first warms
// the spare engine up: the output ramp array's first value ramps from 0 to 1
// over one ramp (20 ms in whole blocks) and the spare is fed the engine
// input times that value while only the active engine is heard. Then the
// output crossfades from the active to the spare engine over one ramp, and
// the engines swap. A new impulse never starts its crossfade while the
// output ramp array still ramps: it waits in swap ready.
//
// Until its first response is handed over a cabinet plays the base's
// silent placeholder: it is muted, never the unfiltered input; its first
// activation with a fade then fades in from silence rather than from the dry
// pair.
//
// Block loop (processBlock, in place allowed): the dry pair is saved while a
// bypass fade runs or is requested; the engines get both input channels
// with Stereo on, their mono sum (L + R) / 2 otherwise; the spare runs
// during the warm-up and the crossfade; the active engine; the crossfade;
// the room; volume learning, then the output gain; the output peaks; the
// bypass crossfade to the dry pair. Longer blocks than the prepared block
// size are processed in pieces. Before a prepare (no scratch arrays) the
// input passes unchanged.
//
// Threads as ConvolutionBase; the listeners are called on the audio thread.

#include <cstdint>

#include "dsp/base/ramped_value_array.h"
#include "dsp/models/convolution/air_aq.h"
#include "dsp/models/convolution/convolution_base.h"

namespace VL::DSP {

class alignas(64) ConvolutionCabBase : public ConvolutionBase {
 public:
  // The message every listener gets when the cabinet is switched off (the
  // amplifiers feeding it then run without a speaker load).
  static constexpr int32_t kSwitchedOffMessage = 27;

  ConvolutionCabBase(float minLevelDb, float maxLevelDb, bool rebuildOnPrepare) noexcept;
  ~ConvolutionCabBase() override = default;
  ConvolutionCabBase(const ConvolutionCabBase&) = default;
  ConvolutionCabBase& operator=(const ConvolutionCabBase&) = default;

  // Air 0..1: the room's air value and level (0.7 x Air), taken at once
  // while the room is not running.
  void setParamAir(float value) noexcept;
  // While the model is active or fading: every listener gets the stored
  // cabinet message.
  void notifyEngines() noexcept;
  // Whether the listeners get the switched-off message when the model is
  // deactivated (true after construction).
  void setNotifyOnDeactivate(bool on) noexcept { notifyOnDeactivate_ = on; }

  // Audio thread, once per block before processBlock.
  void advanceBlock() noexcept;
  // Audio thread: `frames` frames of the input pair into the output pair
  // (which may be the input pair). Never allocates, locks or waits.
  void processBlock(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  // The largest absolute output sample of each channel since the last
  // reset.
  float outputPeak(int32_t channel) const noexcept { return peaks_[channel & 1]; }
  const Air_AQ& room() const noexcept { return room_; }
  const RampedValueArray<4>& outputRamp() const noexcept { return outRamp_; }
  int32_t crossfadeBlocks() const noexcept { return crossfadeBlocks_; }
  int32_t crossfadeCountdown() const noexcept { return crossfadeCountdown_; }
  const GainLanes& crossfadeLanes() const noexcept { return crossfade_; }

 protected:
  // The subclass's duty when the selected cabinet changes: the new message
  // is stored, the listeners are told at the next block, and a new impulse
  // is requested.
  void cabinetChanged(int32_t message, const void* data) noexcept;
  // A subclass's own length of the crossfade from the active to the spare
  // engine (the base sets one ramp, 20 ms, in its prepare): `blocks` blocks
  // (at least 1) at `step` per sample. The counters of a crossfade under
  // way are cleared: it ends at the next block step.
  void setEngineCrossfade(int32_t blocks, float step) noexcept;

  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void processPiece(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                    int32_t frames) noexcept;

  int32_t crossfadeBlocks_ = 0;
  int32_t cabinetMessage_ = 0;
  const void* cabinetData_ = nullptr;
  Air_AQ room_;
  float peaks_[2] = {0.0f, 0.0f};
  // Lane 0 feeds the spare engine during the warm-up (0 to 1 over a ramp).
  RampedValueArray<4> outRamp_;
  bool notifyOnDeactivate_ = true;
  // No activation since the initialisation yet.
  bool firstStart_ = true;
  // The activation fade under way starts from silence, not from the dry
  // pair.
  bool fadeFromSilence_ = false;
};

}  // namespace VL::DSP
