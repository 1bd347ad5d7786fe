#pragma once

// Where the seven stage curves of the two-channel head (OraHiWatt, the
// rack's "Rovo Doror") sit on their input axes. The stage-curve generator
// (tools/stagecurves) fits and checks the curves with these values and the
// process-wide tables (stage_tables.h) are built with them: one definition
// for both.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// The two first stages (Normal and Brilliant), stage 2 and stage 3, each
// with its cathode feedback; both splitter sides; the power valves (not
// searched: their values are plate currents).
inline constexpr InputRange kHiWattStage1NormRange{true, 0.72f, 40.7380295f, 0.01f, true};
inline constexpr InputRange kHiWattStage1BrilRange{true, 0.704f, 59.5662155f, 0.01f, true};
inline constexpr InputRange kHiWattStage2Range{true, 0.834f, 3.03738618f, 0.01f, true};
inline constexpr InputRange kHiWattStage3Range{true, 0.406f, 8.70963573f, 0.015f, true};
inline constexpr InputRange kHiWattSplitterPRange{true, 0.574f, 20.1836643f, 0.0f, true};
inline constexpr InputRange kHiWattSplitterNRange{true, 0.254f, 8.60993767f, 0.0f, true};
inline constexpr InputRange kHiWattPowerTubeRange{false, 0.68f, 4.26579523f, 0.0f, true};

}  // namespace VL::DSP::WaveShapingTables
