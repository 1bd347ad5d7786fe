#pragma once

// The six stage curves of the modified lead head ("Jump"): their circuits,
// their parameters and the facts each curve must meet.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds them: JCM800BoostStage,
// JCM800Stage1, JCM800Stage2, JCM800SplitterP, JCM800SplitterN,
// JCM800PowerTube.
std::vector<CurveDefinition> jumpCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> jumpTableChecks();

// Facts across curves: the power valves' resting point (supply 413 V,
// "Bias" 0.5) lies inside the table above cut-off, and both ends of the
// supply range the "VAC" knob reaches keep it finite. Appends a miss to
// `findings`.
void checkJumpCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings);

}  // namespace StageCurves
