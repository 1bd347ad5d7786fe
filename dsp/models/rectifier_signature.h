#pragma once

// OraRectifierSignature: the signal-processing model of the rack amplifier
// "Cindral", the signature variant of the four-mode high-gain head: two
// clamped grid-network banks, two four-lane table groups, a state-space
// tone stack between the fourth stage and the mix of the feedback path,
// a push-pull power stage on a four-node supply with mains ripple and sag,
// and the speaker-load bank. One instance processes one mono signal at
// four times the host rate (the chain: dsp/kernels/rectifier_signature_kernel.h;
// its coefficients: dsp/coefficients/rectifier_signature_coefficients.h).
//
// Setters take knob values 0..1 (Mode 0..3, clamped; Hz as bool); a knob
// value outside 0..1 is clamped, one that is not a number is ignored.
// Ramped values are targets of the twenty-lane ramp, taken at once while
// the model is Off. Ramp lanes: 0 to 3, 17 and 18 the presence network, 4
// the Mode's output level, 5 to 15 the gain voicing, 16 the tone stack's
// crossfade weight (rests at 1), 19 the fade (1 active, 0 dry).
//
// Tone stack: Bass, Mid and Treble (and Presence in Mode 2, where it is
// part of the network) mark it stale; at a block end where the ramp is
// neither starting nor running it is rebuilt. While the model plays the
// old stack keeps running and lane 16 fades from it to the new one, which
// starts from rest, over one ramp length. A set that is not finite or not
// stable is refused and the old one stays.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks; process and
// advanceBypassFade on the audio thread. Nothing here allocates or locks.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/rectifier_signature_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/rectifier_signature_kernel.h"

namespace VL::DSP {

inline constexpr int kSignatureOversampling = 4;
// The output constant the speaker-load bank carries (-9 dB x 0.0679297447).
inline constexpr float kSignatureOutputConstant = 0.024102384f;

class alignas(64) OraRectifierSignature : public EffectBase {
 public:
  using CopiedAsImage = OraRectifierSignature;

  enum RampLane : int {
    kToneOutputLane = 0,
    kFeedbackLane = 1,
    kToneHighLane = 2,
    kFeedbackHighLane = 3,
    kModeLevelLane = 4,
    kToneFadeLane = 16,
    kFeedbackLowLane = 17,
    kToneLowLane = 18,
    kFadeLane = 19,
  };

  // The speaker-load row: section 3 alone, the output constant in the bank.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, true, kSignatureOutputConstant, false};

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
    int32_t mode = 3;
    bool hz = false;
    float supplyVolts = 509.0f;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float biasFactor = 1.0f;
  };

  OraRectifierSignature() noexcept = default;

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

  // The speaker load the cabinet that follows hands over (as the other
  // heads): kept and formed again at every prepare; the bank's states stay.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation or for frames below 1.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: a stale tone stack is
  // rebuilt when the ramp is neither starting nor running (at once while
  // Off), then the ramp step; a fade-out whose ramp has landed turns the
  // model Off.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<20>& ramp() const noexcept { return ramp_; }
  const SignatureKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const SignatureKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  bool toneStale() const noexcept { return toneStale_; }
  // How many tone stacks were installed since initialisation.
  int32_t toneRebuilds() const noexcept { return toneRebuilds_; }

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
  void applyPresence() noexcept;
  void applyGain() noexcept;
  void applyMode() noexcept;
  void applySupply() noexcept;
  void applyResponse() noexcept;
  void applyBias() noexcept;
  void applySpeakerLoad() noexcept;
  void rebuildToneStack() noexcept;

  ParameterRamp<20> ramp_;
  SignatureKernelCoefficients coefficients_;
  SignatureKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  bool toneStale_ = false;
  int32_t toneRebuilds_ = 0;
};

}  // namespace VL::DSP
