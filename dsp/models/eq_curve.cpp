#include "dsp/models/eq_curve.h"

#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

// |jw - r1|^2 |jw - r2|^2, in real arithmetic.
double squaredFactor(const RootPair& r, double w) noexcept {
  const double a = double(r.first.real()), b = w - double(r.first.imag());
  const double c = double(r.second.real()), d = w - double(r.second.imag());
  return (a * a + b * b) * (c * c + d * d);
}

double logMagnitude(const CurveSection* sections, int count, double scale, double w) noexcept {
  const double m = curveMagnitude(sections, count, scale, w);
  return std::log(m == 0.0 ? 1e-7 : m);
}

// A row as an integer: truncated toward zero, kept well inside the int
// range (an infinite or undefined level lands on a bound).
int32_t truncatedRow(double v) noexcept {
  if (std::isnan(v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return int32_t(v);
}

}  // namespace

double curveMagnitude(const CurveSection* sections, int count, double scale, double w) noexcept {
  double squared = 1.0;
  for (int i = 0; i < count; ++i) squared *= squaredFactor(sections[i].zeros, w) / squaredFactor(sections[i].poles, w);
  return std::abs(scale) * std::sqrt(squared);
}

void fillLogCurve(const CurveSection* sections, int count, double scale, int32_t* rows, int32_t columns,
                  int32_t height) noexcept {
  if (rows == nullptr || columns <= 0 || height <= 0) return;
  const double span = 597.94714 / (2.0 * double(columns));
  for (int32_t c = 0; c < columns; ++c) {
    const double hz = exp2Lookup(float(1459.3156 + double(2 * c + 1) * span));
    const double m = logMagnitude(sections, count, scale, 6.283185307179586 * hz);
    int32_t row = truncatedRow((m * 0.21714723 + 0.5) * double(height));
    row = row < 0 ? 0 : (row > height - 1 ? height - 1 : row);
    rows[c] = row;
  }
}

void fillGraphicCurve(const CurveSection* sections, int count, float lowestNote, float highestNote, float rangeDb,
                      int32_t* rows, int32_t columns, int32_t height) noexcept {
  if (rows == nullptr || columns <= 0 || height <= 0) return;
  const double margin = (double(highestNote) - double(lowestNote)) / 7.0;
  const double first = double(lowestNote) - margin;
  const double span = double(highestNote) - double(lowestNote) + 2.0 * margin;
  const double samples = 2.0 * double(columns);
  const double range = rangeDb > 0.0f ? double(rangeDb) : 1.0;
  for (int32_t c = 0; c < columns; ++c) {
    int32_t best = 0;
    for (int32_t k = 0; k < 2; ++k) {
      const double note = first + span * double(2 * c + k) / samples;
      const double hz = exp2Lookup(float(note * 5.0 + 1381.8816));
      const double m = logMagnitude(sections, count, 1.0, 6.283185307179586 * hz);
      const int32_t row = truncatedRow((4.3429446 * m / range + 0.5) * double(height));
      best = k == 0 || row > best ? row : best;
    }
    rows[c] = best < 0 ? -1 : (best > height - 1 ? height - 1 : best);
  }
}

}  // namespace VL::DSP
