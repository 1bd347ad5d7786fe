#pragma once

// Curve definitions the valve heads share: a preamp triode gain stage on
// its load line and the push-pull power pentode's plate current.

#include "tools/stagecurves/preamp_curves.h"
#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

// The preamp triodes: mu 100, the three-halves law with the fitted
// exponent 1.4; their supply, and the power pentodes' law.
inline constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
inline constexpr double kPreampSupply = 300.0;
inline constexpr Pentode kPowerPentode{1.5, 1.0};

// A common-cathode gain stage on `load`, grid at `grid` volts where the
// table puts a zero input (table position `zeroAt`); plate over the
// supply, cut off at the low end (flat there), held by grid current at the
// top.
inline CurveDefinition preampGainStage(const char* name, double zeroAt, double load, double step, double grid) {
  CurveDefinition s = triodeGainCurve(name, kPreampTriode, kPreampSupply, load, step, zeroAt, grid);
  // Every point within the fit's default bounds (0..1).
  const CurveDefinition bounds;
  s.lowest = bounds.lowest;
  s.highest = bounds.highest;
  return s;
}

// One output pentode, grid to plate current: exactly 0 at cut-off (table
// position `zeroAt` and below, one volt per point unless `step` says
// otherwise), rising to 1 at the top and still rising there.
inline CurveDefinition powerPentodeCurve(const char* name, double zeroAt, double step = 1.0) {
  CurveDefinition s;
  s.name = name;
  s.stage = [](double control) { return kPowerPentode.plateCurrent(control); };
  s.step = step;
  s.zeroAt = zeroAt;
  s.first = {false, 0.0, 0.0};
  s.last = {true, 0.0, 1.0};
  s.direction = 1;
  s.flatStart = s.exactEnds = s.risingEnd = true;
  return s;
}

}  // namespace StageCurves
