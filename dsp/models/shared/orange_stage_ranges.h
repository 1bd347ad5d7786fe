#pragma once

// Where the stage curves of the "Zedazi" model (OraOrange) sit on their
// input axes: its three gain triodes (each with cathode feedback), the two
// outputs of its phase splitter and its power tubes (the "Rerur Izovavi"'s
// power curve, positioned for this head). The stage-curve generator
// (tools/stagecurves) checks the curves against these values and the
// process-wide tables (stage_tables.h) are built with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

inline constexpr InputRange kOrangeStage1Range{true, 0.548f, 34.6736832f, 0.01f, true};
// The second triode's zero input lands beyond the table's end; its cathode
// feedback brings its resting point back into it.
inline constexpr InputRange kOrangeStage2Range{true, 1.006f, 65.3130569f, 0.00637931051f, true};
inline constexpr InputRange kOrangeStage3Range{true, 0.18f, 23.1739464f, 0.00153846166f, true};
inline constexpr InputRange kOrangeSplitterPRange{true, 0.358f, 2.34422874f, 0.0f, true};
inline constexpr InputRange kOrangeSplitterNRange{true, 0.208f, 2.90402269f, 0.0f, true};
// The power tubes read the "Rerur Izovavi"'s curve, which cuts off where
// that head's zero control lands (table position 91). Its zero input is
// placed so that this head's resting bias (-112 V below the screen's share
// at "Bias" 0.5) sits at position 150, a fifth of the tubes' peak current;
// below "Bias" 0.3 they rest cut off.
inline constexpr InputRange kOrangePowerTubeRange{false, 1.132f, 11.0917482f, 0.0f, true};

// The table positions at which the generator puts each gain triode's grid
// bias (near where its zero input rests once the cathode feedback has found
// the operating point).
inline constexpr float kOrangeStage1Rest = 97.58f;
inline constexpr float kOrangeStage2Rest = 192.57f;
inline constexpr float kOrangeStage3Rest = 40.25f;

}  // namespace VL::DSP::WaveShapingTables
