#pragma once

// A plain radix-2 complex FFT in double precision for the generator's
// spectral work (minimum-phase construction, fast convolution). Not a DSP
// building block: it runs at build time only, where exact repeatability
// matters and speed does not.

#include <complex>
#include <cstddef>
#include <vector>

namespace IrGen {

using Complex = std::complex<double>;

// In place; the size must be a power of two. inverse divides by the size.
void fft(std::vector<Complex>& data, bool inverse);

// The smallest power of two of at least n (n >= 1).
size_t nextPowerOfTwo(size_t n);

// Linear convolution of two real sequences (length a + b - 1).
std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace IrGen
