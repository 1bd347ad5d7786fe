#pragma once

// Where the twelve stage curves of the two-channel high-gain head (the
// rack's "Rex 51") sit on their input axes, and the resting supply its
// reset seeds. The stage-curve generator (tools/stagecurves) fits the
// curves to these values and checks them; the process-wide tables
// (stage_tables.h) are built with them; the model seeds its state on reset
// with the same numbers. One definition for all three.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Input stage, both channels' second and third stages, stages 4, 5, 6 and
// 8, the two splitter sides and the power valves (both sides).
inline constexpr InputRange kRex51Stage1Range{true, 0.517f, 45.1855927f, 0.0146052632f, false};
inline constexpr InputRange kRex51Stage2RhythmRange{true, 0.419f, 13.9636841f, 0.0260406584f, false};
inline constexpr InputRange kRex51Stage2LeadRange{true, 0.428f, 12.3737116f, 0.0f, false};
inline constexpr InputRange kRex51Stage3RhythmRange{true, 0.772f, 1.0f, 0.0f, false};
inline constexpr InputRange kRex51Stage3LeadRange{true, 0.668f, 1.28824949f, 0.0f, false};
inline constexpr InputRange kRex51Stage4Range{true, 0.6f, 26.6072502f, 0.0f, false};
inline constexpr InputRange kRex51Stage5Range{true, 0.406f, 30.9029541f, 0.0f, false};
inline constexpr InputRange kRex51Stage6Range{true, 0.301f, 2.0892961f, 0.0f, false};
inline constexpr InputRange kRex51Stage8Range{true, 0.356f, 30.9029541f, 0.0291129015f, false};
inline constexpr InputRange kRex51Splitter1Range{true, 0.419f, 23.9883289f, 0.0f, false};
inline constexpr InputRange kRex51Splitter2Range{true, 0.493f, 23.9883289f, 0.0f, false};
inline constexpr InputRange kRex51PowerTubeRange{false, 1.468f, 2.0653801f, 0.0f, true};

// The head at rest, for the nominal supply (520 V): the ripple phase, the
// rectifier node and the four supply nodes (screens, splitter, the stage-3
// and stage-4 node, the input stages), each scaled by supply / 520.
struct Rex51Rest {
  static constexpr float kSupply = 520.0f;
  static constexpr float kRipplePhase = -0.652381837f;
  static constexpr float kRectifier = 505.68307f;
  static constexpr float kNodes[4] = {504.624451f, 469.055573f, 334.347290f, 318.222687f};
  // The power stage's fixed constants: the input's reciprocal supply and
  // the plate factor (not moved by the supply).
  static constexpr float kPowerReciprocal = 0.00336360582f;
  static constexpr float kScreenWeight = 0.14f;
  static constexpr float kSplitterWeight = 0.95f;
  // Bias at the nominal supply with "Bias" at 0.5, in volts.
  static constexpr float kBiasVolts = kSupply * -0.11307692f - 70.3f;
};

// Where the power valves rest, as a table position relative to the
// zero-input point: the screen node's share and the bias over the fixed
// reciprocal, in table positions.
inline constexpr float rex51PowerRestOffset(float inputScale) noexcept {
  return (Rex51Rest::kNodes[0] * Rex51Rest::kScreenWeight + Rex51Rest::kBiasVolts) * inputScale *
         Rex51Rest::kPowerReciprocal;
}

}  // namespace VL::DSP::WaveShapingTables
