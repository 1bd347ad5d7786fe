#pragma once

// The stage curves the bass head adds: its second and third (drive)
// triodes. Its input stage uses the lead amplifier's SVTIntoV16 curve
// (jcm_curves.h) at the bass head's own position, so all three of its
// tables are checked here by name.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// SVTV16toV11, SVTR35toV33.
std::vector<CurveDefinition> svtCurveDefinitions();

// The bass head's three tables (SVTIntoV16, SVTV16toV11, SVTR35toV33) as
// the model positions them; matched to their curves by name.
std::vector<TableCheck> svtTableChecks();

}  // namespace StageCurves
