#include "tools/stagecurves/rex51_curves.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/rex51_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The preamp triodes: mu 100, the three-halves law with the fitted
// exponent 1.4.
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr Pentode kPowerPentode{1.5, 1.0};
constexpr double kPreampSupply = 300.0;
// Where the power curve leaves cut-off.
constexpr double kPowerCutOff = 40.0;

}  // namespace

double rangeZero(const VL::DSP::WaveShapingTables::InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

// A common-cathode gain stage on `load`, grid at `grid` volts where the
// table puts a zero input; plate over the supply, cut off at the low end
// (flat there), held by grid current at the top.
CurveDefinition highGainStage(const char* name, const InputRange& range, double load, double step, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [load](double g) { return gainStagePlate(kPreampTriode, g, 0.0, kPreampSupply, load) / kPreampSupply; };
  s.step = step;
  s.zeroAt = rangeZero(range) - grid / step;
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  s.flatStart = true;
  return s;
}

// One side of the phase splitter: a long-tailed pair (100 kOhm plate
// loads, 1 kOhm bias, 22 kOhm tail) balanced where the table puts a zero
// input. Splitter 1 is the side that follows its input; where its grid is
// driven hard the grid current it draws through the coupling network pulls
// its plate back a little (the fold-back at its top).
CurveDefinition highGainSplitter(const char* name, const InputRange& range, bool following, double foldBack) {
  CurveDefinition s;
  s.name = name;
  const double top = 0.6;  // grid volts above balance where the fold-back starts
  s.stage = [following, foldBack, top](double input) {
    const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, 100e3, 1e3, 22e3);
    double v = (following ? p.plateB : p.plateA) / kPreampSupply;
    if (input > top) v -= foldBack * (input - top) * (input - top);
    return v;
  };
  s.step = 0.03;
  s.zeroAt = rangeZero(range);
  s.first = {false, 0.0, 0.0};
  s.last = {false, 1.0, 1.0};
  s.direction = 0;
  s.lowest = -0.5;
  s.highest = 1.5;
  return s;
}

CurveDefinition powerPentodeCurve(const char* name, double cutOff) {
  CurveDefinition s;
  s.name = name;
  s.stage = [](double control) { return kPowerPentode.plateCurrent(control); };
  s.step = 1.0;
  s.zeroAt = cutOff;
  s.first = {false, 0.0, 0.0};
  s.last = {true, 0.0, 1.0};
  s.direction = 1;
  s.flatStart = s.exactEnds = s.risingEnd = true;
  return s;
}

std::vector<CurveDefinition> rex51CurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  d.push_back(highGainStage("Rex51Stage1", kRex51Stage1Range, 100e3, 0.02, -1.2));
  d.push_back(highGainStage("Rex51Stage2Rhythm", kRex51Stage2RhythmRange, 100e3, 0.03, -1.5));
  d.push_back(highGainStage("Rex51Stage2Lead", kRex51Stage2LeadRange, 100e3, 0.03, -1.5));
  // The two third stages are the same circuit.
  d.push_back(highGainStage("Rex51Stage3Rhythm", kRex51Stage3RhythmRange, 220e3, 0.03, -1.2));
  d.push_back(highGainStage("Rex51Stage3Lead", kRex51Stage3RhythmRange, 220e3, 0.03, -1.2));
  d.push_back(highGainStage("Rex51Stage4", kRex51Stage4Range, 100e3, 0.03, -1.3));
  d.push_back(highGainStage("Rex51Stage5", kRex51Stage5Range, 100e3, 0.03, -1.5));
  d.push_back(highGainStage("Rex51Stage6", kRex51Stage6Range, 100e3, 0.03, -1.0));
  // Stage 8's cathode feeds back without a filter, one sub-sample late: a
  // shallow curve keeps that loop's gain well below 1.
  // It spans too little of the grid to reach cut-off at its low end.
  d.push_back(highGainStage("Rex51Stage8", kRex51Stage8Range, 100e3, 0.012, -1.5));
  d.back().flatStart = false;
  d.push_back(highGainSplitter("Rex51Splitter1", kRex51Splitter1Range, true, 0.01));
  d.push_back(highGainSplitter("Rex51Splitter2", kRex51Splitter2Range, false, 0.0));
  d.back().direction = -1;

  // Output pair, grid to plate current of one pentode: exactly 0 at cut-off
  // (table position 40 and below), rising to 1 at the top and still rising
  // there.
  d.push_back(powerPentodeCurve("Rex51PowerTube", kPowerCutOff));
  return d;
}

std::vector<TableCheck> rex51TableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"Rex51Stage1", kRex51Stage1Range, rangeZero(kRex51Stage1Range)},
      {"Rex51Stage2Rhythm", kRex51Stage2RhythmRange, rangeZero(kRex51Stage2RhythmRange)},
      {"Rex51Stage2Lead", kRex51Stage2LeadRange, rangeZero(kRex51Stage2LeadRange)},
      {"Rex51Stage3Rhythm", kRex51Stage3RhythmRange, rangeZero(kRex51Stage3RhythmRange)},
      {"Rex51Stage3Lead", kRex51Stage3LeadRange, rangeZero(kRex51Stage3LeadRange)},
      {"Rex51Stage4", kRex51Stage4Range, rangeZero(kRex51Stage4Range)},
      {"Rex51Stage5", kRex51Stage5Range, rangeZero(kRex51Stage5Range)},
      {"Rex51Stage6", kRex51Stage6Range, rangeZero(kRex51Stage6Range)},
      {"Rex51Stage8", kRex51Stage8Range, rangeZero(kRex51Stage8Range)},
      {"Rex51Splitter1", kRex51Splitter1Range, rangeZero(kRex51Splitter1Range)},
      {"Rex51Splitter2", kRex51Splitter2Range, rangeZero(kRex51Splitter2Range)},
      {"Rex51PowerTube", kRex51PowerTubeRange, rangeZero(kRex51PowerTubeRange)},
  };
}

void checkRex51Curves(const std::vector<CurveDefinition>& definitions, const std::vector<FittedCurve>& curves,
                      size_t first, std::vector<std::string>& findings) {
  using namespace VL::DSP::WaveShapingTables;
  if (curves.size() < first + 12 || definitions.size() < first + 12) {
    findings.push_back("Rex51: missing curves");
    return;
  }
  const Curve& rhythm3 = curves[first + 3].points;
  const Curve& lead3 = curves[first + 4].points;
  if (rhythm3 != lead3) findings.push_back("Rex51Stage3Lead: not the same data as Rex51Stage3Rhythm");
  const Curve& split1 = curves[first + 9].points;
  double peak = split1[0];
  for (double v : split1) peak = std::max(peak, v);
  if (!(split1[kPoints - 1] < peak)) findings.push_back("Rex51Splitter1: does not fold back at its top");
  const Curve& power = curves[first + 11].points;
  if (power[0] != 0.0) findings.push_back("Rex51PowerTube: does not start at exactly 0");
  // The resting point of the reset's supply seeds, on the continued last
  // segment: a current above the top, positive and finite.
  const double rest =
      rangeZero(kRex51PowerTubeRange) + double(rex51PowerRestOffset(float(kPoints) * kRex51PowerTubeRange.gain));
  const double atRest = interpolate(power, rest);
  if (!(rest > double(kPoints - 1)) || !(atRest > power[kPoints - 1]) || !std::isfinite(atRest))
    findings.push_back("Rex51PowerTube: the resting point of the reset's supply is not on its continued top");
}

}  // namespace StageCurves
