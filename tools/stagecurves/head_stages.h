#pragma once

// The stage circuits the high-gain heads' curves share: a common-cathode
// gain stage on its load line, one side of a long-tailed phase splitter,
// and the output pentode, each as a curve definition placed by the
// model's input range.

#include "dsp/models/shared/ac30_stage_ranges.h"
#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/tube_stages.h"
#include "tools/stagecurves/valve_curves.h"

namespace StageCurves {

// The valves are the shared ones of valve_curves.h.

// Where a range puts a zero input, in table positions.
double headZeroAt(const VL::DSP::WaveShapingTables::InputRange& range);

// A common-cathode gain stage on `load`, grid at `grid` volts where the
// table puts a zero input, `step` volts per point; plate over the supply,
// cut off at the low end (flat there), held by grid current at the top.
CurveDefinition headGainStage(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, double load,
                              double step, double grid);

// One side of the phase splitter: a long-tailed pair (100 kOhm plate
// loads, 1 kOhm bias, 22 kOhm tail) balanced where the table puts a zero
// input, 0.03 V per point. With `foldBack`, grid current drawn through the
// coupling network pulls the plate back by foldBack x (input - 0.6)^2 above
// 0.6 V (the curve is then not monotone).
CurveDefinition headSplitter(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, bool following,
                             double foldBack);

// The output pair, grid to plate current of one pentode: exactly 0 at
// cut-off (table position `cutOff` and below), rising to 1 at the top and
// still rising there.
CurveDefinition headPowerTube(const char* name, double cutOff = 40.0);

}  // namespace StageCurves
