#pragma once

// OraJCM: the signal-processing model of the rack amplifier "Rezu 800", a
// tube lead head: an input triode, a volume network with a bright boost and
// a switchable "Boost", two further triodes, a tone stack whose presence
// control acts on the negative-feedback signal, a phase inverter, a
// push-pull power stage and a power supply that sags and carries mains
// ripple. One instance processes one mono signal at four times the host
// rate (the chain: dsp/kernels/jcm_kernel.h; its coefficients:
// dsp/coefficients/jcm_coefficients.h); the component runs two as a stereo
// pair (EffectBaseStereo<OraJCM>).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. A setter stores the
// value, computes its coefficients and writes ramped ones as targets of
// the twelve-lane ramp (taken at once while the model is Off, except the
// "Boost" lanes, which always ramp). Ramp lanes:
//   0  presence: weight of the feedback signal   4  presence: of its band
//   1  tone stack: mid                           5  tone stack: bass
//   2  tone stack: treble                        6  preamp gain
//   3  bass band coefficient                     7  preamp bright boost
//   8  fade (1 active, 0 dry)                    9-11 unused
//
// "AQ4 Mode" places the output constant in the speaker-load bank (on) or
// after it (off). Switched while the model plays, the fade lane ramps to
// the dry signal, the bank is formed again where the ramp lands, and the
// fade ramps back: no step in the output.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks, on the audio thread or
// on the editing side while the model is not processed (the rack's
// hand-off); process and advanceBypassFade on the audio thread. Nothing
// here allocates or locks: the stage tables are the process-wide set, held
// by const pointer, so the model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/jcm_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/models/shared/faded_switch.h"
#include "dsp/kernels/jcm_kernel.h"

namespace VL::DSP {

class alignas(64) OraJCM : public EffectBase {
 public:
  using CopiedAsImage = OraJCM;

  enum RampLane : int {
    kPresenceLowLane = 0,
    kToneMidLane = 1,
    kToneTrebleLane = 2,
    kBassBandLane = 3,
    kPresenceHighLane = 4,
    kToneBassLane = 5,
    kPreampGainLane = 6,
    kPreampBoostLane = 7,
    kFadeLane = 8,
  };

  // The speaker-load row of this model: section 3 alone; the output
  // constant in the bank with "AQ4 Mode" on, the output factor with it off.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, kJCMOutputGain, true};

  // The stored settings and what the setters derived from them (defaults:
  // every knob 0.5, switches off).
  struct Settings {
    float preVolume = 0.5f;
    float master = 0.5f;
    float bass = 0.5f;
    float mid = 0.5f;
    float treble = 0.5f;
    float presence = 0.5f;
    float variac = 0.5f;
    float bias = 0.5f;
    bool hiGain = false;
    bool sixtyHz = false;
    bool aq4Mode = false;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float midShape = 0.0f;
    float masterGain = 0.0f;
    float bassGain = 0.0f;
    float preGain = 0.0f;
    float preBoost = 0.0f;
    float hiGainFactor = 1.0f;
    float biasScale = 0.0f;
    float supplyVoltage = 0.0f;
  };

  OraJCM() noexcept = default;

  // "Preamp", "Master", "Bass", "Mid", "Treble", "Presence".
  void setParamPreVolume(float v) noexcept;
  void setParamMaster(float v) noexcept;
  void setParamBass(float b) noexcept;
  void setParamMid(float m) noexcept;
  void setParamTreble(float t) noexcept;
  void setParamPresence(float p) noexcept;
  // "Boost": ten times the preamp gain, stage B's coupling at 117 Hz.
  void setParamHiGain(bool on) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC", "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;
  // "AQ4 Mode".
  void setParamAQ4Mode(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is kept (copied) and the bank formed again under a new
  // "AQ4 Mode" and at every prepare for the new rate; the bank's states are
  // untouched. Before the first prepare the bank plays no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step; a
  // fade-out whose ramp has landed turns the model Off; an "AQ4 Mode"
  // switch whose fade-out has landed takes effect and fades back in.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const JCMKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const JCMKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }
  // Whether an "AQ4 Mode" switch waits for its fade-out to land.
  bool aq4SwitchPending() const noexcept { return aq4Switch_.pending; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool snaps() const noexcept { return !isProcessing(); }
  void updateToneStack() noexcept;
  void updateSag() noexcept;
  void applyPreampLanes(bool snap) noexcept;
  void applyPowerBias() noexcept;
  void applyResponsePoles() noexcept;
  void applySpeakerLoad() noexcept;
  void finishAq4Switch() noexcept;

  ParameterRamp<12> ramp_;
  JCMKernelCoefficients coefficients_;
  JCMKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  FadedSwitch<12, kFadeLane> aq4Switch_;
};

}  // namespace VL::DSP
