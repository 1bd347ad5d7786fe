#pragma once

// The stage curves of the "Rerur Izovavi" model: its two preamp triodes,
// both sides of its phase inverter and its power tubes.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// TweedLuxStage1, TweedLuxStage2, TweedLuxSplitterP, TweedLuxSplitterN,
// TweedLuxPowerTube.
std::vector<CurveDefinition> tweedLuxCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> tweedLuxTableChecks();

}  // namespace StageCurves
