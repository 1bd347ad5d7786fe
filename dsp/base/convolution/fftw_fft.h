#pragma once

// The convolution engine's transform on FFTW's single-precision plans
// (libfftw3f), behind the same stepwise interface as our own split-radix
// transform (ConvolutionFft), for the partition sizes where FFTW is the
// faster of the two (docs/decisions/dsp.md).
//
// Small sizes (B ≤ directLimit): one forward step is a real-to-complex
// plan of N = 2B points on the gathered input block, one inverse step the
// complex-to-real plan; packed order is the natural one (element k holds
// bin k).
//
// Larger sizes are cut into many short steps so that the engine can spread
// them over the samples of a cycle. The real block of N samples, read as B
// interleaved complex values z[n] = x[2n] + i·x[2n+1], is laid out as an
// m1 × m2 matrix (B = m1·m2, row-major; rows a cache line further apart than
// their length) and transformed in four phases of steps:
//   forward: copy rows from the input ring; FFTs of the m2 columns (a few
//            columns per step, each followed by its twiddles W_B^(k1·n2));
//            FFTs of the m1 rows; the real-input split, by pairs of rows,
//            into the packed spectrum;
//   inverse: the same backwards (split, row FFTs with conjugate twiddles,
//            column FFTs), and finally the rows of time samples B … 2B − 1
//            added into the output ring.
// Packed element p = m2·k1 + k2 then holds bin k1 + m1·k2: the order the
// row FFTs leave, so no transposition is needed anywhere.
//
// Plans are made on the loader thread, serialised by one process-wide lock
// (FFTW's planner is not re-entrant) with FFTW's own planner lock switched
// on as well, so other FFTW users in the host process are safe too. The
// audio thread only executes existing plans on new arrays of the same
// alignment (every buffer of the engine is 64-byte aligned); plans are made
// without buffering solvers, so executing one allocates nothing.

#include <cstdint>
#include <memory>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/convolution/convolution_fft.h"

namespace VL::DSP {

class FftwFft final : public ConvolutionFft {
 public:
  // Partition sizes up to this run each transform as one plan; from 512 up
  // a transform is cut into steps that the engine spreads over its cycle,
  // so that no block pays for a whole one.
  static constexpr int32_t kDirectLimit = 256;

  // Null when B is not a power of two in 32 … 1,048,576, memory is short or
  // FFTW cannot plan. `directLimit` lets tests take the stepped path at
  // small sizes.
  static std::unique_ptr<FftwFft> create(int32_t partitionSize, int32_t directLimit = kDirectLimit) noexcept;
  ~FftwFft() override;

  void forward(const FftJob& job, int32_t first, int32_t last) noexcept override;
  void inverse(const FftJob& job, int32_t first, int32_t last) noexcept override;
  int32_t binOfPackedIndex(int32_t j) const noexcept override;

  bool stepped() const noexcept { return m1_ > 0; }

 private:
  struct Plans;
  explicit FftwFft(int32_t partitionSize) noexcept;
  bool build(int32_t directLimit);
  void forwardDirect(const FftJob& job, const FftChannel& ch) const noexcept;
  void inverseDirect(const FftJob& job, const FftChannel& ch) const noexcept;
  void forwardStep(const FftJob& job, const FftChannel& ch, int32_t step) const noexcept;
  void inverseStep(const FftJob& job, const FftChannel& ch, int32_t step) const noexcept;
  // The real-input split between the complex transform of B points and the
  // packed spectrum of N real points, for the row pairs [firstPair, lastPair).
  void splitForward(const float* z, float* xRe, float* xIm, int32_t firstPair, int32_t lastPair) const noexcept;
  void splitInverse(const float* yRe, const float* yIm, float* z, int32_t firstPair, int32_t lastPair) const noexcept;

  std::unique_ptr<Plans> plans_;
  // Stepped layout: B = m1 × m2 (0 when direct), the distance of two rows in
  // the work buffer (complex values), steps per phase.
  int32_t m1_ = 0, m2_ = 0, rowStride_ = 0;
  int32_t loadRows_ = 0, columnChunk_ = 0, rowChunk_ = 0, pairChunk_ = 0, outputRows_ = 0;
  int32_t loadSteps_ = 0, columnSteps_ = 0, rowSteps_ = 0, pairSteps_ = 0, outputSteps_ = 0;
  // W_B^(k1·n2) at [k1][n2] (the four-step twiddles, interleaved) and
  // W_N^k(p) at packed position p (the real-input split, real and
  // imaginary parts).
  AlignedBuffer twiddle_, splitRe_, splitIm_;
};

}  // namespace VL::DSP
