#include "dsp/base/convolution/convolution_fft.h"

#include <algorithm>
#include <cstring>

#include "dsp/base/convolution/fftw_fft.h"
#include "dsp/base/convolution/split_radix_fft.h"

namespace VL::DSP {

std::size_t ConvolutionFft::partitionScratchFloats() const noexcept {
  // A 2B ring followed by the work buffer.
  return size_t(2 * b_) + 2 * size_t(workStride(b_));
}

void ConvolutionFft::transformPartition(const float* samples, int32_t count, float* re, float* im,
                                        float* scratch) noexcept {
  const int32_t n = 2 * b_;
  count = std::clamp(count, int32_t(0), b_);
  float* ring = scratch;
  if (count > 0) std::memcpy(ring, samples, sizeof(float) * size_t(count));
  std::fill(ring + count, ring + n, 0.0f);
  FftJob job;
  job.channels = 1;
  job.inputStart = 0;
  job.inputMask = n - 1;
  FftChannel& ch = job.channel[0];
  ch.inputRing = ring;
  ch.work = scratch + n;
  ch.spectrumRe = re;
  ch.spectrumIm = im;
  forward(job, 0, forwardSteps());
  // 1/N is a power of two: the scaling is exact.
  const float scale = 1.0f / float(n);
  for (int32_t j = 0; j < b_; ++j) {
    re[j] *= scale;
    im[j] *= scale;
  }
}

FftBackend preferredFftBackend(int32_t) noexcept { return FftBackend::Fftw; }

std::unique_ptr<ConvolutionFft> makeConvolutionFft(int32_t partitionSize, FftBackend backend) noexcept {
  if (backend == FftBackend::SplitRadix) return SplitRadixFft::create(partitionSize);
  return FftwFft::create(partitionSize);
}

}  // namespace VL::DSP
