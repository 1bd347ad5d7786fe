#pragma once

// OraJCMmk2: the signal-processing model of the rack amplifier "Jump", a
// modified lead head: a boost stage with two paths that "Gain Mode"
// blends in, a first stage behind a volume network that follows "Preamp",
// a second stage, a tone stack in closed form from Bass, Mid, Treble and
// Master, a presence network on the feedback path, a phase splitter, a
// push-pull power stage into the cabinet's speaker load and a supply that
// sags and carries mains ripple. One instance processes one mono signal at
// four times the host rate (the chain: dsp/kernels/jump_kernel.h; its
// coefficients: dsp/coefficients/jump_coefficients.h); the component runs
// two as a stereo pair (EffectBaseStereo<OraJCMmk2>).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. A setter stores the
// value and writes its ramp lanes as targets of the 24-lane ramp; while the
// model is Off every lane a setter writes is taken at once. Ramp lanes:
//   0, 1, 4, 5  the tone mix's weights     10, 11, 14, 15, 17  tone poles
//   2, 6        the boost paths' weights   16  tone shape, 18 its normaliser
//   3, 7        the feedback sum's weights (constant)
//   8           the plain path's weight    9, 12, 13  presence pole, gain, shape
//   19          the "Preamp" pot position the volume network is formed from
//   20          the fade (1 active, 0 dry) 21  "Gain Mode"'s output level
//   22, 23      unused
// The volume network is re-formed by the kernel from lane 19 while the
// refresh is due (RampRefresh: raised when a ramp starts and by prepare).
//
// The output constant sits in the speaker-load bank; the model keeps the
// last record a cabinet handed over and forms the bank again at every
// prepare for the new rate.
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
#include "dsp/coefficients/jump_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/jump_kernel.h"

namespace VL::DSP {

class alignas(64) OraJCMmk2 : public EffectBase {
 public:
  using CopiedAsImage = OraJCMmk2;

  enum RampLane : int {
    kBlendALane = 2,
    kFeedbackLowLane = 3,
    kBlendBLane = 6,
    kFeedbackPlateLane = 7,
    kCleanLane = 8,
    kPresencePoleLane = 9,
    kPresenceGainLane = 12,
    kPresenceShapeLane = 13,
    kPreVolumeLane = 19,
    kFadeLane = 20,
    kGainModeLane = 21,
  };

  // The speaker-load row of this model: section 3 alone, the output
  // constant in the bank.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, true, kJumpOutputConstant, false};

  // The stored settings (defaults: every knob 0.5, switches off).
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
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float biasScale = 1.0f;
    float supplyVoltage = 413.0f;
  };

  OraJCMmk2() noexcept = default;

  // "Preamp", "Master" (stored at most 0.95), "Bass", "Mid", "Treble",
  // "Presence".
  void setParamPreVolume(float v) noexcept;
  void setParamMaster(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamPresence(float v) noexcept;
  // "Gain Mode": the boost paths in place of the plain one; the output
  // level 1 (on) or +4 dB (off).
  void setParamHiGain(bool on) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC", "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step with the
  // refresh flag; a fade-out whose ramp has landed turns the model Off.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<24>& ramp() const noexcept { return ramp_; }
  const RampRefresh& refresh() const noexcept { return refresh_; }
  const JumpKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const JumpKernelState& kernelState() const noexcept { return state_; }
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
  void updatePreamp() noexcept;
  void updatePresence() noexcept;
  void updateSag() noexcept;
  void applyResponse() noexcept;
  void applyPowerBias() noexcept;
  void applySpeakerLoad() noexcept;

  ParameterRamp<24> ramp_;
  RampRefresh refresh_;
  JumpKernelCoefficients coefficients_;
  JumpKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
};

}  // namespace VL::DSP
