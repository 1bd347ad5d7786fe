#pragma once

// Our own transform of the convolution engine: a complex split-radix
// decimation-in-frequency FFT of N = 2B points, in place on separate arrays
// of real and imaginary parts, four lanes at a time. Its butterflies are not
// found by recursion while it runs but read from step lists built once per
// size, so a transform can stop after any step and resume later
// (ConvolutionFft).
//
// Forward list (real input, so every butterfly whose results lead only to
// the conjugate upper half of the spectrum is left out):
//   1. B/4 first-stage groups: x[g] ± x[g + B], read straight from the
//      input ring; the imaginary work array is cleared on the way.
//   2. the middle stages, by span f = B, B/2, …, 4, each in ascending group
//      order: plain radix-2 steps x[g] ± x[g + f] and L-shaped split-radix
//      steps on x[g], x[g + f/2] with the twiddles W^((t+l)w) and
//      W^(3(t+l)w) (w = N/2f, lane l);
//   3. the last two stages as double steps on four neighbouring values, which
//      write the packed spectrum directly: position p of the bit-reversed
//      output holds bin rev(p); a bin of the lower half goes to packed
//      element p/2, a bin k of the upper half is stored conjugated at the
//      element of bin N − k.
// Packed order: element j holds bin rev_B(j) (j's log2 B bits reversed).
//
// Inverse list: the first stage expands the packed spectrum to all N bins
// by conjugate symmetry and applies the span-B butterflies; middle stages as
// above with conjugate twiddles; the last two stages compute only the real
// parts of the time samples B … 2B − 1 (the odd positions of the
// bit-reversed output) and add them to the output ring.
//
// Tables: cosine and sine of N points (buildTwiddleTables), the packed
// destination of every output position, the packed positions of bins k and
// B − k for the inverse's first stage, and the time of every odd output
// position. Built on the loader thread by create(); forward and inverse only
// read them.

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/base/convolution/convolution_fft.h"

namespace VL::DSP {

class SplitRadixFft final : public ConvolutionFft {
 public:
  // Null when B is not a power of two in 32 … 1,048,576 or memory is short.
  static std::unique_ptr<SplitRadixFft> create(int32_t partitionSize) noexcept;

  void forward(const FftJob& job, int32_t first, int32_t last) noexcept override;
  void inverse(const FftJob& job, int32_t first, int32_t last) noexcept override;
  int32_t binOfPackedIndex(int32_t j) const noexcept override;

  // Where the forward list's double steps begin (its first-stage and middle
  // steps come before) and the same for the inverse list.
  int32_t forwardDoubleStepsBegin() const noexcept { return forwardDoubleBegin_; }
  int32_t inverseDoubleStepsBegin() const noexcept { return inverseDoubleBegin_; }

  enum Kind : uint8_t {
    kFirst,         // forward first stage from the input ring
    kInverseFirst,  // inverse first stage from the packed product
    kPlain,         // x[g] ± x[g + f]
    kLShaped,       // both outputs of the L-shaped step, forward twiddles
    kLShapedFirst,  // only its first output (the second leads to conjugates)
    kLShapedInverse,
    kQuad,         // a four-point node, all outputs to the packed spectrum
    kQuadReal,     // the real four-point node at 0: DC, Nyquist and bin N/4
    kOct,          // upper half of an eight-point node
    kOctReal,      // upper half of the real eight-point node at 0 (first output pair)
    kQuadInverse,  // a four-point node of the inverse: odd positions, real parts
    kOctInverse,
  };
  struct Step {
    int32_t group;    // first of the four positions
    int32_t twiddle;  // twiddle exponent of lane 0 (L-shaped steps)
    uint8_t kind;
    uint8_t spanLog2;  // log2 of the stage's span f
  };
  const std::vector<Step>& forwardList() const noexcept { return forwardList_; }
  const std::vector<Step>& inverseList() const noexcept { return inverseList_; }

 private:
  explicit SplitRadixFft(int32_t partitionSize) noexcept : ConvolutionFft(partitionSize) {}
  void build();
  void buildList(bool inverse, std::vector<Step>& list, int32_t& doubleBegin);
  void runForward(const FftJob& job, const FftChannel& ch, int32_t first, int32_t last) const noexcept;
  void runInverse(const FftJob& job, const FftChannel& ch, int32_t first, int32_t last) const noexcept;

  int32_t log2N_ = 0;
  std::vector<float> cos_, sin_;            // N entries: W^k = cos_[k] + i sin_[k]
  std::vector<int32_t> bitReverse_;         // N entries
  std::vector<int32_t> packedDestination_;  // N entries, by output position
  std::vector<int32_t> packedOfBin_;        // B entries: packed element of bin k
  std::vector<int32_t> packedOfMirror_;     // B entries: packed element of bin B − k
  std::vector<int32_t> outputTime_;         // B entries: time − B of position 2i + 1
  std::vector<Step> forwardList_, inverseList_;
  int32_t forwardDoubleBegin_ = 0, inverseDoubleBegin_ = 0;
};

}  // namespace VL::DSP
