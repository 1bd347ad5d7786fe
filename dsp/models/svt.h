#pragma once

// OraSVT: the signal-processing model of the rack amplifier "Bass Vuz", a
// tube bass head: an input triode, Gain into a second triode, Drive into a
// third, the voicing switches Bright, Ultra Lo and Ultra Hi between them,
// a three-band tone stack with a sweepable mid band and a nine-band
// graphic equaliser (40 Hz .. 10 kHz) with its own switch and level, and
// Master. One instance processes one mono signal: the tube stages at four
// times the host rate, the tone sections and the speaker load at the host
// rate (the chain: dsp/kernels/svt_kernel.h; its laws:
// dsp/coefficients/svt_coefficients.h); the component runs two as a stereo
// pair (EffectBaseStereo<OraSVT>).
//
// Two ramps: the oversampled one (12 lanes, SVTGainLane: stage gains,
// level, the switches' boosts, the fade) and the host-rate one (28 lanes,
// SVTEqLane: the tone bands), each 20 ms of whole blocks at its own rate.
// A host-rate ramp that starts or lands refreshes the tone sections.
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. A setter stores the
// value and writes its ramp targets; while the model is Off every target
// is taken at once. "Graphic EQ" on runs the two graphic sections at once
// (their bands starting from 0 dB); off ramps the bands to 0 dB and drops
// the sections where that ramp lands.
//
// "AQ4 Mode" drops the zero of the speaker load's third section and takes
// the +14 dB out of the level. Switched while the model plays, the fade
// lane ramps to the dry signal, the kept speaker load is applied again and
// the level formed again where it lands, and the fade ramps back.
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
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/coefficients/svt_coefficients.h"
#include "dsp/kernels/svt_kernel.h"
#include "dsp/models/shared/faded_switch.h"

namespace VL::DSP {

class alignas(64) OraSVT : public EffectBase {
 public:
  using CopiedAsImage = OraSVT;

  // The speaker-load row of this model: every section at the host rate,
  // G = 1 in the bank; "AQ4 Mode" drops section 3's zero. The flag is
  // named: by position the fifth field is the bank's second form.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout = [] {
    SpeakerLoadLayout l{true, true, 1.0f, false};
    l.aq4DropsSection3Zero = true;
    return l;
  }();

  // The stored knobs and what the setters derived from them (defaults:
  // every knob 0.5, switches off but the graphic equaliser, on).
  struct Settings {
    float volume = 0.5f;
    float gain = 0.5f;
    float drive = 0.5f;
    float bass = 0.5f;
    float mid = 0.5f;
    float midFrequency = 0.5f;
    float treble = 0.5f;
    float graphic[kSVTGraphicBands] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float graphicVolumeKnob = 0.5f;
    bool ultraLo = false;
    bool ultraHi = false;
    bool bright = false;
    bool graphicOn = false;
    bool aq4Mode = false;
    float bassGain = 1.0f;
    float trebleGain = 1.0f;
    SVTMid midBand;
    SVTGraphicBand graphicBand[kSVTGraphicBands];
    float graphicVolume = 1.0f;
    float gainLinear = 0.0f;
    float volumeLevel = 0.0f;
    SVTDrive driveTerms;
    float ultraLoFactor = kSVTUltraLoFactorOff;
  };

  OraSVT() noexcept = default;

  // "Master", "Gain", "Drive", "Bass", "Mid", "Mid Freq", "Treble".
  void setParamVolume(float v) noexcept;
  void setParamGain(float v) noexcept;
  void setParamDrive(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamMidFreq(float v) noexcept;
  void setParamTreble(float v) noexcept;
  // "Ultra Lo", "Bright", "Ultra Hi".
  void setParamUltraLo(bool on) noexcept;
  void setParamBright(bool on) noexcept;
  void setParamUltraHi(bool on) noexcept;
  // "Graphic EQ", its nine bands and "EQ Volume".
  void setParamGraphicOn(bool on) noexcept;
  void setParamGraphic40Hz(float v) noexcept { setGraphicBand(0, v); }
  void setParamGraphic90Hz(float v) noexcept { setGraphicBand(1, v); }
  void setParamGraphic180Hz(float v) noexcept { setGraphicBand(2, v); }
  void setParamGraphic300Hz(float v) noexcept { setGraphicBand(3, v); }
  void setParamGraphic500Hz(float v) noexcept { setGraphicBand(4, v); }
  void setParamGraphic1kHz(float v) noexcept { setGraphicBand(5, v); }
  void setParamGraphic2kHz(float v) noexcept { setGraphicBand(6, v); }
  void setParamGraphic4kHz(float v) noexcept { setGraphicBand(7, v); }
  void setParamGraphic10kHz(float v) noexcept { setGraphicBand(8, v); }
  void setParamGraphicVolume(float v) noexcept;
  // "AQ4 Mode".
  void setParamAQ4Mode(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is kept (copied) and applied again under a new "AQ4 Mode"
  // and at every prepare for the new rate; then the level is formed again.
  // The bank's states are untouched. Before the first prepare the bank
  // plays no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: both ramp steps; a
  // fade-out whose ramp has landed turns the model Off; a landed host-rate
  // ramp drops the graphic sections that were switched off; an "AQ4 Mode"
  // switch whose fade-out has landed takes effect and fades back in.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<12>& gainRamp() const noexcept { return gains_; }
  const ParameterRamp<28>& eqRamp() const noexcept { return eq_; }
  const SVTKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const SVTKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }
  // Sections the cascade runs now (3 with the graphic equaliser, else 1)
  // and after the running host-rate ramp lands.
  int32_t graphicSections() const noexcept { return state_.cascade.sections; }
  int32_t pendingGraphicSections() const noexcept { return pendingSections_; }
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
  void setGraphicBand(int band, float v) noexcept;
  void updateGraphicEq(int band) noexcept;
  void updateGains() noexcept;
  void applyDrive() noexcept;
  void applyMidFrequency() noexcept;
  void applySpeakerLoad() noexcept;
  void finishAq4Switch() noexcept;
  void snapEq() noexcept;

  ParameterRamp<12> gains_;
  ParameterRamp<28> eq_;
  SVTKernelCoefficients coefficients_;
  SVTKernelState state_;
  Settings settings_;
  InternalRate rate_;
  float hostRate_ = 0.0f;
  KeptSpeakerLoad speakerLoad_;
  int32_t pendingSections_ = 1;
  FadedSwitch<12, kSVTFadeLane> aq4Switch_;
};

}  // namespace VL::DSP
