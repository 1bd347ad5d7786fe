#include "dsp/base/wave_shaping_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace VL::DSP::WaveShapingTables {

TableBase::TableBase(uint32_t pointCount) : pointCount_(pointCount) {
  if (pointCount < 2) throw std::invalid_argument("a wave-shaping table needs at least two points");
  values_.reset(new float[2 * std::size_t(pointCount)]());
}

TableBase::~TableBase() = default;

namespace {

// The integer part of x clamped to 0..last; a NaN gives 0.
uint32_t clampedIndex(double x, uint32_t last) {
  if (!(x > 0.0)) return 0;
  if (x >= double(last)) return last;
  return uint32_t(x);
}

}  // namespace

void TableBase::setInputRange(bool solveOperatingPoint, float bias, float gain, float feedback,
                              bool feedbackInOperatingPoint) {
  const uint32_t n = pointCount_;
  const uint32_t last = n - 1;
  const double* T = curve();

  inputGain_ = float(n) * gain;
  const float b = feedbackInOperatingPoint ? inputGain_ * feedback : 0.0f;
  const float u = float(n) * bias - b;

  // The output at rest satisfies t = T(u + b t) with T interpolated
  // linearly; solved segment by segment, moving on while the solution lies
  // outside the segment tried.
  double t = 0.0;
  searchSteps_ = 0;
  searchSettled_ = true;
  if (solveOperatingPoint) {
    bool searching = true;
    while (searching) {
      if (searchSteps_ == n) {
        searchSettled_ = false;
        break;
      }
      const uint32_t i = clampedIndex(double(b) * t + double(u), last);
      const double A = T[i];
      const double B = i == last ? A - T[i - 1] : T[i + 1] - A;
      const double denominator = 1.0 - double(b) * B;
      ++searchSteps_;
      const double w = (double(b) * A + double(u) - double(i)) / denominator;
      const double next = A + w * B;
      if (!std::isfinite(w) || !(std::fabs(next) <= double(std::numeric_limits<float>::max()))) {
        // No solution on this segment that a float can hold.
        t = A;
        searchSettled_ = false;
        break;
      }
      t = next;
      searching = (w < 0.0 && i != 0) || (w >= 1.0 && i != last);
    }
  }

  feedbackGain_ = inputGain_ * feedback;
  operatingPoint_ = float(t);
  const float offset = u + b * operatingPoint_;
  // Rounded to the nearest point (truncating offset + 0.5). An offset that
  // is not a number gives point 0; one beyond the 32-bit range (gains or
  // biases far outside any stage's) is cut to the range. Both leave a
  // fraction of 0, so every field stays finite.
  const float rounded = offset + 0.5f;
  if (std::isnan(rounded)) {
    indexOffset_ = 0;
    fractionOffset_ = 0.0f;
  } else if (!(rounded > -2147483648.0f && rounded < 2147483520.0f)) {
    indexOffset_ = rounded > 0.0f ? 2147483520 : INT32_MIN;
    fractionOffset_ = 0.0f;
  } else {
    indexOffset_ = int32_t(rounded);
    fractionOffset_ = offset - float(indexOffset_);
  }

  float* v = values_.get();
  for (uint32_t i = 0; i < last; ++i) {
    v[2 * i] = float(T[i] - t);
    v[2 * i + 1] = float(T[i + 1] - T[i]);
  }
  v[2 * last] = float(T[last] - t);
  v[2 * last + 1] = float(T[last] - T[last - 1]);
}

}  // namespace VL::DSP::WaveShapingTables
