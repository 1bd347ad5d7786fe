#pragma once

// The nine stage curves of the hot-rod head ("Zez Iroz+"): their circuits,
// their parameters and the facts each curve must meet.

#include <string>
#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds them: HotRodStage1 to
// HotRodStage5, HotRodStage7, HotRodSplitter1, HotRodSplitter2,
// HotRodPowerTube.
std::vector<CurveDefinition> hotRodCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> hotRodTableChecks();

// Facts across curves: stage 5 folds back near its top, and its cathode
// feedback, which the kernel adds one sub-sample late without a filter,
// keeps that loop's gain below 0.8 on every segment; stage 4 still falls on
// its last segment, where it rests; the power curve starts at exactly 0 and
// the resting point of the reset's supply seeds gives a positive, finite
// current. Appends a miss to `findings`.
void checkHotRodCurves(const std::vector<CurveDefinition>& definitions, const std::vector<FittedCurve>& curves,
                       size_t first, std::vector<std::string>& findings);

}  // namespace StageCurves
