#pragma once

// The stage curves the "Sparkle Reverb" model adds: its preamp triode
// (TwinA1atoA1b, built at two ranges), the following half of its phase
// inverter (TwinG7atoA7b; the inverting half reuses TwinG7atoA7a) and the
// push-pull output pentodes (FenderPowerTube: the rectifier heads' valve
// law with its cut-off at table position 70).

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// TwinA1atoA1b, TwinG7atoA7b, FenderPowerTube.
std::vector<CurveDefinition> fenderCurveDefinitions();

// The model's tables of these curves and of TwinG7atoA7a, by name: the
// two triode ranges, both inverter halves, the power tubes.
std::vector<TableCheck> fenderTableChecks();

}  // namespace StageCurves
