#include "dsp/base/convolution/twiddle_tables.h"

#include <cmath>

namespace VL::DSP {

void buildTwiddleTables(float* cosTable, float* sinTable, int32_t n) noexcept {
  if (n < 1 || cosTable == nullptr || sinTable == nullptr) return;
  for (int32_t k = 0; k < n; ++k) {
    const float angle = float(k) * 6.2831855f / float(n);
    cosTable[k] = std::cos(angle);
    sinTable[k] = -std::sin(angle);
  }
}

}  // namespace VL::DSP
