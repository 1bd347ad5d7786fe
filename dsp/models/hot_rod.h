#pragma once

// HotRodAmp: the signal-processing model of the rack amplifier "Zez Iroz+",
// a two-channel high-gain valve head: a normal and an overdrive channel
// that both run all the time (the normal channel's gain potentiometer sits
// inside a clamped coupling network; the overdrive channel has its own
// gain network and voicing), crossfaded by the channel switch; a tone stack
// loaded by the master volume, a power amplifier whose feedback network
// carries Presence and Depth, and a supply whose sag, response, voltage,
// bias and ripple rate are controls. One instance processes one mono
// signal at four times the host rate (the chain:
// dsp/kernels/hot_rod_kernel.h; its coefficients:
// dsp/coefficients/hot_rod_coefficients.h); the component runs two as a
// stereo pair (EffectBaseStereo<HotRodAmp>).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. Ramped values are
// targets of the 24-lane ramp, taken at once while the model is Off. The
// two circuit filters (tone stack, overdrive gain network) are never
// rebuilt by a setter: the setter marks the filter stale and the block-end
// step rebuilds it, crossfading from the old filter over one ramp length
// while the model plays; each filter has its own fade, and a stale filter
// waits until its fade has landed. While Off a rebuild replaces the filter
// at once. Bass, Mid, Treble and Master skip a value equal to the stored
// one.
//
// Ramp lanes: 0 the feedback path's low-pass (Depth and Presence); 1 the
// normal channel's gain taper; 4 the fade (1 active, 0 dry); 6 the
// overdrive channel's treble corner and 18 its shelf gain minus 1; 7 and 19
// the fixed high cut and its gain; 8..11 the shelves' one-poles (8:
// Presence; 9, 10: Depth and Presence; 11 fixed) and 12..15 their gains
// (12: Presence; 13, 14: Depth and Presence; 15 fixed); 17 the feedback
// level; 20..23 the levels of network bank A's lanes (0.88, 1, the
// overdrive path 1.54 or 0, the normal path 0 or 1). Lanes 2 and 16 rest
// at 1 (the filters fade on their own); nothing reads lane 3 or 5.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters between blocks; process and advanceBypassFade on the audio
// thread. Nothing here allocates or locks: the stage tables are the
// process-wide set, held by const pointer, so the model is copied as an
// image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/hot_rod_coefficients.h"
#include "dsp/kernels/hot_rod_kernel.h"

namespace VL::DSP {

class alignas(64) HotRodAmp : public EffectBase {
 public:
  using CopiedAsImage = HotRodAmp;

  enum RampLane : int {
    kFeedbackLowLane = 0,
    kNormalTaperLane = 1,
    kGainNetworkRestLane = 2,
    kFadeLane = 4,
    kOverdriveCornerLane = 6,
    kHighCutLane = 7,
    kPresenceCoefLane = 8,
    kDepthCoefCLane = 9,
    kDepthCoefALane = 10,
    kCathodeShelfLane = 11,
    kPresenceGainLane = 12,
    kDepthGainCLane = 13,
    kDepthGainALane = 14,
    kCathodeGainLane = 15,
    kToneStackRestLane = 16,
    kFeedbackLevelLane = 17,
    kOverdriveShelfLane = 18,
    kHighCutGainLane = 19,
    kInputLevelLane = 20,
    kSplitterLevelLane = 21,
    kOverdrivePathLane = 22,
    kNormalPathLane = 23,
  };

  // The stored settings and what the setters derived from them (defaults:
  // every knob 0.5, switches off).
  struct Settings {
    float preampNormal = 0.5f;
    float preampOverdrive = 0.5f;
    bool overdriveChannel = false;
    float bass = 0.5f;
    float middle = 0.5f;
    float treble = 0.5f;
    float master = 0.5f;
    float presence = 0.5f;
    float depth = 0.5f;
    bool hz = false;
    float variac = 0.5f;
    float sag = 0.5f;
    float response = 0.5f;
    float bias = 0.5f;
    float bassTaper = 0.0f;
    float masterTaper = 0.0f;
    float normalTaper = 0.0f;
    float overdriveTaper = 0.0f;
    float responseSemitones = 0.0f;
    float sagDb = 0.0f;
    float biasFactor = 1.0f;
    float supplyVolts = 497.0f;
  };

  HotRodAmp() noexcept = default;

  void setParamPreampNormal(float v) noexcept;
  void setParamPreampOverdrive(float v) noexcept;
  // "Channel": the overdrive channel when on.
  void setParamOverdriveChannel(bool on) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMiddle(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamMaster(float v) noexcept;
  void setParamPresence(float v) noexcept;
  void setParamDepth(float v) noexcept;
  // "Power": 60 Hz mains when on.
  void setParamHz(bool sixtyHz) noexcept;
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;

  // The channel lamp.
  bool getParamOverdriveChannel() const noexcept { return settings_.overdriveChannel; }

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the stale filters whose
  // fades have landed are rebuilt (tone stack, then the overdrive gain
  // network), then the ramp step; a fade-out whose ramp has landed turns
  // the model Off.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<24>& ramp() const noexcept { return ramp_; }
  const HotRodKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const HotRodKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  // The bilinear constant the two recursive sections were formed with.
  double sectionK() const noexcept { return sectionK_; }
  // How many times each filter was rebuilt since initialisation (tone
  // stack, overdrive gain network).
  const int32_t* rebuildCounts() const noexcept { return rebuilds_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool snaps() const noexcept { return !isProcessing(); }
  void write(int lane, float value) noexcept { ramp_.setTarget(lane, value, snaps()); }
  void applyNormal() noexcept;
  void applyOverdriveVoicing() noexcept;
  void applyChannel() noexcept;
  void updateDepthPresence() noexcept;
  void updateSag() noexcept;
  void applyResponse() noexcept;
  void applyBias() noexcept;
  void rebuildToneStack() noexcept;
  void rebuildOverdriveGainNetwork() noexcept;
  int32_t fadeLength() const noexcept;

  ParameterRamp<24> ramp_;
  HotRodKernelCoefficients coefficients_;
  HotRodKernelState state_;
  Settings settings_;
  InternalRate rate_;
  double sectionK_ = 0.0;
  int32_t rebuilds_[2] = {};
};

}  // namespace VL::DSP
