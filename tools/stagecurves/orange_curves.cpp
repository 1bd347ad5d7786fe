#include "tools/stagecurves/orange_curves.h"

#include "dsp/models/shared/orange_stage_ranges.h"
#include "tools/stagecurves/preamp_curves.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The preamp triodes (as the other heads') on a 300 V supply.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr double kPreampSupply = 300.0;

double zeroOf(const InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

}  // namespace

std::vector<CurveDefinition> orangeCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  // The three gain triodes, each grid at its bias near where the table
  // rests once the cathode feedback has found the operating point. The
  // second, on 220 kOhm and biased hot, rests low on its plate (0.397), so
  // its grid-current limit stays below the clipper's knee at rest.
  d.push_back(triodeGainCurve("OrangeStage1", kPreampTriode, kPreampSupply, 100e3, 0.02, kOrangeStage1Rest, -1.5));
  d.push_back(triodeGainCurve("OrangeStage2", kPreampTriode, kPreampSupply, 220e3, 0.025, kOrangeStage2Rest, -0.3));
  d.push_back(triodeGainCurve("OrangeStage3", kPreampTriode, kPreampSupply, 100e3, 0.035, kOrangeStage3Rest, -1.8));
  // The splitter (100 kOhm plate loads, 1 kOhm bias, 47 kOhm tail): its P
  // output follows the input, its N output inverts; each balanced where
  // its table puts a zero input.
  d.push_back(pairSideCurve("OrangeSplitterP", kPreampTriode, kPreampSupply, 100e3, 1e3, 47e3, true, 0.03,
                            zeroOf(kOrangeSplitterPRange)));
  d.push_back(pairSideCurve("OrangeSplitterN", kPreampTriode, kPreampSupply, 100e3, 1e3, 47e3, false, 0.03,
                            zeroOf(kOrangeSplitterNRange)));
  return d;
}

std::vector<TableCheck> orangeTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"OrangeStage1", kOrangeStage1Range, -1.0},
      {"OrangeStage2", kOrangeStage2Range, -1.0},
      {"OrangeStage3", kOrangeStage3Range, -1.0},
      {"OrangeSplitterP", kOrangeSplitterPRange, zeroOf(kOrangeSplitterPRange)},
      {"OrangeSplitterN", kOrangeSplitterNRange, zeroOf(kOrangeSplitterNRange)},
  };
}

TableCheck orangePowerTableCheck() {
  using namespace VL::DSP::WaveShapingTables;
  return {"TweedLuxPowerTube", kOrangePowerTubeRange, zeroOf(kOrangePowerTubeRange)};
}

}  // namespace StageCurves
