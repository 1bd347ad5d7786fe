#pragma once

// Where the stage curves of the "Sparkle Reverb" model (OraFender) sit on
// their input axes: both preamp triodes (one curve at two ranges, each
// with its cathode feedback), the two halves of the phase inverter and
// the power tubes. The stage-curve generator (tools/stagecurves) checks the
// curves against these values and the process-wide tables
// (stage_tables.h) are built with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

inline constexpr InputRange kFenderStage1aRange{true, 0.758f, 44.7f, 0.015f, true};
inline constexpr InputRange kFenderStage1bRange{true, 0.838f, 56.2f, 0.0164f, true};
// The inverter halves: the inverting side (a gain-stage curve shared with
// the lead amplifier) and the following side.
inline constexpr InputRange kFenderInverterARange{true, 0.35f, 12.8825f, 0.0f, true};
inline constexpr InputRange kFenderInverterBRange{true, 0.434f, 15.3109f, 0.0f, true};
// The power tubes: raw curve values (the idle current), no search.
inline constexpr InputRange kFenderPowerRange{false, 0.247f, 27.5423f, 0.0f, true};

}  // namespace VL::DSP::WaveShapingTables
