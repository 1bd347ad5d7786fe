#include "fft_reference.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace ampora::test {

void referenceFft(std::vector<Complex>& x, int sign) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  const double pi = std::acos(-1.0);
  for (size_t len = 2; len <= n; len <<= 1) {
    for (size_t k = 0; k < len / 2; ++k) {
      const double angle = sign * 2.0 * pi * double(k) / double(len);
      const Complex w(std::cos(angle), std::sin(angle));
      for (size_t i = 0; i < n; i += len) {
        const Complex u = x[i + k];
        const Complex v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
}

std::vector<Complex> directDft(const std::vector<Complex>& x, int sign) {
  const size_t n = x.size();
  const double pi = std::acos(-1.0);
  std::vector<Complex> out(n);
  for (size_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (size_t j = 0; j < n; ++j) {
      const double angle = sign * 2.0 * pi * double((j * k) % n) / double(n);
      sum += x[j] * Complex(std::cos(angle), std::sin(angle));
    }
    out[k] = sum;
  }
  return out;
}

FftBuffers::FftBuffers(int32_t partition, int32_t ring) : b(partition), ringLength(ring > 0 ? ring : 4 * partition) {
  using VL::DSP::ConvolutionFft;
  inputRing.allocate(size_t(ringLength));
  outputRing.allocate(size_t(ringLength));
  work.allocate(2 * size_t(ConvolutionFft::workStride(b)));
  spectrumRe.allocate(size_t(b));
  spectrumIm.allocate(size_t(b));
  product.allocate(2 * size_t(ConvolutionFft::productStride(b)));
}

VL::DSP::FftJob FftBuffers::job() const {
  VL::DSP::FftJob j;
  j.channels = 1;
  j.inputMask = ringLength - 1;
  j.outputMask = ringLength - 1;
  VL::DSP::FftChannel& c = j.channel[0];
  auto* self = const_cast<FftBuffers*>(this);
  c.inputRing = inputRing.data();
  c.outputRing = self->outputRing.data();
  c.work = self->work.data();
  c.spectrumRe = self->spectrumRe.data();
  c.spectrumIm = self->spectrumIm.data();
  c.product = self->product.data();
  return j;
}

void forwardPacked(VL::DSP::ConvolutionFft& fft, const float* block, float* re, float* im) {
  FftBuffers buffers(fft.partitionSize());
  std::memcpy(buffers.inputRing.data(), block, sizeof(float) * size_t(fft.size()));
  VL::DSP::FftJob job = buffers.job();
  job.channel[0].spectrumRe = re;
  job.channel[0].spectrumIm = im;
  fft.forward(job, 0, fft.forwardSteps());
}

std::vector<Complex> unpack(const VL::DSP::ConvolutionFft& fft, const float* re, const float* im) {
  const int32_t b = fft.partitionSize();
  std::vector<Complex> bins(size_t(b + 1));
  bins[0] = re[0];
  bins[size_t(b)] = im[0];
  for (int32_t j = 1; j < b; ++j) bins[size_t(fft.binOfPackedIndex(j))] = Complex(re[j], im[j]);
  return bins;
}

}  // namespace ampora::test
