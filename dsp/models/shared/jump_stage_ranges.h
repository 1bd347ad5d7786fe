#pragma once

// Where the six stage curves of the modified lead head (OraJCMmk2, the
// rack's "Jump") sit on their input axes, and the resting supply its reset
// seeds. The stage-curve generator (tools/stagecurves) fits the curves to
// these values and checks them; the process-wide tables (stage_tables.h)
// are built with them; the model seeds its state on reset with the same
// numbers. One definition for all three.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// The boost stage (its cathode node feeds back into its own position: the
// feedback amount is the table's, the operating point is searched without
// it), stage 1, stage 2, both splitter sides and the power valves (both
// sides; the table is not searched: its values are plate currents).
inline constexpr InputRange kJCM800BoostStageRange{true, 0.649f, 48.9778824f, 0.027f, false};
inline constexpr InputRange kJCM800Stage1Range{true, 0.277f, 11.0917482f, 0.0f, true};
inline constexpr InputRange kJCM800Stage2Range{true, 0.864f, 63.0957336f, 0.0f, true};
inline constexpr InputRange kJCM800SplitterPRange{true, 0.655f, 32.3593674f, 0.0f, true};
inline constexpr InputRange kJCM800SplitterNRange{true, 0.423f, 26.6072502f, 0.0f, true};
inline constexpr InputRange kJCM800PowerTubeRange{false, 1.003f, 10.3514214f, 0.0f, true};

// The head at rest, for the default supply (413 V, "VAC" 0.5): every value
// is scaled by supply / 413 except the ripple phase.
struct JumpRest {
  static constexpr float kSupply = 413.0f;
  static constexpr float kRipplePhase = 0.716045f;
  static constexpr float kReservoir = 395.695f;  // Vr
  static constexpr float kSupplyFilter = 394.164f;
  // Nodes Na (splitter), Nb (stage 2), Nc (the boost stage and stage 1).
  static constexpr float kNodes[3] = {343.356f, 291.852f, 280.178f};
  // The power valves: the lane scale's trim, the fixed supply the grid
  // drive is divided by, the plate factor and the screen share of the
  // filtered supply.
  static constexpr float kPowerTrim = 0.89f;
  static constexpr float kPowerSupply = 484.0f;
  static constexpr float kPlateFactor = 484.0f;
  static constexpr float kScreenShare = 0.11123596f;
  // The grid bias at "Bias" 0.5 for a supply of v volts:
  // v x -0.07263923 - 37.8.
  static constexpr float kBiasSlope = -0.07263923f;
  static constexpr float kBiasOffset = -37.8f;
};

// Where the power valves rest, as a table position relative to the
// zero-input point, for the table's scale, a supply of `supply` volts and
// the bias factor `biasFactor` (1 at "Bias" 0.5): the screen share of the
// filtered supply on the lane scale (the table's x 0.89) plus the bias on
// the table's own scale, over the fixed supply.
inline constexpr float jumpPowerRestOffset(float tableScale, float supply, float biasFactor) noexcept {
  return (JumpRest::kScreenShare * JumpRest::kSupplyFilter * (supply / JumpRest::kSupply) * tableScale *
              JumpRest::kPowerTrim +
          (supply * JumpRest::kBiasSlope * biasFactor + JumpRest::kBiasOffset) * tableScale) /
         JumpRest::kPowerSupply;
}

}  // namespace VL::DSP::WaveShapingTables
