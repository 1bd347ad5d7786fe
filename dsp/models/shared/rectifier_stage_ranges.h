#pragma once

// Where the stage curves of the four-mode high-gain head (the rack's
// "Devavivaz") sit on their input axes, and the resting point its reset
// seeds. The stage-curve generator (tools/stagecurves) fits the curves to
// these values and checks them; the process-wide tables (stage_tables.h)
// are built with them; the model seeds its state on reset with the same
// numbers. One definition for all three.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Preamp lanes: stage 1 (and stage 4, a second table of the same curve),
// stage 2, stage 3; the two splitter sides; the power valves (both sides,
// the raw curve: their idle current is part of the output).
inline constexpr InputRange kRectifierStage1Range{true, 0.856f, 65.3f, 0.00818181783f, true};
inline constexpr InputRange kRectifierStage2Range{true, 0.926f, 67.6f, 0.018f, true};
inline constexpr InputRange kRectifierStage3Range{true, 0.45f, 13.3f, 0.0f, true};
inline constexpr InputRange kRectifierStage4Range{true, 0.882f, 68.4f, 0.00818181783f, true};
inline constexpr InputRange kRectifierSplitterARange{true, 0.482f, 51.64f, 0.0f, true};
inline constexpr InputRange kRectifierSplitterBRange{true, 0.604f, 51.46f, 0.0f, true};
inline constexpr InputRange kRectifierPowerTubeRange{false, 0.376f, 3.715f, 0.0f, true};

// The head at rest, for the nominal supply (404 V): the ripple phase, the
// reservoir and the first stage's supply as shares of the supply, the
// choke current and the nodes N1 (screens), N2 (splitter and stage 4),
// N3 (stages 2 and 3).
struct RectifierRest {
  static constexpr float kSupply = 404.0f;
  static constexpr float kRipplePhase = -0.216891f;
  static constexpr float kReservoir = 0.88425577f;
  static constexpr float kFirstStage = 0.7643f;
  static constexpr float kChoke = -0.393881f;
  static constexpr float kScreen = 360.29f;
  static constexpr float kNode2 = 331.642f;
  static constexpr float kNode3 = 302.586f;
  // The power grids: the screen node's share and the bias at 404 V with
  // "Bias" at 0.5, in volts.
  static constexpr float kScreenWeight = 0.14f;
  static constexpr float kBiasVolts = kSupply * -0.1089f - 9.7f;
};

// Where the power valves rest, as a table position relative to the
// zero-input point, on the reservoir `reservoir`.
inline constexpr float rectifierPowerRestOffset(float inputScale, float reservoir) noexcept {
  return (RectifierRest::kScreen * RectifierRest::kScreenWeight * inputScale + RectifierRest::kBiasVolts * inputScale) /
         reservoir;
}

}  // namespace VL::DSP::WaveShapingTables
