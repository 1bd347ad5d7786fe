#pragma once

// The two non-master-volume heads' signal-processing models:
// PlexiFamilyModel holds what they share (members, lifecycle, the tone,
// presence, supply and "AQ4 Mode" setters, the speaker load); OraPlexi is
// the rack amplifier "Plex" (two volumes) and OraBassman
// (dsp/models/bassman.h) the "Ravirire" (bright and normal volumes), which
// builds on it. One instance processes one mono signal at four times the
// host rate (the chain: dsp/kernels/plexi_kernel.h); the component runs
// two as a stereo pair.
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. A setter stores the
// value, computes its coefficients and writes ramped ones as targets of
// the twelve-lane ramp, taken at once while the model is Off. Ramp lanes:
//   0  presence: weight of the feedback signal   4  presence: of its band
//   1  mid weight                                5  bass weight
//   2  "Plex": bright part of Volume I;          6  "Plex": Volume I;
//      "Ravirire": normal volume                    "Ravirire": bright volume
//   3  treble weight                             7  "Plex": Volume II;
//   8  fade (1 active, 0 dry)                       "Ravirire": bright boost
//   9-11 unused
//
// "AQ4 Mode" places the output constant in the speaker-load bank (on) or
// after it (off). Switched while the model plays, the fade lane ramps to
// the dry signal, the bank is formed again where the ramp lands, and the
// fade ramps back: no step in the output.
//
// The negative-feedback sense's corner is held in hertz at the corner the
// 88.2 kHz rack gives, so the models sound the same at every rate.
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
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/models/shared/faded_switch.h"
#include "dsp/kernels/plexi_kernel.h"

namespace VL::DSP {

class alignas(64) PlexiFamilyModel : public EffectBase {
 public:
  enum RampLane : int {
    kPresenceLowLane = 0,
    kMidLane = 1,
    kLane2 = 2,
    kTrebleLane = 3,
    kPresenceHighLane = 4,
    kBassLane = 5,
    kLane6 = 6,
    kLane7 = 7,
    kFadeLane = 8,
  };

  // The stored settings and what the setters derived from them (defaults:
  // every knob 0.5, switches off).
  struct Settings {
    float volumeA = 0.5f;  // "Plex": Volume I; "Ravirire": Bright
    float volumeB = 0.5f;  // "Plex": Volume II; "Ravirire": Normal
    float bass = 0.5f;
    float mid = 0.5f;
    float treble = 0.5f;
    float presence = 0.5f;
    float variac = 0.5f;
    float bias = 0.5f;
    bool sixtyHz = false;
    bool aq4Mode = false;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float bassShape = 0.0f;     // (1.1957 - 0.3862 b) b + 0.19
    float midShape = 0.0f;      // "Ravirire": (2 - m) m 0.2851
    float trebleFactor = 1.0f;  // "Ravirire": -2 dB per unit of Treble
    float biasScale = 0.0f;
    float supplyVoltage = 0.0f;  // Vnom
  };

  void setParamBass(float b) noexcept;
  void setParamMid(float m) noexcept;
  void setParamTreble(float t) noexcept;
  void setParamPresence(float p) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC" (floor 1 V), "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;
  void setParamAQ4Mode(bool on) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The record is kept and the bank formed again under a new "AQ4 Mode"
  // and at every prepare.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step and a
  // pending "AQ4 Mode" switch.
  void advanceBypassFade() noexcept;

  PlexiVariant variant() const noexcept { return variant_; }
  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const PlexiKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const PlexiKernelState& kernelState() const noexcept { return state_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }
  bool aq4SwitchPending() const noexcept { return aq4Switch_.pending; }
  // The speaker-load row of the model.
  SpeakerLoadLayout speakerLoadLayout() const noexcept;

 protected:
  explicit PlexiFamilyModel(PlexiVariant variant) noexcept : variant_(variant) {}

  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  bool snaps() const noexcept { return !isProcessing(); }
  void setVolumeA(float v) noexcept;
  void setVolumeB(float v) noexcept;

 private:
  bool bassman() const noexcept { return variant_ == PlexiVariant::Bassman; }
  void applyToneWeights() noexcept;
  void updateSag() noexcept;
  void applyPowerBias() noexcept;
  void applyResponsePoles() noexcept;
  void applySpeakerLoad() noexcept;
  void finishAq4Switch() noexcept;

  PlexiVariant variant_;
  ParameterRamp<12> ramp_;
  PlexiKernelCoefficients coefficients_;
  PlexiKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  FadedSwitch<12, kFadeLane> aq4Switch_;
};

// "Plex": two volumes ("Volume I" with a bright part, "Volume II" darker).
class alignas(64) OraPlexi final : public PlexiFamilyModel {
 public:
  using CopiedAsImage = OraPlexi;
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, 0.3548134f * 0.0005f * 3.672823f, true};

  OraPlexi() noexcept : PlexiFamilyModel(PlexiVariant::Plexi) {}
  void setParamVolume1(float v) noexcept { setVolumeA(v); }
  void setParamVolume2(float v) noexcept { setVolumeB(v); }
};

}  // namespace VL::DSP
