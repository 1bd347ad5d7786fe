#pragma once

// Rex51Amp: the signal-processing model of the rack amplifier "Rex 51", a
// two-channel high-gain valve head: a rhythm and a lead preamp path that
// both run all the time (their own pre-gains and voicings: Bright, Crunch,
// Hi Gain), crossfaded by the channel switch; a tone stack loaded by the
// post gain, a power amplifier with presence and resonance in its feedback
// network, and a supply whose sag, response, voltage, bias and ripple rate
// are controls. One instance processes one mono signal at four times the
// host rate (the chain: dsp/kernels/rex51_kernel.h; its coefficients:
// dsp/coefficients/rex51_coefficients.h); the component runs two as a
// stereo pair (EffectBaseStereo<Rex51Amp>).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. Ramped values are
// targets of the 28-lane ramp, taken at once while the model is Off. The
// three circuit filters (lead pre-gain network, tone stack, presence and
// resonance network) are never rebuilt by a setter: the setter marks the
// filter stale and the block-end step rebuilds it, crossfading from the
// old filter over one ramp length while the model plays; each filter has
// its own fade, and a stale filter waits until its fade has landed. While
// Off a rebuild replaces the filter at once.
//
// Ramp lanes: 1 input level; 2 stage 1's cathode low-pass; 3 the high-pass
// of stage 1's output; 4, 6, 7 shelf low-passes (7: the channel's
// coupling); 8, 10, 11 shelf gains minus 1 (11: the channel's gain); 9 the
// rhythm path's low-pass; 12 stage 1's plate low-pass; 14, 15 the lead and
// rhythm path levels; 18, 19 the high-passes of stage 1 and stage 8 (19:
// Presence); 22, 23 their bright gains (23: Presence); 24 the rhythm level;
// 25 the fade (1 active, 0 dry). Lanes 0, 16 and 20 rest at 1.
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
#include "dsp/coefficients/rex51_coefficients.h"
#include "dsp/kernels/rex51_kernel.h"

namespace VL::DSP {

class alignas(64) Rex51Amp : public EffectBase {
 public:
  using CopiedAsImage = Rex51Amp;

  enum RampLane : int {
    kToneStackRestLane = 0,
    kInputLevelLane = 1,
    kCathodeLane = 2,
    kLeadMixLane = 14,
    kRhythmMixLane = 15,
    kLeadNetworkRestLane = 16,
    kPresenceHighPassLane = 19,
    kPresenceNetworkRestLane = 20,
    kPresenceGainLane = 23,
    kRhythmLevelLane = 24,
    kFadeLane = 25,
  };

  // The stored settings and what the setters derived from them (defaults:
  // every knob 0.5, switches off).
  struct Settings {
    float preGainRhythm = 0.5f;
    float preGainLead = 0.5f;
    float bass = 0.5f;
    float middle = 0.5f;
    float treble = 0.5f;
    float postGain = 0.5f;
    float resonance = 0.5f;
    float presence = 0.5f;
    bool hz = false;
    float variac = 0.5f;
    float sag = 0.5f;
    float response = 0.5f;
    float bias = 0.5f;
    bool leadChannel = false;
    bool hiGainInput = false;
    bool bright = false;
    bool crunch = false;
    float preGainLeadTaper = 0.0f;
    float bassTaper = 0.0f;
    float postGainTaper = 0.0f;
    float presenceTaper = 0.0f;
    float resonanceTaper = 0.0f;
    float responseSemitones = 0.0f;
    float sagDb = 0.0f;
    float biasFactor = 1.0f;
    float supplyVolts = 520.0f;
  };

  Rex51Amp() noexcept = default;

  void setParamPreGainRhythm(float v) noexcept;
  void setParamPreGainLead(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMiddle(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamPostGain(float v) noexcept;
  void setParamResonance(float v) noexcept;
  void setParamPresence(float v) noexcept;
  // "Power": 60 Hz mains when on.
  void setParamHz(bool sixtyHz) noexcept;
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;
  // "Channel": the lead channel when on.
  void setParamLeadChannel(bool on) noexcept;
  void setParamHiGainInput(bool on) noexcept;
  void setParamBright(bool on) noexcept;
  void setParamCrunch(bool on) noexcept;

  // The channel lamps.
  bool getParamLeadChannel() const noexcept { return settings_.leadChannel; }
  bool getParamRhythmChannel() const noexcept { return !settings_.leadChannel; }

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the stale filters whose
  // fades have landed are rebuilt (tone stack, lead pre-gain network,
  // presence network), then the ramp step; a fade-out whose ramp has landed
  // turns the model Off.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<28>& ramp() const noexcept { return ramp_; }
  const Rex51KernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const Rex51KernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  // How many times each filter was rebuilt since initialisation (lead
  // network, tone stack, presence network).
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
  void updateLeadPreamp() noexcept;
  void updateRhythmPreamp() noexcept;
  void updateSag() noexcept;
  void applyResponse() noexcept;
  void applyBias() noexcept;
  void applyChannel() noexcept;
  void applyPresence() noexcept;
  void rebuildLeadGainNetwork() noexcept;
  void rebuildToneStack() noexcept;
  void rebuildPresenceNetwork() noexcept;
  int32_t fadeLength() const noexcept;

  ParameterRamp<28> ramp_;
  Rex51KernelCoefficients coefficients_;
  Rex51KernelState state_;
  Settings settings_;
  InternalRate rate_;
  int32_t rebuilds_[3] = {};
};

}  // namespace VL::DSP
