#pragma once

// Where the six stage curves of the lead amplifier model (OraJCM, the
// rack's "Rezu 800") sit on their input axes, and the resting point its
// reset seeds. The stage-curve generator (tools/stagecurves) fits the
// curves to these values and checks them; the process-wide tables
// (stage_tables.h) are built with them; the model seeds its state on reset
// with the same numbers. One definition for all three.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Input stage, the two gain stages (ramp lanes B and C of the four-lane
// stage vector), both sides of the phase splitter (lanes D and E) and the
// power tubes (both sides). Gains are the table spans' inverses (35.8922 is
// +31.1 dB).
inline constexpr InputRange kPlexiInItoA1BRange{true, 0.63f, 35.8922f, 0.027f, true};
inline constexpr InputRange kTwinG7atoA7aRange{true, 0.332f, 7.5858f, 0.0f, true};
inline constexpr InputRange kSVTIntoV16Range{true, 0.818f, 30.199f, 0.0f, true};
inline constexpr InputRange kPlexiG3AtoA3ARange{true, 0.718f, 43.1519f, 0.0f, true};
inline constexpr InputRange kPlexiG3AtoA3BRange{true, 0.482f, 47.3151f, 0.0f, true};
inline constexpr InputRange kPlexiG4toIA4Range{false, 0.31f, 15.3109f, 0.0f, true};

// The lead amplifier at rest, for the default supply (395 V).
struct JCMRest {
  static constexpr float kInputGain = 1.47f;  // the input stage's extra input scale
  static constexpr float kRipplePhase = 0.8978427f;
  static constexpr float kReservoir = 0.9595656f;  // x the nominal supply
  static constexpr float kChokeCurrent = 0.204116f;
  static constexpr float kScreenNode = 378.733f;  // N1
  // Supply nodes N2, N3, N4 (splitter, stage C, stages A and B).
  static constexpr float kNode2 = 315.615f;
  static constexpr float kNode3 = 285.384f;
  static constexpr float kNode4 = 278.154f;
  // The power sides' plate supplies (push, pull and the two idle lanes).
  static constexpr float kPlate[4] = {381.651f, 382.577f, 381.523f, 381.46f};
  // Grid bias subtracted before the gain stages B and C.
  static constexpr float kBiasB = 2.9f;
  static constexpr float kBiasC = 1.05f;
  // Their outputs at rest: the curves pass through the points at which the
  // resting input (the bias alone) gives these plate voltages.
  static constexpr float kOutputB = 20.135f;
  static constexpr float kOutputC = 21.6873f;
};

// A gain stage's table position, relative to its zero-input index, for a
// coupled input with the stage's bias and supply, as the block loop forms
// it in single precision: (input - bias) x (1 / supply) x scale + fraction.
inline float gainStagePosition(float input, float bias, float supply, float inputScale, float fraction) noexcept {
  return (input - bias) * (1.0f / supply) * inputScale + fraction;
}

}  // namespace VL::DSP::WaveShapingTables
