// The convolution engine's transform, ours against FFTW, in one run at the
// engine's partition sizes B (transforms of N = 2B points). Each iteration
// is what one engine cycle costs per channel: one forward transform of a
// real block from the input ring and one inverse transform of a packed
// spectrum into the output ring.
//   BM_FftSplitRadix   our own list-driven split-radix transform
//   BM_FftFftw         FFTW behind the same interface, as the engine runs it
//                      (one plan up to B = 2,048, stepped four-step beyond)
//   BM_FftFftwPlain    FFTW's own single-precision real plans (r2c + c2r,
//                      estimated), for comparison with the library at its best
// The counter "per_point" is the time per iteration divided by N.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <memory>
#include <random>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/convolution/fftw_fft.h"
#include "dsp/base/convolution/split_radix_fft.h"

namespace {

using VL::DSP::AlignedBuffer;
using VL::DSP::ConvolutionFft;

struct Buffers {
  explicit Buffers(int32_t b) {
    ring.allocate(size_t(4 * b));
    out.allocate(size_t(4 * b));
    work.allocate(2 * size_t(ConvolutionFft::workStride(b)));
    re.allocate(size_t(b));
    im.allocate(size_t(b));
    product.allocate(2 * size_t(ConvolutionFft::productStride(b)));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int32_t i = 0; i < 4 * b; ++i) ring.data()[i] = d(rng);
    for (size_t i = 0; i < product.size(); ++i) product.data()[i] = d(rng) * 1e-3f;
    job.channels = 1;
    job.inputMask = job.outputMask = 4 * b - 1;
    job.inputStart = b;
    job.outputStart = 2 * b;
    VL::DSP::FftChannel& c = job.channel[0];
    c.inputRing = ring.data();
    c.outputRing = out.data();
    c.work = work.data();
    c.spectrumRe = re.data();
    c.spectrumIm = im.data();
    c.product = product.data();
  }
  AlignedBuffer ring, out, work, re, im, product;
  VL::DSP::FftJob job;
};

// Seconds per transformed point (shown with an SI prefix, "n" for ns).
void setPointCounter(benchmark::State& state, int32_t n) {
  state.counters["per_point"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void run(benchmark::State& state, ConvolutionFft& fft) {
  const int32_t b = fft.partitionSize();
  Buffers buffers(b);
  for (auto _ : state) {
    fft.forward(buffers.job, 0, fft.forwardSteps());
    fft.inverse(buffers.job, 0, fft.inverseSteps());
    benchmark::DoNotOptimize(buffers.out.data());
    benchmark::ClobberMemory();
  }
  setPointCounter(state, 2 * b);
}

void BM_FftSplitRadix(benchmark::State& state) {
  std::unique_ptr<ConvolutionFft> fft = VL::DSP::SplitRadixFft::create(int32_t(state.range(0)));
  run(state, *fft);
}

void BM_FftFftw(benchmark::State& state) {
  std::unique_ptr<ConvolutionFft> fft = VL::DSP::FftwFft::create(int32_t(state.range(0)));
  run(state, *fft);
}

void BM_FftFftwPlain(benchmark::State& state) {
  const int n = int(2 * state.range(0));
  float* in = fftwf_alloc_real(size_t(n));
  fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n / 2 + 1));
  float* out = fftwf_alloc_real(size_t(n));
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, in, spectrum, FFTW_ESTIMATE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, out, FFTW_ESTIMATE);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) in[i] = d(rng);
  for (auto _ : state) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(in);
  fftwf_free(spectrum);
  fftwf_free(out);
  setPointCounter(state, n);
}

// The partition sizes of the engine's scheme table.
void engineSizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : {64, 256, 512, 1024, 2048, 4096, 8192, 16384, 65536, 131072, 262144, 1048576}) b->Arg(size);
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_FftSplitRadix)->Apply(engineSizes);
BENCHMARK(BM_FftFftw)->Apply(engineSizes);
BENCHMARK(BM_FftFftwPlain)->Apply(engineSizes);
