#include "tools/stagecurves/hot_rod_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/models/shared/hot_rod_stage_ranges.h"
#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

namespace {

// Stage 5's fold-back: grid volts above its zero-input grid where grid
// current starts to pull its plate back up.
constexpr double kStage5FoldStart = 1.2;

double zeroAt(const VL::DSP::WaveShapingTables::InputRange& r) { return headZeroAt(r); }

}  // namespace

std::vector<CurveDefinition> hotRodCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  d.push_back(headGainStage("HotRodStage1", kHotRodStage1Range, 100e3, 0.02, -1.2));
  d.push_back(headGainStage("HotRodStage2", kHotRodStage2Range, 100e3, 0.03, -1.4));
  d.push_back(headGainStage("HotRodStage3", kHotRodStage3Range, 220e3, 0.03, -1.5));
  // Stage 4 is driven from a divider and rests beyond its table's top (its
  // zero input lands at position 586): the table spans the grid from
  // cut-off (-3.5 V) to -0.3 V, so its last segment still falls and carries
  // the stage's small-signal gain.
  {
    CurveDefinition s = headGainStage("HotRodStage4", kHotRodStage4Range, 100e3, 3.2 / 255.0, 0.0);
    s.zeroAt = 255.0 + 0.3 / s.step;
    d.push_back(std::move(s));
  }
  // Stage 5's cathode feeds back one sub-sample late without a filter: a
  // shallow curve keeps that loop's gain low. Driven hard, grid current
  // pulls its plate back up a little (the fold-back at its top).
  {
    CurveDefinition s = headGainStage("HotRodStage5", kHotRodStage5Range, 100e3, 0.012, -1.5);
    s.stage = [](double g) {
      double v = gainStagePlate(kHeadPreampTriode, g, 0.0, kHeadPreampSupply, 100e3) / kHeadPreampSupply;
      const double over = g + 1.5 - kStage5FoldStart;
      if (over > 0.0) v += 0.02 * over * over;
      return v;
    };
    s.direction = 0;
    s.flatStart = false;
    s.lowest = 0.0;
    s.highest = 1.0;
    d.push_back(std::move(s));
  }
  d.push_back(headGainStage("HotRodStage7", kHotRodStage7Range, 100e3, 0.025, -1.3));
  d.push_back(headSplitter("HotRodSplitter1", kHotRodSplitter1Range, true, 0.0));
  d.push_back(headSplitter("HotRodSplitter2", kHotRodSplitter2Range, false, 0.0));

  // Output pair: exactly 0 at cut-off, still rising at the top.
  d.push_back(headPowerTube("HotRodPowerTube"));
  return d;
}

std::vector<TableCheck> hotRodTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"HotRodStage1", kHotRodStage1Range, zeroAt(kHotRodStage1Range)},
      {"HotRodStage2", kHotRodStage2Range, zeroAt(kHotRodStage2Range)},
      {"HotRodStage3", kHotRodStage3Range, zeroAt(kHotRodStage3Range)},
      {"HotRodStage4", kHotRodStage4Range, zeroAt(kHotRodStage4Range)},
      {"HotRodStage5", kHotRodStage5Range, zeroAt(kHotRodStage5Range)},
      {"HotRodStage7", kHotRodStage7Range, zeroAt(kHotRodStage7Range)},
      {"HotRodSplitter1", kHotRodSplitter1Range, zeroAt(kHotRodSplitter1Range)},
      {"HotRodSplitter2", kHotRodSplitter2Range, zeroAt(kHotRodSplitter2Range)},
      {"HotRodPowerTube", kHotRodPowerTubeRange, zeroAt(kHotRodPowerTubeRange)},
  };
}

void checkHotRodCurves(const std::vector<CurveDefinition>& definitions, const std::vector<FittedCurve>& curves,
                       size_t first, std::vector<std::string>& findings) {
  using namespace VL::DSP::WaveShapingTables;
  if (curves.size() < first + 9 || definitions.size() < first + 9) {
    findings.push_back("HotRod: missing curves");
    return;
  }
  const Curve& stage4 = curves[first + 3].points;
  if (!(stage4[kPoints - 1] < stage4[kPoints - 2]))
    findings.push_back("HotRodStage4: does not fall on its last segment, where it rests");

  const Curve& stage5 = curves[first + 4].points;
  const double lowest = *std::min_element(stage5.begin(), stage5.end());
  if (!(stage5[kPoints - 1] > lowest)) findings.push_back("HotRodStage5: does not fold back at its top");
  // The loop through the cathode: a table position moves the output by the
  // segment's slope, which moves the next position by the feedback
  // coefficient (n x gain x feedback) times that.
  const double feedback = double(kPoints) * double(kHotRodStage5Range.gain) * double(kHotRodStage5Range.feedback);
  double steepest = 0.0;
  for (int i = 1; i < kPoints; ++i) steepest = std::max(steepest, std::fabs(stage5[size_t(i)] - stage5[size_t(i) - 1]));
  if (!(steepest * feedback < 0.8)) {
    char text[128];
    std::snprintf(text, sizeof text, "HotRodStage5: its cathode loop reaches a gain of %.3f", steepest * feedback);
    findings.push_back(text);
  }

  const Curve& power = curves[first + 8].points;
  if (power[0] != 0.0) findings.push_back("HotRodPowerTube: does not start at exactly 0");
  const double rest =
      zeroAt(kHotRodPowerTubeRange) + double(hotRodPowerRestOffset(float(kPoints) * kHotRodPowerTubeRange.gain));
  const double atRest = interpolate(power, rest);
  if (!(atRest > 0.0) || !std::isfinite(atRest))
    findings.push_back("HotRodPowerTube: the resting point of the reset's supply draws no current");
}

}  // namespace StageCurves
