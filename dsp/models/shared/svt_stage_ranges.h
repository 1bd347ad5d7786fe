#pragma once

// Where the three preamp stage curves of the bass head (OraSVT, the rack's
// "Bass Vuz") sit on their input axes. The input stage shares its curve
// with the lead amplifier's third stage (jcm_stage_ranges.h) but takes its
// own position and cathode feedback; the stage-curve generator
// (tools/stagecurves) checks all three tables with these ranges and the
// process-wide set (stage_tables.h) is built with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Input stage, second stage, third (drive) stage; every one searched with
// its cathode feedback.
inline constexpr InputRange kSVTInputRange{true, 0.804f, 35.89f, 0.015f, true};
inline constexpr InputRange kSVTV16toV11Range{true, 0.578f, 34.28f, 0.00987394899f, true};
inline constexpr InputRange kSVTR35toV33Range{true, 0.926f, 38.02f, 0.0103982296f, true};

// The supply each stage's input is scaled by and its plate swing is
// measured against (volts): the input and second stages at 310 V, the
// third stage at 320 V.
inline constexpr float kSVTInputSupply = 310.0f;
inline constexpr float kSVTSecondSupply = 310.0f;
inline constexpr float kSVTThirdSupply = 320.0f;

}  // namespace VL::DSP::WaveShapingTables
