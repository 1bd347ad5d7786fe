#pragma once

// Twiddle factors of an n-point transform: cosTable[k] = cos(2πk/n) and
// sinTable[k] = −sin(2πk/n) for k = 0 … n − 1, so that the forward twiddle
// W^k = e^(−2πik/n) is cosTable[k] + i·sinTable[k]. Computed in single
// precision with the angle k × 6.2831855 / n (within 7e-7 of the exact
// values up to n = 2^21). Nothing is written for n < 1. Both tables hold n
// floats. Runs at set-up; no allocation, no failure.

#include <cstdint>

namespace VL::DSP {

void buildTwiddleTables(float* cosTable, float* sinTable, int32_t n) noexcept;

}  // namespace VL::DSP
