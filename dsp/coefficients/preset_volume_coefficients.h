#pragma once

// The rack's preset volume stage (PresetVolume): its gain laws. Pure
// functions of normalised values (0..1, already kept in range); no state.
// E(i) = 2^(i/60 - 20) is the exponential table.

namespace VL::DSP {

// The preset volume law V(x) = E(398.63135 x + 1000.6843) = 10^((40 x - 20)/20):
// -20 dB at 0, 0 dB at 0.5, +20 dB at 1.
float presetVolumeGain(float value) noexcept;
// The fader law F(x) = (E(380.391 x + 819.609) - 0.012345679) x 1.0125 of the
// dry and wet faders (and of the tape decks' volume): about 0 at 0 (never
// below 0), 1 at 1, spanning about 38 dB.
float faderGain(float value) noexcept;
// The mix law: the dry factor min(1, 1.23 (1 - mix)) and the wet factor
// min(1, 1.23 mix) (both 0.615 at 0.5).
float presetVolumeDryMix(float mix) noexcept;
float presetVolumeWetMix(float mix) noexcept;
// The wet gain (1 - (1 - w) P) F(wet) for the wet mix factor w and the
// pre-mix factor P (1 while "Pre Rack Mixing" is off, 0 while on: the wet
// factor is then applied before the rack, by the tape-deck gain).
float presetVolumeWetGain(float wetMix, float preMixFactor, float wetFader) noexcept;
// The tape-deck gain 1 - (1 - P)(1 - w) that the first tape deck applies to
// the rack's signal near the rack's start.
float presetVolumeTapeDeckGain(float wetMix, float preMixFactor) noexcept;
// The preset volume value of a learned gain: (log10 gain + 1) / 2, kept
// within 0..1 (0.5011872, -6 dB, gives 0.35).
float presetVolumeLearntValue(float learnedGain) noexcept;

}  // namespace VL::DSP
