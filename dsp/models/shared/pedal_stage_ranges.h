#pragma once

// Where the clipping curves of the stage-table drive pedals sit on their
// input axes: the arguments each pedal passes to setInputRange, and the
// end values each curve must reach. The stage-curve generator
// (tools/stagecurves) builds and checks the curves with them; the
// process-wide tables (stage_tables.h) are positioned with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// Scorcher: TS9 over one input unit centred on zero.
inline constexpr InputRange kScorcherTS9Range{true, 0.5f, 1.0f, 0.0f, true};
// Demon: TS9 over 12.43 input units.
inline constexpr InputRange kDemonTS9Range{true, 0.5f, 0.08046842f, 0.0f, true};
// Cat: Rat over 4.04 input units.
inline constexpr InputRange kCatRatRange{true, 0.5f, 0.2476934f, 0.0f, true};
// Distortion and ZeRavu: MT2 over one input unit, the zero a little below
// the middle.
inline constexpr InputRange kDistortionMT2Range{true, 0.4958f, 1.0f, 0.0f, true};
inline constexpr InputRange kZoneMT2Range{true, 0.49580118f, 1.0f, 0.0f, true};
// Zuroruzeduza: its two stages over 3.47 and 3.43 units, the zero slightly
// above the middle.
inline constexpr InputRange kJackhammerOverdriveRange{true, 0.508f, 0.2884032f, 0.0f, true};
inline constexpr InputRange kJackhammerDistortionRange{true, 0.516f, 0.2917427f, 0.0f, true};
// Fuzz: FuzzFace over one input unit, its rest searched a little below the
// middle.
inline constexpr InputRange kFuzzAceFuzzFaceRange{true, 0.49f, 1.0f, 0.0f, true};
// Vov Ozer: BigFuzz stored raw (no search): odd-symmetric about the middle,
// so a zero input lands beside its zero crossing.
inline constexpr InputRange kBigFuzzPsiRange{false, 0.5f, 1.0f, 0.0f, true};

// The end values of the bipolar pedal curves (points 0 and 255).
struct PedalCurveEnds {
  double first;
  double last;
};
inline constexpr PedalCurveEnds kTS9Ends{-0.666199, 0.649353};
inline constexpr PedalCurveEnds kRatEnds{-0.600719, 0.620545};
inline constexpr PedalCurveEnds kMT2Ends{-0.784210, 0.783752};
inline constexpr PedalCurveEnds kJackhammerEnds{-1.0, 1.0};
// The fuzz curves: FuzzFace negative throughout and flat at both ends,
// BigFuzz exactly odd-symmetric (point 255 - i is minus point i).
inline constexpr PedalCurveEnds kFuzzFaceEnds{-8.685943, -0.519462};
inline constexpr PedalCurveEnds kBigFuzzEnds{-0.235159, 0.235159};

}  // namespace VL::DSP::WaveShapingTables
