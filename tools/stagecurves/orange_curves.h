#pragma once

// The stage curves of the "Zedazi" model: its three gain triodes and the
// two outputs of its phase splitter (its power tubes use the "Rerur
// Izovavi"'s curve).

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// OrangeStage1, OrangeStage2, OrangeStage3, OrangeSplitterP,
// OrangeSplitterN.
std::vector<CurveDefinition> orangeCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> orangeTableChecks();

// The model's positioning of the shared power curve (TweedLuxPowerTube).
TableCheck orangePowerTableCheck();

}  // namespace StageCurves
