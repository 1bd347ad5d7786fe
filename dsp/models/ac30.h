#pragma once

// OraAC30: the signal-processing model of the rack amplifier "VE Dor", a
// class-A British combo with a normal and a brilliant channel, a treble,
// bass and cut tone network, a cathode-biased push-pull power stage whose
// bias the tremolo modulates, and a sagging power supply with mains ripple.
// One instance processes one mono signal at four times the host rate (the
// chain: dsp/kernels/ac30_kernel.h; its coefficients:
// dsp/coefficients/ac30_coefficients.h); the component runs two as a
// stereo pair (EffectBaseStereo<OraAC30>).
//
// Setters take knob values 0..1 (switches as bool) as the component's
// parameters hold them; a value outside 0..1 is clamped, one that is not a
// number is ignored. A setter stores the value, computes its coefficients,
// writes ramped ones as targets of the twelve-lane ramp (taken at once
// while the model is Off) and the others directly. Ramp lanes:
//   0, 1  tone cut: direct weight of the splitter's push and pull sides
//   2, 3  tone cut: weight of their 587 Hz low-passes
//   4     brilliant channel gain      5  treble weight
//   6     normal channel gain         7  (unused, 0)
//   8     bright weight               9  treble cube weight
//   10    bass weight                 11 fade (1 active, 0 off)
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters, setSpeakerLoad and the time-information hooks between
// blocks, on the audio thread or on the editing side while the model is not
// processed (the rack's hand-off); process and advanceBypassFade on the
// audio thread. Nothing here allocates or locks: the stage tables are the
// process-wide AC30 set (built on first use by the first initialisation),
// held by const pointer, so the model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/ac30_coefficients.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/ac30_kernel.h"

namespace VL::DSP {

class alignas(64) OraAC30 : public EffectBase {
 public:
  // Its table pointers point at the process-wide stage tables.
  using CopiedAsImage = OraAC30;

  enum RampLane : int {
    kToneCutDirectPush = 0,
    kToneCutDirectPull = 1,
    kToneCutPush = 2,
    kToneCutPull = 3,
    kBrilliantGainLane = 4,
    kTrebleCoefLane = 5,
    kNormalGainLane = 6,
    kBrilliantCurveLane = 8,
    kTrebleCubeLane = 9,
    kBassCoefLane = 10,
    kFadeLane = 11,
  };

  // The speaker-load row of this model: section 3 alone, the output
  // constant as the kernel's output factor.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, kAC30OutputGain};

  // The stored settings, as the setters last took them (defaults: every knob
  // 0.5, switches off, no tempo sync at 120 BPM).
  struct Settings {
    float normalVolume = 0.5f;
    float brilliantVolume = 0.5f;
    float treble = 0.5f;
    float bass = 0.5f;
    float toneCut = 0.5f;
    float tremoloSpeedHz = 4.5f;
    float tremoloDepth = 0.5f;
    bool aq5Mode = false;
    bool sixtyHz = false;
    float variac = 0.5f;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float bias = 0.5f;
    bool tremoloSync = false;
    float beatsPerSecond = 2.0f;
    float cyclesPerBeat = 0.0f;
  };

  OraAC30() noexcept = default;

  // "N Volume", "B Volume", "Treble", "Bass", "Tone Cut".
  void setParamNormalVolume(float v) noexcept;
  void setParamBrilliantVolume(float v) noexcept;
  void setParamTreble(float t) noexcept;
  void setParamBass(float b) noexcept;
  void setParamToneCut(float v) noexcept;
  // "Speed" (2 to 7 Hz), "Depth"; "AQ5 Mode" (the earlier version's depth
  // scale, 10 instead of 50).
  void setParamTremoloSpeed(float v) noexcept;
  void setParamTremoloDepth(float v) noexcept;
  void setParamAQ5Mode(bool on) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC", "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;
  // The reservoir's charge and load coefficients from the stored sag level,
  // response and internal rate.
  void updateSag() noexcept;
  // The tremolo's cycles per beat and phase step from its stored rate (or,
  // synchronised, the host tempo).
  void updateTremoloSpeed() noexcept;
  // Tempo sync of the tremolo; no parameter of the amplifier sets it, and
  // the stereo pair forwards no time information.
  void setTremoloSync(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is copied, and the bank is formed again at every prepare
  // for the new rate; the bank's states are untouched. Before the first
  // prepare the bank plays no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  // Tempo and position: used only while the tremolo is synchronised.
  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  void tempoChanged(double bpm) noexcept override;
  void positionChanged(double quarterNotes, bool playing) noexcept override;

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step; a
  // fade-out whose ramp has landed turns the model Off.
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const AC30KernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const AC30KernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  // Whether a speaker record is held (its bank may still be the no-load
  // state until a prepare, or when the record gives no usable bank).
  bool hasSpeakerLoad() const noexcept { return hasSpeakerLoad_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  // Ramp targets are taken at once while the model is Off (neither fading
  // nor active).
  bool snaps() const noexcept { return !isProcessing(); }
  void applyTremoloStep() noexcept;
  void applyResponsePoles() noexcept;
  void applySpeakerLoad() noexcept;

  ParameterRamp<12> ramp_;
  AC30KernelCoefficients coefficients_;
  AC30KernelState state_;
  Settings settings_;
  InternalRate rate_;
  SpeakerLoadRecord speakerLoad_{};
  bool hasSpeakerLoad_ = false;
};

}  // namespace VL::DSP
