#include "tools/stagecurves/tweed_lux_curves.h"

#include "dsp/models/shared/tweed_lux_stage_ranges.h"
#include "tools/stagecurves/preamp_curves.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The preamp triodes (as the other heads') and the output beam tetrodes.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr Pentode kPowerTube{1.5, 1.0};
constexpr double kPreampSupply = 300.0;
// The following side's swing over the driven side's at balance, inverted.
constexpr double kFollowingSideShare = 1.93;

double zeroOf(const InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

// A common-cathode gain stage on 100 kOhm whose grid sits at `grid` volts
// at table position `at`.
CurveDefinition gainStage(const char* name, double step, double at, double grid) {
  return triodeGainCurve(name, kPreampTriode, kPreampSupply, 100e3, step, at, grid);
}

// One side of the self-biased long-tailed inverter (100 kOhm plate loads,
// 1.5 kOhm bias, 56 kOhm tail), balanced at table position `at`.
CurveDefinition inverterSide(const char* name, bool followingSide, double step, double at) {
  return pairSideCurve(name, kPreampTriode, kPreampSupply, 100e3, 1.5e3, 56e3, followingSide, step, at);
}

}  // namespace

std::vector<CurveDefinition> tweedLuxCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> definitions;

  // Input triode: a zero input at -1.5 V on the grid, where the table puts
  // it; its cathode bypass is the model's feedback path.
  definitions.push_back(gainStage("TweedLuxStage1", 0.02, zeroOf(kTweedLuxStage1Range), -1.5));
  // Second triode: -1.2 V at the middle of the table; its strong cathode
  // feedback places the resting point.
  definitions.push_back(gainStage("TweedLuxStage2", 0.02, 128.0, -1.2));

  // The inverter. Its following side is balanced at the table's end (where
  // a zero input lands) and still rising there, so the straight
  // continuation beyond it carries the signal. Its inputs per volt are
  // fewer than the inverting side's by 1.9498446 / 3.08318806, and with the
  // pair's finite tail it swings about half as much per volt of grid as the
  // driven side: its step is longer by both, so both sides swing alike at
  // rest.
  definitions.push_back(
      inverterSide("TweedLuxSplitterP", true, kFollowingSideShare * 0.02 * 3.08318806 / 1.9498446, 255.0));
  definitions.push_back(inverterSide("TweedLuxSplitterN", false, 0.02, zeroOf(kTweedLuxSplitterNRange)));

  // Power tubes, control voltage to plate current: exactly 0 at cut-off
  // (where a zero control lands), 1 at the top and still rising there.
  {
    CurveDefinition s;
    s.name = "TweedLuxPowerTube";
    s.stage = [](double control) { return kPowerTube.plateCurrent(control); };
    s.step = 1.0 / (double(kPoints) * double(kTweedLuxPowerTubeRange.gain));
    s.zeroAt = zeroOf(kTweedLuxPowerTubeRange);
    s.first = {false, 0.0, 0.0};
    s.last = {true, 0.0, 1.0};
    s.direction = 1;
    s.flatStart = s.exactEnds = s.risingEnd = true;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

std::vector<TableCheck> tweedLuxTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"TweedLuxStage1", kTweedLuxStage1Range, -1.0},
      {"TweedLuxStage2", kTweedLuxStage2Range, -1.0},
      {"TweedLuxSplitterP", kTweedLuxSplitterPRange, zeroOf(kTweedLuxSplitterPRange)},
      {"TweedLuxSplitterN", kTweedLuxSplitterNRange, zeroOf(kTweedLuxSplitterNRange)},
      {"TweedLuxPowerTube", kTweedLuxPowerTubeRange, zeroOf(kTweedLuxPowerTubeRange)},
  };
}

}  // namespace StageCurves
