#pragma once

// The "Zidi Duz" model: a clean transistor combo at the host rate (no
// oversampling, no stage tables): Volume, Bright, Bass, Mid and Treble on a
// passive tone network (dsp/kernels/jazz_amp_kernel.h), then a
// vibrato/chorus section, which is an `OraEnsemble` held as a member (no
// host tempo: its sync stays off). "FX Mode" 0 vibrato, 1 off, 2 chorus;
// Rate sets the vibrato rate (3.24 Hz to 11.56 Hz), Depth the vibrato depth
// and the chorus rate (0.1 Hz to 1.4398 Hz).
//
// While the member runs (on, or fading out after "Off") the two outputs
// are its two channels; otherwise both carry the mono amplifier output. A
// member that has faded out is reset, so switching back on starts from
// cleared lines. Setters take knob values 0..1 (clamped; NaN ignored) and
// the mode as an int (clamped to 0..2). Holds only plain values (the member
// included): copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/jazz_amp_kernel.h"
#include "dsp/models/ensemble.h"

namespace VL::DSP {

class alignas(64) JazzAmp : public EffectBase {
 public:
  using CopiedAsImage = JazzAmp;
  enum Lane : int32_t { kTrebleLane = 0, kMidLane = 1, kBassLane = 2, kBrightLane = 3, kFadeLane = 4 };
  enum FxMode : int32_t { kVibrato = 0, kFxOff = 1, kChorus = 2 };
  // Its row of the speaker-load table: all three sections at the host
  // rate, G = 1 in the bank.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{true, true, 1.0f, false};

  int32_t timeInfoNeeds() const override { return 0; }

  void setParamVolume(float x) noexcept;
  void setParamBright(bool on) noexcept;
  void setParamBass(float x) noexcept;
  void setParamMid(float x) noexcept;
  void setParamTreble(float x) noexcept;
  void setParamVibChorSwitch(int32_t mode) noexcept;
  void setParamRate(float x) noexcept;
  void setParamDepth(float x) noexcept;
  // The loudspeaker the cabinet behind hands over (index 27 or no record:
  // no load); kept, so a new rate forms the bank again.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The member's ramp and fade (resetting it once it has faded out), then
  // the model's own.
  void advanceBypassFade() noexcept;

  float volumeGain() const noexcept { return volumeGain_; }
  float volumeBright() const noexcept { return volumeBright_; }
  bool effectEnabled() const noexcept { return effectEnabled_; }
  const OraEnsemble& member() const noexcept { return member_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const JazzAmpKernelState& kernelState() const noexcept { return kernel_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateToneStack() noexcept;
  void applySpeakerLoad() noexcept;

  OraEnsemble member_;
  KeptSpeakerLoad speakerLoad_;
  bool effectEnabled_ = false;
  double omega_ = 6.283 / 44100.0;
  float volumeGain_ = 3.019866f;
  float volumeBright_ = 0.3644809f;
  float bassCurve_ = 0.70795f;
  float midCoef_ = 0.03265f;
  float trebleCoef_ = 0.456f;
  float trebleAtten_ = 0.8413979f;
  float brightAmount_ = 0.0f;
  ParameterRamp<8> ramp_;
  JazzAmpKernelState kernel_;
};

}  // namespace VL::DSP
