#include "tools/stagecurves/hi_watt_curves.h"

#include "dsp/models/shared/hi_watt_stage_ranges.h"
#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

namespace {

// Where the power curve leaves cut-off: the valves rest above it at the
// default supply and bias (class AB).
constexpr double kPowerCutOff = 40.0;

}  // namespace

std::vector<CurveDefinition> hiWattCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  // The two first stages rest high on their curves (the Brilliant one a
  // little hotter behind its bright cap), stage 2 near grid current, stage
  // 3 low and cold; each falls (an inverting stage).
  d.push_back(headGainStage("HiWattStage1Norm", kHiWattStage1NormRange, 100e3, 0.02, -1.2));
  d.push_back(headGainStage("HiWattStage1Bril", kHiWattStage1BrilRange, 100e3, 0.02, -1.2));
  d.push_back(headGainStage("HiWattStage2", kHiWattStage2Range, 100e3, 0.02, -0.8));
  d.push_back(headGainStage("HiWattStage3", kHiWattStage3Range, 100e3, 0.03, -1.5));
  // The splitter: the side that follows its input folds back at its top.
  d.push_back(headSplitter("HiWattSplitterP", kHiWattSplitterPRange, true, 0.01));
  d.push_back(headSplitter("HiWattSplitterN", kHiWattSplitterNRange, false, 0.0));
  d.push_back(headPowerTube("HiWattPowerTube", kPowerCutOff));
  return d;
}

std::vector<TableCheck> hiWattTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  // The gain stages' cathode feedback moves their resting point off the
  // named position: their zero input is not checked, their search is.
  return {
      {"HiWattStage1Norm", kHiWattStage1NormRange, -1.0},
      {"HiWattStage1Bril", kHiWattStage1BrilRange, -1.0},
      {"HiWattStage2", kHiWattStage2Range, -1.0},
      {"HiWattStage3", kHiWattStage3Range, -1.0},
      {"HiWattSplitterP", kHiWattSplitterPRange, headZeroAt(kHiWattSplitterPRange)},
      {"HiWattSplitterN", kHiWattSplitterNRange, headZeroAt(kHiWattSplitterNRange)},
      {"HiWattPowerTube", kHiWattPowerTubeRange, headZeroAt(kHiWattPowerTubeRange)},
  };
}

}  // namespace StageCurves
