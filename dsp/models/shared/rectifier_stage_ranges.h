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

// The signature head ("Cindral"): stages 1 to 4 (stage 1's cathode path is
// left out of its operating point), the splitter's two sides and the power
// valves (the raw curve). Group A holds stage 1, stage 3 and both splitter
// sides, group B stage 2, stage 4 and the power pair.
inline constexpr InputRange kSignatureStage1Range{true, 0.669f, 55.5904274f, 0.01f, false};
inline constexpr InputRange kSignatureStage2Range{true, 0.872f, 51.8800049f, 0.0f, true};
inline constexpr InputRange kSignatureStage3Range{true, 0.25f, 7.37055159f, 0.0f, true};
inline constexpr InputRange kSignatureStage4Range{true, 0.757f, 86.0993729f, 0.0f, true};
inline constexpr InputRange kSignatureSplitterPRange{true, 0.521f, 23.7137375f, 0.0f, true};
inline constexpr InputRange kSignatureSplitterNRange{true, 0.439f, 19.2752495f, 0.0f, true};
inline constexpr InputRange kSignaturePowerTubeRange{false, 1.24f, 7.58577585f, 0.0f, true};

// The signature head at rest, for the nominal supply (509 V): the screen
// node S0, the power grids' share of it, the bias with "Bias" at 0.5 (in
// volts) and the power stage's fixed reciprocal supply.
struct SignatureRest {
  static constexpr float kSupply = 509.0f;
  static constexpr float kScreen = 462.08344f;
  static constexpr float kScreenWeight = 0.12f;
  static constexpr float kBiasVolts = kSupply * -0.08447937f - 58.4f;
  static constexpr float kPowerReciprocal = 0.0020661156f;
};

// Where the signature head's power valves rest, relative to the zero-input
// point.
inline constexpr float signaturePowerRestOffset(float inputScale) noexcept {
  return (SignatureRest::kScreen * SignatureRest::kScreenWeight + SignatureRest::kBiasVolts) * inputScale *
         SignatureRest::kPowerReciprocal;
}

}  // namespace VL::DSP::WaveShapingTables
