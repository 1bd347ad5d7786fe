#include "tools/stagecurves/rex51_curves.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/rex51_stage_ranges.h"
#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

namespace {

double zeroAt(const VL::DSP::WaveShapingTables::InputRange& r) { return headZeroAt(r); }

}  // namespace

std::vector<CurveDefinition> rex51CurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  d.push_back(headGainStage("Rex51Stage1", kRex51Stage1Range, 100e3, 0.02, -1.2));
  d.push_back(headGainStage("Rex51Stage2Rhythm", kRex51Stage2RhythmRange, 100e3, 0.03, -1.5));
  d.push_back(headGainStage("Rex51Stage2Lead", kRex51Stage2LeadRange, 100e3, 0.03, -1.5));
  // The two third stages are the same circuit.
  d.push_back(headGainStage("Rex51Stage3Rhythm", kRex51Stage3RhythmRange, 220e3, 0.03, -1.2));
  d.push_back(headGainStage("Rex51Stage3Lead", kRex51Stage3RhythmRange, 220e3, 0.03, -1.2));
  d.push_back(headGainStage("Rex51Stage4", kRex51Stage4Range, 100e3, 0.03, -1.3));
  d.push_back(headGainStage("Rex51Stage5", kRex51Stage5Range, 100e3, 0.03, -1.5));
  d.push_back(headGainStage("Rex51Stage6", kRex51Stage6Range, 100e3, 0.03, -1.0));
  // Stage 8's cathode feeds back without a filter, one sub-sample late: a
  // shallow curve keeps that loop's gain well below 1.
  // It spans too little of the grid to reach cut-off at its low end.
  d.push_back(headGainStage("Rex51Stage8", kRex51Stage8Range, 100e3, 0.012, -1.5));
  d.back().flatStart = false;
  d.push_back(headSplitter("Rex51Splitter1", kRex51Splitter1Range, true, 0.01));
  d.push_back(headSplitter("Rex51Splitter2", kRex51Splitter2Range, false, 0.0));

  // Output pair: exactly 0 at cut-off, still rising at the top.
  d.push_back(headPowerTube("Rex51PowerTube"));
  return d;
}

std::vector<TableCheck> rex51TableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"Rex51Stage1", kRex51Stage1Range, zeroAt(kRex51Stage1Range)},
      {"Rex51Stage2Rhythm", kRex51Stage2RhythmRange, zeroAt(kRex51Stage2RhythmRange)},
      {"Rex51Stage2Lead", kRex51Stage2LeadRange, zeroAt(kRex51Stage2LeadRange)},
      {"Rex51Stage3Rhythm", kRex51Stage3RhythmRange, zeroAt(kRex51Stage3RhythmRange)},
      {"Rex51Stage3Lead", kRex51Stage3LeadRange, zeroAt(kRex51Stage3LeadRange)},
      {"Rex51Stage4", kRex51Stage4Range, zeroAt(kRex51Stage4Range)},
      {"Rex51Stage5", kRex51Stage5Range, zeroAt(kRex51Stage5Range)},
      {"Rex51Stage6", kRex51Stage6Range, zeroAt(kRex51Stage6Range)},
      {"Rex51Stage8", kRex51Stage8Range, zeroAt(kRex51Stage8Range)},
      {"Rex51Splitter1", kRex51Splitter1Range, zeroAt(kRex51Splitter1Range)},
      {"Rex51Splitter2", kRex51Splitter2Range, zeroAt(kRex51Splitter2Range)},
      {"Rex51PowerTube", kRex51PowerTubeRange, zeroAt(kRex51PowerTubeRange)},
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
      zeroAt(kRex51PowerTubeRange) + double(rex51PowerRestOffset(float(kPoints) * kRex51PowerTubeRange.gain));
  const double atRest = interpolate(power, rest);
  if (!(rest > double(kPoints - 1)) || !(atRest > power[kPoints - 1]) || !std::isfinite(atRest))
    findings.push_back("Rex51PowerTube: the resting point of the reset's supply is not on its continued top");
}

}  // namespace StageCurves
