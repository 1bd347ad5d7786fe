#pragma once

// The five stage curves of the AC30 combo model: their circuits, their
// parameters and the facts each curve must meet.

#include <vector>

#include "tools/stagecurves/curve_fit.h"

namespace StageCurves {

// The power stage's resting point: the table position at which the
// model's reset seeds are an equilibrium and the curve value there.
struct PowerRest {
  double position = 0.0;  // absolute table position
  double value = 0.0;     // curve value, (cathode current) / (2 x reservoir)
};

// Derived from the reset seeds and the power table's input range with the
// block loop's single-precision arithmetic.
PowerRest ac30PowerRest();

// The curves in the order the model builds them: AC30IntoA1a,
// AC30A1atoK2a, AC30MixtoA5B, AC30MixtoA5A, AC30G89toI89.
std::vector<CurveDefinition> ac30CurveDefinitions(const PowerRest& rest);

}  // namespace StageCurves
