#pragma once

// Curve definitions the heads' preamps share: a common-cathode triode gain
// stage and one side of a self-biased long-tailed phase inverter, each
// normalised to its supply. The heads differ only in their circuit values
// and in where their tables put a zero input.

#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

// A common-cathode gain stage on `load` from `supply` whose grid sits at
// `grid` volts at table position `at`, `step` volts per point; its plate
// over the supply: cut off (1) at the low end, held by grid current (flat)
// at the top. Never rises, starts flat; points within -1..2.
CurveDefinition triodeGainCurve(const char* name, const Triode& tube, double supply, double load, double step,
                                double at, double grid);

// One side of a self-biased long-tailed pair (plate loads `load`, bias
// resistor `bias`, tail `tail`), balanced at table position `at`, over the
// supply: the following side rises, the driven side falls. Points within
// -1..2.
CurveDefinition pairSideCurve(const char* name, const Triode& tube, double supply, double load, double bias,
                              double tail, bool followingSide, double step, double at);

}  // namespace StageCurves
