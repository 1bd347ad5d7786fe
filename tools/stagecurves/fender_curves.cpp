#include "tools/stagecurves/fender_curves.h"

#include "dsp/models/shared/fender_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The preamp triodes (as the other heads') and the output pentodes.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr Pentode kPowerPentode{1.5, 1.0};
constexpr double kPreampSupply = 300.0;

double zeroOf(const InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

}  // namespace

std::vector<CurveDefinition> fenderCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> definitions;

  // Preamp triode, grid to plate on a 100 kOhm load, the grid at 0 V at
  // the table's top: the first triode's zero input lands at -1.8 V, the
  // second's at -1.2 V; their cathode bypasses are the model's feedback
  // paths. Cut off (1) at the low end, held by grid current at the top.
  {
    CurveDefinition s;
    s.name = "TwinA1atoA1b";
    s.stage = [](double g) { return gainStagePlate(kPreampTriode, g, 0.0, kPreampSupply, 100e3) / kPreampSupply; };
    s.step = 0.015;
    s.zeroAt = 255.0;
    s.first = {false, 1.0, 1.0};
    s.last = {false, 0.0, 0.0};
    s.direction = -1;
    s.flatStart = true;
    definitions.push_back(std::move(s));
  }

  // The inverter's following half: the plate of the undriven tube of a
  // self-biased long-tailed pair (100 kOhm loads, 1 kOhm bias, 22 kOhm
  // tail) balanced where the model puts a zero input; it rises with the
  // input, against the inverting half, so the push-pull difference follows
  // the drive and the feedback through the output stage is negative.
  {
    CurveDefinition s;
    s.name = "TwinG7atoA7b";
    s.stage = [](double input) {
      const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, 100e3, 1e3, 22e3);
      return p.plateB / kPreampSupply;
    };
    s.step = 0.05;
    s.zeroAt = zeroOf(kFenderInverterBRange);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = 1;
    definitions.push_back(std::move(s));
  }

  // Output pentode, control voltage to plate current: exactly 0 at cut-off
  // (table position 70 and below), rising by the three-halves law to 1 at
  // the top and still rising there. The combo's default bias rests a
  // little above cut-off (class AB).
  {
    CurveDefinition s;
    s.name = "FenderPowerTube";
    s.stage = [](double control) { return kPowerPentode.plateCurrent(control); };
    s.step = 1.0;
    s.zeroAt = 70.0;
    s.first = {false, 0.0, 0.0};
    s.last = {true, 0.0, 1.0};
    s.direction = 1;
    s.flatStart = s.exactEnds = s.risingEnd = true;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

std::vector<TableCheck> fenderTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"TwinA1atoA1b", kFenderStage1aRange, -1.0},
      {"TwinA1atoA1b", kFenderStage1bRange, -1.0},
      {"TwinG7atoA7a", kFenderInverterARange, zeroOf(kFenderInverterARange)},
      {"TwinG7atoA7b", kFenderInverterBRange, zeroOf(kFenderInverterBRange)},
      {"FenderPowerTube", kFenderPowerRange, zeroOf(kFenderPowerRange)},
  };
}

}  // namespace StageCurves
