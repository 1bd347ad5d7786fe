#include "tools/stagecurves/jump_curves.h"

#include <cmath>

#include "dsp/models/shared/jump_stage_ranges.h"
#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

namespace {

// Where the power curve leaves cut-off: the resting point sits well above
// it (class AB).
constexpr double kPowerCutOff = 60.0;

}  // namespace

std::vector<CurveDefinition> jumpCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  // The boost stage: a zero input 1.2 V below the grid's 0 V, far enough
  // up the table that a hard drive reaches grid current.
  d.push_back(headGainStage("JCM800BoostStage", kJCM800BoostStageRange, 100e3, 0.02, -1.2));
  // Stage 1 rests low on its curve (a cold stage, cut off early).
  d.push_back(headGainStage("JCM800Stage1", kJCM800Stage1Range, 100e3, 0.03, -1.5));
  // Stage 2 rests near the top: it clips on grid current first.
  d.push_back(headGainStage("JCM800Stage2", kJCM800Stage2Range, 100e3, 0.02, -0.8));
  // The splitter: the side that follows its input folds back at its top.
  d.push_back(headSplitter("JCM800SplitterP", kJCM800SplitterPRange, true, 0.01));
  d.push_back(headSplitter("JCM800SplitterN", kJCM800SplitterNRange, false, 0.0));
  d.push_back(headPowerTube("JCM800PowerTube", kPowerCutOff));
  return d;
}

std::vector<TableCheck> jumpTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"JCM800BoostStage", kJCM800BoostStageRange, headZeroAt(kJCM800BoostStageRange)},
      {"JCM800Stage1", kJCM800Stage1Range, headZeroAt(kJCM800Stage1Range)},
      {"JCM800Stage2", kJCM800Stage2Range, headZeroAt(kJCM800Stage2Range)},
      {"JCM800SplitterP", kJCM800SplitterPRange, headZeroAt(kJCM800SplitterPRange)},
      {"JCM800SplitterN", kJCM800SplitterNRange, headZeroAt(kJCM800SplitterNRange)},
      {"JCM800PowerTube", kJCM800PowerTubeRange, headZeroAt(kJCM800PowerTubeRange)},
  };
}

void checkJumpCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings) {
  using namespace VL::DSP::WaveShapingTables;
  if (curves.size() < first + 6) {
    findings.push_back("Jump: missing curves");
    return;
  }
  const Curve& power = curves[first + 5].points;
  const float tableScale = float(kPoints) * kJCM800PowerTubeRange.gain;
  const double rest =
      headZeroAt(kJCM800PowerTubeRange) + double(jumpPowerRestOffset(tableScale, JumpRest::kSupply, 1.0f));
  if (!(rest > kPowerCutOff) || !(rest < double(kPoints - 1)) || !(interpolate(power, rest) > 0.0))
    findings.push_back("JCM800PowerTube: the resting point is not inside the table above cut-off");
  for (const float supply : {5.0f, 826.0f}) {
    const double at = headZeroAt(kJCM800PowerTubeRange) + double(jumpPowerRestOffset(tableScale, supply, 1.0f));
    if (!std::isfinite(interpolate(power, at)))
      findings.push_back("JCM800PowerTube: a supply end gives no finite rest");
  }
}

}  // namespace StageCurves
