#pragma once

// The stage curves of the four-mode high-gain heads ("Devavivaz", "Cindral"):
// their circuits, their parameters and the facts each curve must meet.

#include <vector>

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

// The curves in the order the model builds its tables: RectifierA2btoA3a,
// RectifierR_G2atoA2a, RectifierG2btoA2b, RectifierG5batoA5a,
// RectifierG5batoA5b, RectifierR_G7toI67.
std::vector<CurveDefinition> rectifierCurveDefinitions();

// The tables the model builds from them (stage 1 and stage 4 share the
// first curve).
std::vector<TableCheck> rectifierTableChecks();

// Facts across curves: the power curve starts at exactly 0 and the power
// valves' resting point at the reset's supply lies on its conducting part.
// Appends a miss to `findings`.
void checkRectifierCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings);

// The seven curves of the signature head ("Cindral"), in the order of its
// stage classes: RectifierRmStnStage1 to Stage4, SplitterP, SplitterN,
// PowerTube; and the tables its model builds from them.
std::vector<CurveDefinition> signatureCurveDefinitions();
std::vector<TableCheck> signatureTableChecks();
// The signature head's power valves idle in conduction at the reset's
// supply. Appends a miss to `findings`.
void checkSignatureCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings);

}  // namespace StageCurves
