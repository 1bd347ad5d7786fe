#pragma once

// The parametric cabinet model: a loudspeaker in its enclosure, picked up
// by a microphone, as a magnitude response made minimum-phase.
//
//   cone resonance     second-order high-pass at the cone's resonance,
//                      its Q shaping the low-end peak
//   enclosure bump     a bell around the box's tuning
//   presence peak      the cone's upper-mid emphasis
//   cone breakup       three narrow bells between 1.2 and 5 kHz, placed by
//                      a seed of the model (the same on every run)
//   voice-coil low-pass  fourth-order Butterworth roll-off
//   microphone comb    |1 + g e^(-j 2 pi f tau)|: the direct sound and one
//                      reflection tau later (grille, baffle, floor)
//   off-axis roll-off  second-order low-pass when the microphone is off
//                      the cone's axis
//
// Variation A is the microphone close and on the cone's axis; variation B
// close at the cone's edge, off-axis, with a longer reflection path.
// Every value is the model's; no measured data is used.

#include <cstdint>
#include <string>
#include <vector>

namespace IrGen {

struct SpeakerModel {
  double coneHz;  // cone resonance
  double coneQ;
  double bumpHz;  // enclosure bump
  double bumpDb;
  double presenceHz;
  double presenceDb;
  double presenceQ;
  double voiceCoilHz;  // -3 dB point of the voice-coil roll-off
};

struct MicPlacement {
  double combDelayMs;  // extra path of the reflection
  double combGain;     // its level against the direct sound
  double offAxisHz;    // 0 on axis, else the off-axis roll-off
  double presenceShiftDb;
};

// The speaker model of amplifier index 0..22 (the amplifier's cabinet).
const SpeakerModel& speakerModel(int32_t index);
// The microphone of variation A (false) or B (true); `distant` is the room
// microphone of the same variation.
MicPlacement micPlacement(bool variationB, bool distant);

// The seed that places the cone-breakup bells of amplifier index 0..22.
uint64_t breakupSeed(int32_t index);

// Magnitude of the model at a frequency.
double cabinetMagnitude(const SpeakerModel& speaker, const MicPlacement& mic, uint64_t seed, double hz);

// The minimum-phase response at `rate`, `frames` long (the last 5 ms faded
// out), not yet normalised.
std::vector<double> cabinetResponse(int32_t index, const MicPlacement& mic, double rate, size_t frames);

}  // namespace IrGen
