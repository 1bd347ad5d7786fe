#pragma once

// OraRectifier: the signal-processing model of the rack amplifier
// "Devavivaz", a four-mode high-gain valve head: four preamp triodes
// computed as one four-lane table group, a tone network of one-pole
// sections between the first and second stage whose weights are ramped, a
// negative-feedback path from the loudspeaker with a presence split, a
// two-sided phase inverter, a push-pull power stage on a supply that sags
// and carries mains ripple, and the speaker-load bank. The Mode selects one
// of four voicings (cathode bypass, two corners, a gain step, the level and
// the feedback). One instance processes one mono signal at four times the
// host rate (the chain: dsp/kernels/rectifier_kernel.h; its coefficients:
// dsp/coefficients/rectifier_coefficients.h); the component runs two as a
// stereo pair (EffectBaseStereo<OraRectifier>).
//
// Setters take knob values 0..1 (Mode 0..3, Hz as bool); a knob value
// outside 0..1 is clamped, one that is not a number is ignored; a Mode
// outside 0..3 is clamped. Ramped values are targets of the twelve-lane
// ramp, taken at once while the model is Off. Ramp lanes:
//   0 gain weight G B          4 bright weight G B kb
//   1 mid weight m t           5 bass weight 1.7378 t
//   2 shelf weight (1 - B) / B 6 presence boost weight (internal mode 3)
//   3 treble weight            7 tone output weight
//   8 fade (1 active, 0 dry)   9 the first stage's supply Vf
// Vf follows "VAC" (0.7643 x the nominal supply) over one ramp, so a VAC
// change reaches the first stage without waiting for a reset.
//
// The speaker load: the cabinet behind hands over a record; its overall
// gain is the speaker factor and the output factor is the speaker factor x
// the Mode's output level, formed again by the Mode setter.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks; process and
// advanceBypassFade on the audio thread. Nothing here allocates or locks:
// the stage tables are the process-wide set, held by const pointer, so the
// model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/rectifier_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/rectifier_kernel.h"

namespace VL::DSP {

class alignas(64) OraRectifier : public EffectBase {
 public:
  using CopiedAsImage = OraRectifier;

  enum RampLane : int {
    kGainLane = 0,
    kMidLane = 1,
    kShelfLane = 2,
    kTrebleLane = 3,
    kBrightLane = 4,
    kBassLane = 5,
    kPresenceBoostLane = 6,
    kToneOutputLane = 7,
    kFadeLane = 8,
    kFirstStageSupplyLane = 9,
  };

  // The speaker-load row: section 3 alone, the record's overall gain as
  // the speaker factor (the model's output level is applied on top).
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, 1.0f, false};

  struct Settings {
    float master = 0.5f;
    float gain = 0.5f;
    float bass = 0.5f;
    float mid = 0.5f;
    float treble = 0.5f;
    float presence = 0.5f;
    float variac = 0.5f;
    float sag = 0.5f;
    float response = 0.5f;
    float bias = 0.5f;
    int32_t mode = 0;
    bool hz = false;
    float masterGain = 0.0f;
    float midFactor = 0.0f;
    float supplyVolts = 404.0f;
    float speakerFactor = 1.0f;
    RectifierGain gainFactors;
    RectifierTreble trebleFactors;
    RectifierPresence presenceFactors;
    RectifierMode modeVoicing;
  };

  OraRectifier() noexcept = default;

  void setParamMaster(float v) noexcept;
  void setParamGain(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamPresence(float v) noexcept;
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamMode(int32_t v) noexcept;
  void setParamBias(float v) noexcept;
  // "Power": 60 Hz mains when on.
  void setParamHz(bool sixtyHz) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is kept (copied) and the bank formed again at every
  // prepare; the bank's states are untouched.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const RectifierKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const RectifierKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }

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
  void updateToneStack() noexcept;
  void applyMode() noexcept;
  void applyBias() noexcept;
  void applySupply() noexcept;
  void applyResponse() noexcept;
  void applySpeakerLoad() noexcept;
  void applyOutputFactor() noexcept;

  ParameterRamp<12> ramp_;
  RectifierKernelCoefficients coefficients_;
  RectifierKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
};

}  // namespace VL::DSP
