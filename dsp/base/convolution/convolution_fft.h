#pragma once

// The transform of one segment of the convolution engine: real blocks of
// N = 2B samples (B = the segment's partition size, 64 … 1,048,576) to a
// packed half spectrum and back, executable in steps so that the engine can
// spread one transform over the B samples of its cycle (convolver.h).
//
// Transform definitions (no scaling either way):
//   forward  X[k] = Σ x[n] e^(−2πink/N)       inverse  y[n] = Σ X[k] e^(+2πink/N)
//
// Packed spectrum of a real block: two float arrays re[0 … B−1], im[0 … B−1];
// re[0] = X[0] (DC), im[0] = X[B] (Nyquist, real for real input); every other
// element j holds one bin X[k], 1 ≤ k < B, in an order fixed by the
// implementation (binOfPackedIndex). The upper half of the spectrum is the
// complex conjugate of the lower half and is not kept. The engine relies on
// nothing but: forward and inverse use the same order, and the product of two
// packed spectra is taken element by element with element 0 taken apart
// (re × re and im × im).
//
// Threads: an object is built (and its tables or plans made) on the loader
// thread that sets up an impulse; forward and inverse steps then run on the
// audio thread with no allocation, lock or system call. Two channels of one
// segment share the object; engines never share one.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VL::DSP {

// The buffers of one channel that a stepwise transform touches.
struct FftChannel {
  const float* inputRing = nullptr;  // forward source: the engine's input ring
  float* outputRing = nullptr;       // inverse destination: results are added
  // 2 × workStride(B) floats of the transform's own, kept from step to step
  // (our transform puts real parts in the first half and imaginary parts in
  // the second; FFTW's uses it interleaved).
  float* work = nullptr;
  float* spectrumRe = nullptr;  // forward destination: B floats each
  float* spectrumIm = nullptr;
  // Inverse source: 2 × productStride(B) floats, real parts from product,
  // imaginary parts from product + productStride(B); the inverse may
  // overwrite it.
  float* product = nullptr;
};

// One transform of one segment for one or two channels.
struct FftJob {
  FftChannel channel[2];
  int32_t channels = 1;
  // Ring index of the first of the 2B input samples; the ring is indexed
  // with inputMask (its length − 1, a power of two ≥ 2B).
  int32_t inputStart = 0;
  int32_t inputMask = 0;
  // Ring index that receives time sample B of the inverse (the first of the
  // B valid samples of an overlap-save block): sample n ≥ B is added at
  // (outputStart + n − B) & outputMask.
  int32_t outputStart = 0;
  int32_t outputMask = 0;
};

class ConvolutionFft {
 public:
  // Half the length of a channel's work and product buffers (multiples of 16
  // floats, so both halves are 64-byte aligned in a 64-byte aligned buffer).
  static constexpr int32_t workStride(int32_t b) noexcept { return 2 * b + 64; }
  static constexpr int32_t productStride(int32_t b) noexcept { return b + 16; }

  virtual ~ConvolutionFft() = default;

  int32_t partitionSize() const noexcept { return b_; }
  int32_t size() const noexcept { return 2 * b_; }

  // Steps of one forward transform (source: the 2B samples of the input
  // ring; destination: the packed spectrum) and of one inverse transform
  // (source: the packed product; destination: the output ring, where the
  // real samples B … 2B − 1 are added). forward(job, a, b) runs steps a … b−1;
  // running 0 … n−1 in any cuts gives the same bits as one call.
  int32_t forwardSteps() const noexcept { return forwardSteps_; }
  int32_t inverseSteps() const noexcept { return inverseSteps_; }
  virtual void forward(const FftJob& job, int32_t first, int32_t last) noexcept = 0;
  virtual void inverse(const FftJob& job, int32_t first, int32_t last) noexcept = 0;

  // The bin k (1 ≤ k < B) held by packed element j (1 ≤ j < B).
  virtual int32_t binOfPackedIndex(int32_t j) const noexcept = 0;

  // Floats of scratch that transformPartition needs.
  std::size_t partitionScratchFloats() const noexcept;
  // Set-up: `count` samples (0 … B; the rest of the 2B block is zeros)
  // through the whole forward transform, then scaled by 1/N, so that
  // forward, product and inverse together have gain 1. `scratch` holds
  // partitionScratchFloats() floats, 64-byte aligned. Writes B floats to
  // each of re and im.
  void transformPartition(const float* samples, int32_t count, float* re, float* im, float* scratch) noexcept;

 protected:
  explicit ConvolutionFft(int32_t partitionSize) noexcept : b_(partitionSize) {}
  void setStepCounts(int32_t forwardSteps, int32_t inverseSteps) noexcept {
    forwardSteps_ = forwardSteps;
    inverseSteps_ = inverseSteps;
  }

 private:
  int32_t b_ = 0;
  int32_t forwardSteps_ = 0;
  int32_t inverseSteps_ = 0;
};

// Which implementation serves a partition size.
enum class FftBackend {
  SplitRadix,  // our own list-driven split-radix transform
  Fftw,        // FFTW single-precision plans
};

// The implementation the engine uses for partition size B: FFTW at every
// size, measured two to six times faster than ours behind this interface
// (bench/dsp/bench_convolution_fft.cpp).
FftBackend preferredFftBackend(int32_t partitionSize) noexcept;

// Builds the transform for partition size B (a power of two, 32 …
// 1,048,576). Null when B is not such a size or when memory or an FFTW plan
// cannot be had. Loader thread only.
std::unique_ptr<ConvolutionFft> makeConvolutionFft(int32_t partitionSize, FftBackend backend) noexcept;

}  // namespace VL::DSP
