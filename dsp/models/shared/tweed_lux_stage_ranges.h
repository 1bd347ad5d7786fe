#pragma once

// Where the stage curves of the "Rerur Izovavi" model (OraTweedLux) sit on
// their input axes: the input triode and the second triode (both with
// cathode feedback), the two sides of the phase inverter and the power
// tubes. The stage-curve generator (tools/stagecurves) checks the curves
// against these values and the process-wide tables (stage_tables.h) are
// built with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

inline constexpr InputRange kTweedLuxStage1Range{true, 0.658f, 21.6271858f, 0.0164f, true};
// The second triode's zero input lands beyond the table's end; its cathode
// feedback brings its resting point back into it.
inline constexpr InputRange kTweedLuxStage2Range{true, 1.011f, 71.6143417f, 0.015f, true};
// The inverter's following side rests beyond the table's end, on the
// straight continuation of its last segment.
inline constexpr InputRange kTweedLuxSplitterPRange{true, 1.011f, 1.9498446f, 0.0f, true};
inline constexpr InputRange kTweedLuxSplitterNRange{true, 0.456f, 3.08318806f, 0.0f, true};
inline constexpr InputRange kTweedLuxPowerTubeRange{false, 0.355354309f, 0.021937374f, 0.0f, true};

// The pull tube's zero-input position, moved away from the table's lower
// bound by this factor: it rests slightly hotter than the push tube.
inline constexpr float kTweedLuxPullOffsetFactor = 1.0253267f;

}  // namespace VL::DSP::WaveShapingTables
