#pragma once

// Where the five stage curves of the AC30 combo model sit on their input
// axes, and the resting state of its power stage. The stage-curve
// generator (tools/stagecurves) fits the curves to these values and checks
// them; the process-wide AC30 tables (stage_tables.h) are built with them;
// the amplifier model seeds its supply on reset with the same numbers. One
// definition for all three, so they cannot drift apart.
//
// Header only, constants only: the generator includes it without linking
// the model library.

namespace VL::DSP::WaveShapingTables {

// The arguments of TableBase::setInputRange for one stage.
struct InputRange {
  bool findOperatingPoint;
  float zeroPosition;  // where a zero input lands, as a fraction of the table
  float gain;          // the table spans 1 / gain input units
  float feedback;      // fraction of the output fed back into the input
  bool useFeedback;    // whether the operating point includes the feedback
};

// Preamp lanes 0..3 and the power stage.
inline constexpr InputRange kAC30IntoA1aRange{true, 0.81f, 64.6f, 0.011272727f, true};
inline constexpr InputRange kAC30A1atoK2aRange{true, 0.54f, 34.28f, 0.0092f, true};
inline constexpr InputRange kAC30MixtoA5BRange{true, 0.49f, 54.3f, 0.0f, true};
inline constexpr InputRange kAC30MixtoA5ARange{true, 0.5f, 53.1f, 0.0f, true};
inline constexpr InputRange kAC30G89toI89Range{false, 0.461f, 26.6f, 0.0f, true};

// The power stage at rest, for the default supply voltage V0. The model's
// reset seeds the averaged cathode current, the reservoir and the choke
// node with these fractions of V0; the power curve passes through the
// point at which those seeds are an equilibrium (ac30PowerRestPosition).
struct AC30PowerRest {
  static constexpr float kSupply = 525.0f;           // V0
  static constexpr float kCathodeCurrent = 0.3554f;  // x V0, push + pull averaged
  static constexpr float kReservoir = 0.6461f;       // x V0, feeds the plates
  static constexpr float kChokeNode = 0.6319f;       // x V0, feeds the screens
  static constexpr float kBias = 0.055f;             // cathode-bias factor (0.11 x "Bias" 0.5)
  static constexpr float kScreenFactor = 0.056f;     // screen voltage's share of the grid drive
  static constexpr float kGridOffset = -7.3f;        // fixed grid bias, in grid-drive units
};

// The power table's input position relative to its zero-input index for a
// grid drive (after coupling, cathode bias and tremolo), the choke node
// voltage and the reservoir voltage: ((grid + 0.056 F) x scale + scale x
// -7.3) x (1 / N) + fraction, in single precision as the block loop forms
// it. `inputScale` and `fraction` are the table's input gain and zero-input
// fraction.
inline float ac30PowerTablePosition(float grid, float chokeNode, float reservoir, float inputScale,
                                    float fraction) noexcept {
  const float biasOffset = inputScale * AC30PowerRest::kGridOffset;
  const float drive = grid + AC30PowerRest::kScreenFactor * chokeNode;
  return (drive * inputScale + biasOffset) * (1.0f / reservoir) + fraction;
}

}  // namespace VL::DSP::WaveShapingTables
