#pragma once

// The seven stage curves of the two-channel head ("Rovo Doror"): their
// circuits and the tables the model builds from them.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds them: HiWattStage1Norm,
// HiWattStage1Bril, HiWattStage2, HiWattStage3, HiWattSplitterP,
// HiWattSplitterN, HiWattPowerTube.
std::vector<CurveDefinition> hiWattCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> hiWattTableChecks();

}  // namespace StageCurves
