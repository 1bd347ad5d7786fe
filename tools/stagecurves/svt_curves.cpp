#include "tools/stagecurves/svt_curves.h"

#include "dsp/models/shared/svt_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The bass head's preamp triodes: the other heads' triode law (mu 100,
// exponent 1.4) on the bass head's 310 V preamp supply.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr double kPreampSupply = 310.0;

// A common-cathode stage on `load` with its grid at `grid` volts where a
// zero input lands (table position 256 x zeroPosition); its plate over the
// supply: 1 at cut-off (the first point), falling to the grid-current
// limit at the top. Each stage's cathode feedback is the model's, so the
// curve itself carries no cathode resistor.
CurveDefinition gainStage(const char* name, const InputRange& range, double load, double step, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [load, grid](double input) {
    return gainStagePlate(kPreampTriode, input + grid, 0.0, kPreampSupply, load) / kPreampSupply;
  };
  s.step = step;
  s.zeroAt = double(kPoints) * double(range.zeroPosition);
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  s.lowest = -1.0;
  s.highest = 2.0;
  return s;
}

}  // namespace

std::vector<CurveDefinition> svtCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> definitions;
  // Second triode (100 kOhm plate load, grid at -1.5 V where a zero input
  // lands): cut off flat at the low end, held flat by grid current at the
  // top.
  {
    CurveDefinition s = gainStage("SVTV16toV11", kSVTV16toV11Range, 100e3, 0.03, -1.5);
    s.flatStart = s.flatEnd = true;
    definitions.push_back(std::move(s));
  }
  // Drive triode (220 kOhm plate load, grid at -0.4 V where a zero input
  // lands): more gain, and its grid reaches the cathode inside the table,
  // so the top end is held flat by grid current: however hard Drive
  // pushes, the plate stays within its supply.
  {
    CurveDefinition s = gainStage("SVTR35toV33", kSVTR35toV33Range, 220e3, 0.025, -0.4);
    s.flatStart = s.flatEnd = true;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

std::vector<TableCheck> svtTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  // With cathode feedback the zero input rests where the search puts it,
  // so only the search is checked (settled within four segments).
  return {
      {"SVTIntoV16", kSVTInputRange, -1.0},
      {"SVTV16toV11", kSVTV16toV11Range, -1.0},
      {"SVTR35toV33", kSVTR35toV33Range, -1.0},
  };
}

}  // namespace StageCurves
