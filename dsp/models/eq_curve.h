#pragma once

// The response curves the equaliser panels draw: the magnitude of an
// equaliser's analogue prototype, a product of second-order sections each
// (jw - z1)(jw - z2) / ((jw - p1)(jw - p2)) over the roots the model keeps
// (rad/s), turned into one integer row per column of a plot `height` rows
// high. A magnitude of 0 counts as 1e-7. Nothing here allocates.
//
// A request with no array, no columns or no height writes nothing.

#include <cstdint>

#include "dsp/coefficients/eq_param_coefficients.h"

namespace VL::DSP {

struct CurveSection {
  RootPair zeros;
  RootPair poles;
};

// |H| at w rad/s of `count` sections, times `scale`.
double curveMagnitude(const CurveSection* sections, int count, double scale, double w) noexcept;

// The parametric and shelving plots: column c at the pitch 1459.3156 +
// (2c + 1) 597.94714 / (2 columns), a logarithmic axis from 20 Hz to
// 20 kHz; row trunc((20 log10|H| / 40 + 0.5) height) kept within
// 0..height - 1 (-20 dB and below at 0, 0 dB at height / 2).
void fillLogCurve(const CurveSection* sections, int count, double scale, int32_t* rows, int32_t columns,
                  int32_t height) noexcept;

// The graphic plot: 2 columns samples spaced evenly in pitch from one band
// step below the lowest band's note to one above the highest; a sample's
// row is trunc((10 log10|H| / range + 0.5) height); a column takes the
// larger of its two samples, -1 where that is negative, else at most
// height - 1.
void fillGraphicCurve(const CurveSection* sections, int count, float lowestNote, float highestNote, float rangeDb,
                      int32_t* rows, int32_t columns, int32_t height) noexcept;

}  // namespace VL::DSP
