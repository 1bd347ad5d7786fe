#pragma once

// Where the nine stage curves of the hot-rod head (the rack's "Zez Iroz+")
// sit on their input axes, and the resting supply its reset seeds. The
// stage-curve generator (tools/stagecurves) fits the curves to these values
// and checks them; the process-wide tables (stage_tables.h) are built with
// them; the model seeds its state on reset with the same numbers. One
// definition for all three.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Stages 1 to 5 and 7, the two splitter sides and the power valves (both
// sides). Stages 1 and 5 carry their cathode feedback. Stage 4 rests beyond
// its table's top, on the continued last segment.
inline constexpr InputRange kHotRodStage1Range{true, 0.442f, 84.1395111f, 0.00818181783f, false};
inline constexpr InputRange kHotRodStage2Range{true, 0.555f, 5.30884457f, 0.0f, false};
inline constexpr InputRange kHotRodStage3Range{true, 0.386f, 66.0693436f, 0.0f, false};
inline constexpr InputRange kHotRodStage4Range{true, 2.29f, 1.0f, 0.0f, false};
inline constexpr InputRange kHotRodStage5Range{true, 0.428f, 15.3108749f, 0.0127272727f, false};
inline constexpr InputRange kHotRodStage7Range{true, 0.613f, 89.1250916f, 0.0f, false};
inline constexpr InputRange kHotRodSplitter1Range{true, 0.483f, 34.6736832f, 0.0f, false};
inline constexpr InputRange kHotRodSplitter2Range{true, 0.349f, 21.6271858f, 0.0f, false};
inline constexpr InputRange kHotRodPowerTubeRange{false, 1.519f, 2.54097271f, 0.0f, true};

// The head at rest for the nominal supply (497 V, "VAC" at 0.5): the ripple
// phase, the reservoir, the screen node and the four supply nodes (the
// choke, the splitter's node, the first stages' node, the later stages'
// node), each scaled by supply / 497 on reset.
struct HotRodRest {
  static constexpr float kSupply = 497.0f;
  static constexpr float kRipplePhase = -0.306258f;
  static constexpr float kReservoir = 432.006348f;
  static constexpr float kScreen = 454.6397f;
  static constexpr float kNodes[4] = {-3.295084f, 343.9508f, 318.9861f, 325.8651f};
  // The power stage's fixed constants: the input's reciprocal supply and
  // the plate factor (not moved by the supply), the screen's share of the
  // power grids' drive.
  static constexpr float kPowerReciprocal = 0.00324916f;
  static constexpr float kPlateFactor = 433.857f;
  static constexpr float kScreenWeight = 0.14f;
  // Bias at the nominal supply with "Bias" at 0.5, in volts.
  static constexpr float kBiasVolts = kSupply * -0.11227364f - 68.9f;
};

// Where the power valves rest, as a table position relative to the
// zero-input point: the screen node's share and the bias over the fixed
// reciprocal, in table positions.
inline constexpr float hotRodPowerRestOffset(float inputScale) noexcept {
  return (HotRodRest::kScreen * HotRodRest::kScreenWeight + HotRodRest::kBiasVolts) * inputScale *
         HotRodRest::kPowerReciprocal;
}

}  // namespace VL::DSP::WaveShapingTables
