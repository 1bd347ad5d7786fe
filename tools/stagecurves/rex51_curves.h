#pragma once

// The twelve stage curves of the two-channel high-gain head ("Rex 51"):
// their circuits, their parameters and the facts each curve must meet.

#include <vector>

#include "dsp/models/shared/ac30_stage_ranges.h"
#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds them: Rex51Stage1,
// Rex51Stage2Rhythm, Rex51Stage2Lead, Rex51Stage3Rhythm, Rex51Stage3Lead,
// Rex51Stage4, Rex51Stage5, Rex51Stage6, Rex51Stage8, Rex51Splitter1,
// Rex51Splitter2, Rex51PowerTube.
std::vector<CurveDefinition> rex51CurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> rex51TableChecks();

// Facts across curves: the two third stages hold the same data, splitter 1
// folds back near its top, the power curve starts at exactly 0 and still
// rises at its top, where the resting point of the reset's supply seeds
// lies beyond it on the continued last segment with a current above the
// curve's top. Appends a miss to `findings`.
void checkRex51Curves(const std::vector<CurveDefinition>& definitions, const std::vector<FittedCurve>& curves,
                      size_t first, std::vector<std::string>& findings);

}  // namespace StageCurves
