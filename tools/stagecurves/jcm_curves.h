#pragma once

// The six stage curves of the lead amplifier model (OraJCM): their
// circuits, their parameters and the facts each curve must meet. The
// classes are shared by name: a later model that builds one of them reuses
// this curve.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds them: PlexiInItoA1B,
// TwinG7atoA7a, SVTIntoV16, PlexiG3AtoA3A, PlexiG3AtoA3B, PlexiG4toIA4.
std::vector<CurveDefinition> jcmCurveDefinitions();

// The tables the model builds from them, in the same order.
std::vector<TableCheck> jcmTableChecks();

}  // namespace StageCurves
