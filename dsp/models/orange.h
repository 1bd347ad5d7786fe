#pragma once

// OraOrange: the signal-processing model of the rack amplifier "Zedazi", a
// British high-gain head: three triode gain stages (a signal-dependent
// grid clipper ahead of the second), a tone network of one-pole sections
// whose coefficients ride the ramp (Bass, Treble, Gain-dependent corners),
// a six-position "Lo Cut" voicing, Presence in the global feedback, a
// phase splitter, a push-pull power stage, the speaker-load bank in its
// second form (SpeakerLoadBankOrange) and a sagging supply with mains
// ripple. One instance processes one mono signal at four times the host
// rate (the chain: dsp/kernels/orange_kernel.h; its coefficients:
// dsp/coefficients/orange_coefficients.h); the component runs two as a
// stereo pair.
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. A setter stores the
// value and writes its ramp lanes as targets, taken at once (every lane it
// writes) while the model is Off; a computed value that is not finite
// keeps the lane's old target. Ramp lanes (twenty):
//   0 treble weight      6 Master squared       12 E3's low-pass (Treble)
//   1 bass boost         7 third triode plate   13 the gain low-pass
//   2 presence weight       (Lo Cut)            14 the K0 high-pass (Lo Cut)
//   3 Lo Cut gain        8 K3 high-pass (Bass)  15 presence low-pass
//   4 gain weight        9 Q3 (Treble, Gain)    16 fade (1 active, 0 dry)
//   5 gain bleed (fixed) 10 S3 (Treble)         17 output low-pass (Bright)
//                        11 S2 (Bass)           18, 19 unused
// Lanes 7 to 15 and 17 reach the kernel's filters through its refresh
// copies while a ramp runs.
//
// "Bright" off and the feedback low-pass hold the older brightness corner
// in hertz (2,217.46 Hz) at every rate.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks, on the audio thread or
// on the editing side while the model is not processed; process and
// advanceBypassFade on the audio thread. Nothing here allocates or locks:
// the stage tables are the process-wide set, held by const pointer, so the
// model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/orange_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/orange_kernel.h"

namespace VL::DSP {

class alignas(64) OraOrange : public EffectBase {
 public:
  using CopiedAsImage = OraOrange;

  enum RampLane : int {
    kTrebleLane = 0,
    kBassLane = 1,
    kPresenceLane = 2,
    kLoCutGainLane = 3,
    kGainLane = 4,
    kBleedLane = 5,
    kMasterLane = 6,
    kLoCutHighLane = 7,
    kBassPoleLane = 8,
    kGainTrebleLane = 9,
    kTreblePoleALane = 10,
    kBassPolyLane = 11,
    kTreblePoleBLane = 12,
    kGainPoleLane = 13,
    kLoCutLowLane = 14,
    kPresencePoleLane = 15,
    kFadeLane = 16,
    kBrightLane = 17,
  };

  // The speaker-load row: all three sections in the second form, the
  // output constant in the section gains, records 23 to 26 and 19 changed.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{
      true, true, kOrangeOutputConstant, false, true, kBritishHeadSpeakerAdjustments, 2};

  // The stored settings and what the setters derived from them (defaults:
  // every knob 0.5, switches off).
  struct Settings {
    float loCut = 0.5f;
    float bass = 0.5f;
    float treble = 0.5f;
    float presence = 0.5f;
    float gain = 0.5f;
    float master = 0.5f;
    bool sixtyHz = false;
    float variac = 0.5f;
    float sag = 0.5f;
    float response = 0.5f;
    float bias = 0.5f;
    bool bright = false;
    float supplyVoltage = 550.0f;    // Vnom
    float biasScale = 1.0f;          // 2 - 2 Bias
    float sagDb = 0.0f;              // (Sag - 0.5) x -40
    float responseSemitones = 0.0f;  // 48 Response - 24
  };

  OraOrange() noexcept = default;

  // "Lo Cut", "Bass", "Treble", "Presence", "Gain", "Master".
  void setParamFAC(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamPresence(float v) noexcept;
  void setParamGain(float v) noexcept;
  void setParamMaster(float v) noexcept;
  // "Power": 60 Hz mains when on.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC" (floor 5 V), "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;
  // "Bright": the switch on gives the 6,271.9 Hz output corner.
  void turnOffBrightnessBug(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is kept and the bank formed again at every prepare.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step; a ramp
  // that starts or a target taken at once raises the kernel's refresh.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<20>& ramp() const noexcept { return ramp_; }
  const OrangeKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const OrangeKernelState& kernelState() const noexcept { return state_; }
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
  void write(int lane, float value) noexcept;
  void applyLoCut() noexcept;
  void applyBass() noexcept;
  void applyTreble() noexcept;
  void applyGain() noexcept;
  void applyPresence() noexcept;
  void applyBrightness() noexcept;
  void applyResponse() noexcept;
  void updateSag() noexcept;
  void applyPowerBias() noexcept;
  void applySpeakerLoad() noexcept;
  // The supply's resting point for the present settings: the supply alone
  // settled under the tubes' resting current (kept until a prepare or a
  // supply setting changes it, so a reset usually only copies it).
  void settleSupply() noexcept;
  struct SupplyRest {
    bool valid = false;
    float reservoir = 0.0f;
    float ripplePhase = 0.0f;
    float choke = 0.0f;
    float screen = 0.0f;
    float stageSupply = 0.0f;
  };

  ParameterRamp<20> ramp_;
  OrangeKernelCoefficients coefficients_;
  OrangeKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  SupplyRest rest_;
};

}  // namespace VL::DSP
