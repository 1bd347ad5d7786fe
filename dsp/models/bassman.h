#pragma once

// OraBassman: the signal-processing model of the rack amplifier
// "Ravirire", a tweed-era combo with a bright and a normal volume, built
// on the "Plex" model (dsp/models/plexi.h: lanes, threads, "AQ4 Mode").
// What differs: its first two triodes, the volume node (normal volume,
// bright volume and the bright capacitor), Treble that also attenuates the
// mid and bass weights, a two-node supply ladder and a slow high-pass of
// the power stage's drive before the speaker load.

#include "dsp/coefficients/bassman_coefficients.h"
#include "dsp/models/plexi.h"

namespace VL::DSP {

class alignas(64) OraBassman final : public PlexiFamilyModel {
 public:
  using CopiedAsImage = OraBassman;
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, false, kBassmanOutputGain, true};

  OraBassman() noexcept : PlexiFamilyModel(PlexiVariant::Bassman) {}
  // "Bright": lanes 6 (volume) and 7 (bright capacitor).
  void setParamVolBright(float v) noexcept { setVolumeA(v); }
  // "Normal": lane 2.
  void setParamVolNormal(float v) noexcept { setVolumeB(v); }
};

}  // namespace VL::DSP
