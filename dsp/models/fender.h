#pragma once

// OraFender: the signal-processing model of the rack amplifier "Sparkle
// Reverb", a clean combo: Volume with a Bright switch, Treble, Mid and
// Bass on a passive tone network, a light-cell tremolo (the panel's
// "Vibrato"), a two-spring reverb inside the amplifier's loop, a phase
// inverter, a push-pull power stage and a supply that sags and carries
// mains ripple. One instance processes one mono signal at four times the
// host rate (the chain: dsp/kernels/fender_kernel.h; its coefficients:
// dsp/coefficients/fender_coefficients.h); the component runs two as a
// stereo pair (EffectBaseStereo<OraFender>).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. Ramp lanes (eight):
//   0 fade (1 active, 0 dry)   4 negative-feedback gain (held, -0.0098)
//   1 Mid                      5 Bass
//   2 Bright                   6 unused
//   3 Treble                   7 Volume
// taken at once while the model is Off.
//
// The reverb is a two-spring tank held as a member and run once per frame
// on the decimated send. It runs while "Reverb On" is set and "Reverb
// Volume" is above 0, and only while the amplifier runs: a start (the
// switch, the level rising from 0, or the amplifier's activation) begins
// from a cleared tank; a stop (the switch, the level at 0) ramps the
// tank's level and input to 0 before it stops, so its tail fades instead
// of being cut; asked to start again while fading, it ramps back up. The
// amplifier's own fade-out keeps the tank running until the fade ends.
//
// The tremolo runs while "Vibrato" is on and its intensity is above 0;
// switched off while playing, its light cell settles to 1 before the
// multiplication stops (no step), and a new start begins at phase 0 with
// the cell at 1.
//
// The speaker load a cabinet hands over forms the output bank at the
// internal rate (section 3 alone, the output constant after the bank); the
// record is kept, so every prepare forms it again for the new rate.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks, on the audio thread or
// on the editing side while the model is not processed; process and
// advanceBypassFade on the audio thread. Nothing here allocates or locks:
// the stage tables are the process-wide set, the tank's lines live inside
// the member, so the model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/fender_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/fender_kernel.h"
#include "dsp/models/spring_reverb.h"

namespace VL::DSP {

class alignas(64) OraFender : public EffectBase {
 public:
  using CopiedAsImage = OraFender;

  enum RampLane : int {
    kFadeLane = 0,
    kMidLane = 1,
    kBrightLane = 2,
    kTrebleLane = 3,
    kFeedbackLane = 4,
    kBassLane = 5,
    kVolumeLane = 7,
  };

  // Section 3 alone at the internal rate; the output constant is the
  // output factor after the bank.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, kFenderOutputGain, false};

  // The stored settings and what the setters derived from them.
  struct Settings {
    float volume = 0.5f;
    float bass = 0.5f;
    float mid = 0.5f;
    float treble = 0.5f;
    bool bright = false;
    float variac = 0.5f;
    float bias = 0.5f;
    bool sixtyHz = false;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float volumeShape = 0.0f;
    float biasScale = 1.0f;
    float supplyVoltage = 485.0f;
    bool reverbOn = false;
    float reverbLevel = 0.5f;
    float reverbTime = 0.5f;
    float reverbSize = 0.5f;
    bool vibratoOn = false;
    float vibratoIntensity = 0.5f;
    float vibratoSpeed = 0.5f;
    float vibratoHz = 0.0f;
  };

  OraFender() noexcept = default;

  // "Volume", "Bright", "Bass", "Mid", "Treble".
  void setParamVolume(float v) noexcept;
  void setParamBright(bool on) noexcept;
  void setParamBass(float b) noexcept;
  void setParamMid(float m) noexcept;
  void setParamTreble(float t) noexcept;
  // "Variac" (at least 1 V), "Bias", "Sag", "Response"; "Power": 60 Hz
  // mains when on, 50 Hz off.
  void setParamVariac(float v) noexcept;
  void setParamBias(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamHz(bool sixtyHz) noexcept;
  // "Reverb Volume", "Reverb On", "Reverb Time", "Reverb Size".
  void setParamReverbLevel(float v) noexcept;
  void setParamReverbOn(bool on) noexcept;
  void setParamReverbTime(float v) noexcept;
  void setParamReverbSize(float v) noexcept;
  // "Vibrato Intensity", "Vibrato Speed", "Vibrato".
  void setParamVibIntens(float v) noexcept;
  void setParamVibSpeed(float v) noexcept;
  void setParamVibratoOn(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  // The tremolo never follows the host's tempo.
  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the tank's ramp step
  // while it runs, then the model's; a tremolo that settled stops; a
  // fade-out that landed stops the model and then the tank.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const FenderKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const FenderKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }
  const SpringReverbBase<2>& spring() const noexcept { return spring_; }
  // Whether the tank is wanted (switch on, level above 0); it runs only
  // while the amplifier does.
  bool reverbWanted() const noexcept { return settings_.reverbOn && settings_.reverbLevel > 0.0f; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool snaps() const noexcept { return !isProcessing(); }
  void setLane(int lane, float value) noexcept;
  void updateReverb() noexcept;
  void startSpring() noexcept;
  void updateTremolo() noexcept;
  void updateSag() noexcept;
  void applyPowerBias() noexcept;
  void applyResponsePoles() noexcept;
  void applySpeakerLoad() noexcept;

  ParameterRamp<8> ramp_;
  FenderKernelCoefficients coefficients_;
  FenderKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  SpringReverbBase<2> spring_;
};

}  // namespace VL::DSP
