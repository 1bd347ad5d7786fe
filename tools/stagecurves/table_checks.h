#pragma once

// Checks of the stage tables a model builds from generated curves: the
// tables are made with the DSP library's own TableBase and positioned with
// the model's input ranges, so what is checked is what the model will use.

#include <string>
#include <vector>

#include "dsp/models/shared/ac30_stage_ranges.h"
#include "tools/stagecurves/ac30_curves.h"
#include "tools/stagecurves/curve_fit.h"

namespace StageCurves {

struct TableCheck {
  std::string name;
  VL::DSP::WaveShapingTables::InputRange range;
  double zeroPosition;  // where the model expects a zero input (+-0.01); below 0: not checked
};

// What the positioned table shows.
struct TableFacts {
  double zeroPosition = 0.0;  // zero-input index + fraction
  double operatingPoint = 0.0;
  unsigned searchSteps = 0;
  bool settled = true;
};

// Positions a table of `curve` with the check's range and appends what it
// misses to `findings`: a zero input more than 0.01 from its place, an
// operating-point search that did not settle or took more than four
// segments.
TableFacts checkTable(const TableCheck& check, const Curve& curve, std::vector<std::string>& findings);

// The AC30 model's checks, in the order of ac30CurveDefinitions.
std::vector<TableCheck> ac30TableChecks();

// The power curve at the resting point, read as the block loop reads it
// (single-precision value and slope at the resting position): push and
// pull together must draw the seeded cathode current (relative error at
// most 1e-5). Appends a miss to `findings`; answers what the pair draws.
double checkPowerRest(const Curve& powerCurve, const PowerRest& rest, std::vector<std::string>& findings);

}  // namespace StageCurves
