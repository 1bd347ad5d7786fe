#pragma once

// Double-precision references for the convolution transforms: an iterative
// radix-2 complex FFT with exactly computed twiddles (checked against the
// plain DFT sum in the tests), and helpers that drive a ConvolutionFft on
// plain arrays.

#include <complex>
#include <cstdint>
#include <vector>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/convolution/convolution_fft.h"

namespace ampora::test {

using Complex = std::complex<double>;

// In-place DFT of a power-of-two length, sign −1 (forward) or +1 (inverse),
// unscaled.
void referenceFft(std::vector<Complex>& x, int sign);

// The plain O(N²) sum, for checking the reference itself.
std::vector<Complex> directDft(const std::vector<Complex>& x, int sign);

// The buffers of one channel of a transform of partition size B, 64-byte
// aligned and sized as the engine sizes them.
struct FftBuffers {
  explicit FftBuffers(int32_t b, int32_t ringLength = 0);
  VL::DSP::FftJob job() const;
  int32_t b;
  int32_t ringLength;
  float* productRe() { return product.data(); }
  float* productIm() { return product.data() + VL::DSP::ConvolutionFft::productStride(b); }
  VL::DSP::AlignedBuffer inputRing, outputRing, work, spectrumRe, spectrumIm, product;
};

// The unscaled packed forward spectrum of 2B samples, through `fft` in one go.
void forwardPacked(VL::DSP::ConvolutionFft& fft, const float* block, float* re, float* im);

// Unpacks a packed spectrum into bins 0 … B (bin B the Nyquist value).
std::vector<Complex> unpack(const VL::DSP::ConvolutionFft& fft, const float* re, const float* im);

}  // namespace ampora::test
