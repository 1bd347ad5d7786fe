#include "tools/stagecurves/ac30_curves.h"

#include <array>

#include "dsp/base/wave_shaping_table.h"
#include "dsp/models/shared/ac30_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::AC30PowerRest;
using VL::DSP::WaveShapingTables::InputRange;

// A high-mu preamp triode: mu 100, the three-halves law with the fitted
// exponent 1.4, 3.4 mA at 250 V and 0 V grid.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};

// The output pentodes: the three-halves law of the control voltage.
constexpr Pentode kPowerPentode{1.5, 1.0};

constexpr double kPreampSupply = 300.0;

// A table whose curve is not needed: only the input mapping of a range.
class MappingOnly : public VL::DSP::WaveShapingTables::TableBase {
 public:
  MappingOnly() : TableBase(kPoints) {}
  const double* curve() const override { return zeros_.data(); }

 private:
  std::array<double, kPoints> zeros_{};
};

}  // namespace

PowerRest ac30PowerRest() {
  const InputRange& r = VL::DSP::WaveShapingTables::kAC30G89toI89Range;
  MappingOnly table;
  table.setInputRange(r.findOperatingPoint, r.zeroPosition, r.gain, r.feedback, r.useFeedback);

  // The seeds at the default supply, in single precision as the reset
  // writes them.
  const float v0 = AC30PowerRest::kSupply;
  const float cathodeCurrent = AC30PowerRest::kCathodeCurrent * v0;
  const float reservoir = AC30PowerRest::kReservoir * v0;
  const float chokeNode = AC30PowerRest::kChokeNode * v0;
  // At rest the coupled grid drive is 0 and only the cathode bias remains.
  const float grid = 0.0f - cathodeCurrent * AC30PowerRest::kBias;
  const float position = VL::DSP::WaveShapingTables::ac30PowerTablePosition(grid, chokeNode, reservoir,
                                                                            table.inputGain(), table.fractionOffset());
  // Push and pull each draw curve x reservoir; their sum, low-passed, is
  // the averaged cathode current, which is at rest when it equals its seed.
  PowerRest rest;
  rest.position = double(table.indexOffset()) + double(position);
  rest.value = double(cathodeCurrent) / (2.0 * double(reservoir));
  return rest;
}

std::vector<CurveDefinition> ac30CurveDefinitions(const PowerRest& rest) {
  std::vector<CurveDefinition> definitions;

  // Input triode, grid to plate (node A1a) on a 220 kOhm load line; the
  // cathode's self-bias is the model's feedback path, not part of the
  // curve. Cut off at the low end (plate at the supply) and held by grid
  // current at the high end, so both end pairs are equal.
  {
    CurveDefinition s;
    s.name = "AC30IntoA1a";
    s.stage = [](double grid) { return gainStagePlate(kPreampTriode, grid, 0.0, kPreampSupply, 220e3); };
    s.step = 0.015;
    s.anchored = true;
    s.anchorPosition = 134.45;
    s.anchorValue = 0.608902;
    s.offsetLow = -8.0;
    s.offsetHigh = 0.0;
    s.first = {false, kPreampSupply, 0.849077};
    s.last = {false, gainStagePlate(kPreampTriode, 0.0, 0.0, kPreampSupply, 220e3), 0.260216};
    s.direction = -1;
    s.flatStart = s.flatEnd = s.exactEnds = true;
    definitions.push_back(std::move(s));
  }

  // Bright channel: a gain stage on a 100 kOhm load directly coupled to a
  // cathode follower with a 470 kOhm cathode load; the output is the
  // follower's cathode (node K2a) over the supply. The follower's grid
  // current clamps the top, the gain stage's grid current the bottom.
  {
    CurveDefinition s;
    s.name = "AC30A1atoK2a";
    s.stage = [](double grid) {
      const double plate = gainStagePlate(kPreampTriode, grid, 0.0, kPreampSupply, 100e3);
      return followerCathode(kPreampTriode, plate, kPreampSupply, 470e3) / kPreampSupply;
    };
    s.step = 0.011;
    s.anchored = true;
    s.anchorPosition = 106.34;
    s.anchorValue = 0.604886;
    s.offsetLow = -8.0;
    s.offsetHigh = 2.0;
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = -1;
    definitions.push_back(std::move(s));
  }

  // Phase splitter: a self-biased long-tailed pair (100 kOhm plate loads,
  // 1 kOhm bias and 22 kOhm tail) driven on grid A. Plate B follows the
  // input, plate A inverts it; both over the supply. The pair is balanced
  // where the table puts a zero input.
  const auto splitterSide = [](bool followingSide) {
    return [followingSide](double input) {
      const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, 100e3, 1e3, 22e3);
      return (followingSide ? p.plateB : p.plateA) / kPreampSupply;
    };
  };
  {
    CurveDefinition s;
    s.name = "AC30MixtoA5B";
    s.stage = splitterSide(true);
    s.step = 0.02;
    s.zeroAt = 256.0 * double(VL::DSP::WaveShapingTables::kAC30MixtoA5BRange.zeroPosition);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = 1;
    definitions.push_back(std::move(s));
  }
  {
    CurveDefinition s;
    s.name = "AC30MixtoA5A";
    s.stage = splitterSide(false);
    s.step = 0.02;
    s.zeroAt = 256.0 * double(VL::DSP::WaveShapingTables::kAC30MixtoA5ARange.zeroPosition);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = -1;
    definitions.push_back(std::move(s));
  }

  // Output pair, grid to plate current (I89) of one pentode, scaled so that
  // the top of the table draws 0.8; cut off (exactly 0) below its control
  // voltage's zero, which the input offset places so that the curve passes
  // through the resting point of the power stage.
  {
    CurveDefinition s;
    s.name = "AC30G89toI89";
    s.stage = [](double control) { return kPowerPentode.plateCurrent(control); };
    s.step = 1.0;
    s.anchored = true;
    s.anchorPosition = rest.position;
    s.anchorValue = rest.value;
    s.offsetLow = -rest.position;
    s.offsetHigh = 0.0;
    s.first = {false, 0.0, 0.0};
    s.last = {true, 0.0, 0.8};
    s.direction = 1;
    s.flatStart = s.exactEnds = true;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

}  // namespace StageCurves
