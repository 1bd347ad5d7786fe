#include "dsp/base/convolution/convolution_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/base/convolution/fftw_fft.h"
#include "dsp/base/convolution/split_radix_fft.h"
#include "dsp/base/convolution/twiddle_tables.h"
#include "fft_reference.h"
#include "heap_counter.h"

using ampora::test::Complex;
using ampora::test::FftBuffers;
using VL::DSP::ConvolutionFft;
using VL::DSP::FftwFft;
using VL::DSP::SplitRadixFft;

namespace {

// The three ways a transform can be made: our own, FFTW in one plan, and
// FFTW cut into steps (forced at every size).
enum class Kind { SplitRadix, FftwDirect, FftwStepped };

std::string kindName(Kind k) {
  switch (k) {
    case Kind::SplitRadix:
      return "SplitRadix";
    case Kind::FftwDirect:
      return "FftwDirect";
    default:
      return "FftwStepped";
  }
}

std::unique_ptr<ConvolutionFft> make(Kind kind, int32_t b) {
  switch (kind) {
    case Kind::SplitRadix:
      return SplitRadixFft::create(b);
    case Kind::FftwDirect:
      return FftwFft::create(b, 1 << 20);
    default:
      return FftwFft::create(b, 0);
  }
}

std::vector<float> randomBlock(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

double peak(const std::vector<Complex>& v) {
  double m = 0.0;
  for (const Complex& c : v) m = std::max(m, std::abs(c));
  return m;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// Single precision with the angle k × 6.2831855 / n: within 7e-7 of the
// unit circle up to the largest transform, exact at k = 0.
TEST(TwiddleTables, EntriesLieOnTheUnitCircle) {
  for (int32_t n : {1, 2, 3, 8, 128, 1000, 1 << 21}) {
    std::vector<float> c(size_t(n), 0.0f), s(size_t(n), 0.0f);
    VL::DSP::buildTwiddleTables(c.data(), s.data(), n);
    const double pi = std::acos(-1.0);
    double worst = 0.0;
    for (int32_t k = 0; k < n; ++k) {
      const double angle = 2.0 * pi * double(k) / double(n);
      worst = std::max(worst, std::abs(double(c[size_t(k)]) - std::cos(angle)));
      worst = std::max(worst, std::abs(double(s[size_t(k)]) + std::sin(angle)));
    }
    EXPECT_LE(worst, 7e-7) << "n = " << n;
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(s[0], -0.0f);
    if (n >= 4) {
      const size_t q = size_t(n / 4);
      EXPECT_NEAR(s[q], n % 4 == 0 ? -1.0f : -std::sin(2.0 * pi * double(q) / double(n)), 1e-6);
    }
  }
}

TEST(TwiddleTables, SizesBelowOneWriteNothing) {
  float c[2] = {5.0f, 5.0f}, s[2] = {5.0f, 5.0f};
  VL::DSP::buildTwiddleTables(c, s, 0);
  VL::DSP::buildTwiddleTables(c, s, -4);
  EXPECT_EQ(c[0], 5.0f);
  EXPECT_EQ(s[0], 5.0f);
}

TEST(FftReference, MatchesTheDirectSum) {
  for (size_t n : {8u, 64u, 512u}) {
    std::vector<Complex> x(n);
    const std::vector<float> r = randomBlock(2 * n, 3);
    for (size_t i = 0; i < n; ++i) x[i] = Complex(r[2 * i], r[2 * i + 1]);
    for (int sign : {-1, 1}) {
      std::vector<Complex> fast = x;
      ampora::test::referenceFft(fast, sign);
      const std::vector<Complex> slow = ampora::test::directDft(x, sign);
      for (size_t k = 0; k < n; ++k) EXPECT_NEAR(std::abs(fast[k] - slow[k]), 0.0, 1e-10);
    }
  }
}

TEST(ConvolutionFft, RefusesSizesThatAreNoPartitionSize) {
  for (int32_t b : {0, -64, 16, 48, 100, 1 << 21}) {
    EXPECT_EQ(SplitRadixFft::create(b), nullptr) << b;
    EXPECT_EQ(FftwFft::create(b), nullptr) << b;
  }
}

class FftTest : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Backends, FftTest, ::testing::Values(Kind::SplitRadix, Kind::FftwDirect, Kind::FftwStepped),
                         [](const ::testing::TestParamInfo<Kind>& i) { return kindName(i.param); });

// The scaled partition transform of a unit impulse, and the unscaled
// transforms of a constant and an alternating block.
TEST_P(FftTest, KnownBlocksGiveTheirBins) {
  for (int32_t b : {32, 64, 256, 4096}) {
    SCOPED_TRACE("B = " + std::to_string(b));
    std::unique_ptr<ConvolutionFft> fft = make(GetParam(), b);
    ASSERT_NE(fft, nullptr);
    const int32_t n = 2 * b;
    std::vector<float> re(size_t(b), kNaN), im(size_t(b), kNaN);
    const float one = 1.0f;
    VL::DSP::AlignedBuffer aligned;
    ASSERT_TRUE(aligned.allocate(fft->partitionScratchFloats()));
    fft->transformPartition(&one, 1, re.data(), im.data(), aligned.data());
    const float expected = 1.0f / float(n);
    for (int32_t j = 0; j < b; ++j) {
      EXPECT_NEAR(re[size_t(j)], expected, 1e-6f * expected) << j;
      if (j > 0) {
        EXPECT_NEAR(im[size_t(j)], 0.0f, 1e-6f * expected) << j;
      }
    }
    EXPECT_NEAR(im[0], expected, 1e-6f * expected);

    std::vector<float> constant(size_t(n), 1.0f), alternating(size_t(n), 0.0f);
    for (int32_t i = 0; i < n; ++i) alternating[size_t(i)] = (i & 1) ? -1.0f : 1.0f;
    std::fill(re.begin(), re.end(), kNaN);
    std::fill(im.begin(), im.end(), kNaN);
    ampora::test::forwardPacked(*fft, constant.data(), re.data(), im.data());
    EXPECT_NEAR(re[0], float(n), 1e-5f * float(n));
    EXPECT_NEAR(im[0], 0.0f, 1e-5f * float(n));
    for (int32_t j = 1; j < b; ++j) {
      EXPECT_NEAR(re[size_t(j)], 0.0f, 1e-5f * float(n)) << j;
      EXPECT_NEAR(im[size_t(j)], 0.0f, 1e-5f * float(n)) << j;
    }
    ampora::test::forwardPacked(*fft, alternating.data(), re.data(), im.data());
    EXPECT_NEAR(re[0], 0.0f, 1e-5f * float(n));
    EXPECT_NEAR(im[0], float(n), 1e-5f * float(n));
    for (int32_t j = 1; j < b; ++j) {
      EXPECT_NEAR(re[size_t(j)], 0.0f, 1e-5f * float(n)) << j;
      EXPECT_NEAR(im[size_t(j)], 0.0f, 1e-5f * float(n)) << j;
    }
  }
}

// Every packed element is written (the outputs start as NaN) and every bin
// matches a double-precision transform to 1e-6 of the spectrum's peak, for
// transform sizes 64 to 65,536.
TEST_P(FftTest, ForwardMatchesDoublePrecision) {
  for (int32_t n = 64; n <= 65536; n *= 2) {
    const int32_t b = n / 2;
    SCOPED_TRACE("N = " + std::to_string(n));
    std::unique_ptr<ConvolutionFft> fft = make(GetParam(), b);
    ASSERT_NE(fft, nullptr);
    const std::vector<float> x = randomBlock(size_t(n), unsigned(n));
    std::vector<float> re(size_t(b), kNaN), im(size_t(b), kNaN);
    ampora::test::forwardPacked(*fft, x.data(), re.data(), im.data());
    std::vector<Complex> ref(x.begin(), x.end());
    ampora::test::referenceFft(ref, -1);
    ref.resize(size_t(b + 1));
    const std::vector<Complex> got = ampora::test::unpack(*fft, re.data(), im.data());
    const double limit = 1e-6 * peak(ref);
    double worst = 0.0;
    for (int32_t k = 0; k <= b; ++k) worst = std::max(worst, std::abs(got[size_t(k)] - ref[size_t(k)]));
    EXPECT_LE(worst, limit);
  }
}

// The inverse adds the real time samples B … 2B − 1 of the inverse transform
// of a packed spectrum to the output ring, at any ring position.
TEST_P(FftTest, InverseMatchesDoublePrecision) {
  for (int32_t n = 64; n <= 65536; n *= 4) {
    const int32_t b = n / 2;
    SCOPED_TRACE("N = " + std::to_string(n));
    std::unique_ptr<ConvolutionFft> fft = make(GetParam(), b);
    ASSERT_NE(fft, nullptr);
    FftBuffers buffers(b);
    const std::vector<float> r = randomBlock(size_t(n), unsigned(n + 1));
    std::vector<Complex> spectrum(static_cast<size_t>(n));
    spectrum[0] = r[0];
    spectrum[size_t(b)] = r[1];
    buffers.productRe()[0] = r[0];
    buffers.productIm()[0] = r[1];
    for (int32_t j = 1; j < b; ++j) {
      const int32_t k = fft->binOfPackedIndex(j);
      buffers.productRe()[j] = r[size_t(2 * j)];
      buffers.productIm()[j] = r[size_t(2 * j + 1)];
      spectrum[size_t(k)] = Complex(r[size_t(2 * j)], r[size_t(2 * j + 1)]);
      spectrum[size_t(n - k)] = std::conj(spectrum[size_t(k)]);
    }
    std::vector<Complex> ref = spectrum;
    ampora::test::referenceFft(ref, +1);
    double top = 0.0;
    for (int32_t t = b; t < n; ++t) top = std::max(top, std::abs(ref[size_t(t)].real()));

    // Start near the end of the ring, so the block wraps round.
    VL::DSP::FftJob job = buffers.job();
    job.outputStart = buffers.ringLength - b / 2;
    fft->inverse(job, 0, fft->inverseSteps());
    double worst = 0.0;
    for (int32_t t = b; t < n; ++t) {
      const float y = buffers.outputRing.data()[(job.outputStart + t - b) & job.outputMask];
      worst = std::max(worst, std::abs(double(y) - ref[size_t(t)].real()));
    }
    EXPECT_LE(worst, 1e-6 * top);
    // Nothing else in the ring was touched.
    for (int32_t i = 0; i < buffers.ringLength; ++i) {
      const int32_t offset = (i - job.outputStart) & job.outputMask;
      if (offset >= b) {
        EXPECT_EQ(buffers.outputRing.data()[i], 0.0f) << i;
      }
    }
  }
}

// Forward, product with the packed spectrum of a unit impulse, inverse: the
// second half of the block comes back.
TEST_P(FftTest, RoundTripThroughAUnitImpulseGivesTheBlockBack) {
  for (int32_t b : {64, 1024, 8192}) {
    SCOPED_TRACE("B = " + std::to_string(b));
    std::unique_ptr<ConvolutionFft> fft = make(GetParam(), b);
    ASSERT_NE(fft, nullptr);
    FftBuffers buffers(b);
    const std::vector<float> x = randomBlock(size_t(2 * b), 11);
    VL::DSP::AlignedBuffer unitRe, unitIm, scratch;
    ASSERT_TRUE(unitRe.allocate(size_t(b)) && unitIm.allocate(size_t(b)));
    ASSERT_TRUE(scratch.allocate(fft->partitionScratchFloats()));
    const float one = 1.0f;
    fft->transformPartition(&one, 1, unitRe.data(), unitIm.data(), scratch.data());

    // The block sits in the ring just before position 0 (it wraps).
    VL::DSP::FftJob job = buffers.job();
    job.inputStart = buffers.ringLength - b;
    for (int32_t i = 0; i < 2 * b; ++i) buffers.inputRing.data()[(job.inputStart + i) & job.inputMask] = x[size_t(i)];
    fft->forward(job, 0, fft->forwardSteps());
    float* pr = buffers.productRe();
    float* pi = buffers.productIm();
    const float* sr = buffers.spectrumRe.data();
    const float* si = buffers.spectrumIm.data();
    pr[0] = sr[0] * unitRe.data()[0];
    pi[0] = si[0] * unitIm.data()[0];
    for (int32_t j = 1; j < b; ++j) {
      pr[j] = sr[j] * unitRe.data()[j] - si[j] * unitIm.data()[j];
      pi[j] = sr[j] * unitIm.data()[j] + si[j] * unitRe.data()[j];
    }
    fft->inverse(job, 0, fft->inverseSteps());
    for (int32_t t = 0; t < b; ++t)
      EXPECT_NEAR(buffers.outputRing.data()[(job.outputStart + t) & job.outputMask], x[size_t(b + t)], 2e-6f) << t;
  }
}

// A transform cut into steps anywhere gives the same bits as one call.
TEST_P(FftTest, AnyCutIntoStepsGivesTheSameBits) {
  for (int32_t b : {64, 8192}) {
    SCOPED_TRACE("B = " + std::to_string(b));
    std::unique_ptr<ConvolutionFft> fft = make(GetParam(), b);
    ASSERT_NE(fft, nullptr);
    FftBuffers whole(b), cut(b);
    const std::vector<float> x = randomBlock(size_t(4 * b), 5);
    std::copy(x.begin(), x.end(), whole.inputRing.data());
    std::copy(x.begin(), x.end(), cut.inputRing.data());
    const std::vector<float> p = randomBlock(size_t(2 * b), 6);
    std::copy(p.begin(), p.begin() + b, whole.productRe());
    std::copy(p.begin() + b, p.end(), whole.productIm());
    std::copy(p.begin(), p.begin() + b, cut.productRe());
    std::copy(p.begin() + b, p.end(), cut.productIm());
    VL::DSP::FftJob a = whole.job(), c = cut.job();
    a.inputStart = c.inputStart = b;
    a.outputStart = c.outputStart = 3 * b;
    fft->forward(a, 0, fft->forwardSteps());
    fft->inverse(a, 0, fft->inverseSteps());
    std::mt19937 rng(9);
    for (int32_t s = 0; s < fft->forwardSteps();) {
      const int32_t next = std::min(fft->forwardSteps(), s + int32_t(rng() % 7));
      fft->forward(c, s, next);
      s = next;
    }
    for (int32_t s = 0; s < fft->inverseSteps();) {
      const int32_t next = std::min(fft->inverseSteps(), s + int32_t(rng() % 7));
      fft->inverse(c, s, next);
      s = next;
    }
    EXPECT_EQ(0, std::memcmp(whole.spectrumRe.data(), cut.spectrumRe.data(), sizeof(float) * size_t(b)));
    EXPECT_EQ(0, std::memcmp(whole.spectrumIm.data(), cut.spectrumIm.data(), sizeof(float) * size_t(b)));
    EXPECT_EQ(0, std::memcmp(whole.outputRing.data(), cut.outputRing.data(), sizeof(float) * size_t(4 * b)));
  }
}

// The engine spreads a transform's steps over its cycle: from B = 512 up
// the transform it gets comes in several steps each way, so no block of
// 64 or more samples pays for a whole transform; the small ones stay whole.
TEST(FftwFft, TheEnginesTransformsFrom512UpComeInSteps) {
  for (int32_t b : {64, 256, 512, 1024, 2048, 4096, 8192, 65536, 262144, 1048576}) {
    SCOPED_TRACE("B = " + std::to_string(b));
    std::unique_ptr<ConvolutionFft> fft = VL::DSP::makeConvolutionFft(b, VL::DSP::preferredFftBackend(b));
    ASSERT_NE(fft, nullptr);
    if (b < 512) {
      EXPECT_EQ(fft->forwardSteps(), 1);
      EXPECT_EQ(fft->inverseSteps(), 1);
    } else {
      EXPECT_GE(fft->forwardSteps(), 4);
      EXPECT_GE(fft->inverseSteps(), 4);
    }
  }
}

// Our own transform is the reference for the FFTW-backed one at the
// engine's partition sizes: the same bins and the same inverse.
TEST(FftwFft, AgreesWithOurOwnTransform) {
  for (int32_t b : {64, 256, 512, 1024, 2048, 4096, 8192, 16384}) {
    for (int32_t directLimit : {FftwFft::kDirectLimit, 0}) {
      SCOPED_TRACE("B = " + std::to_string(b) + ", direct limit " + std::to_string(directLimit));
      std::unique_ptr<ConvolutionFft> ours = SplitRadixFft::create(b);
      std::unique_ptr<ConvolutionFft> theirs = FftwFft::create(b, directLimit);
      ASSERT_NE(ours, nullptr);
      ASSERT_NE(theirs, nullptr);
      const std::vector<float> x = randomBlock(size_t(2 * b), unsigned(b));
      std::vector<float> re1(size_t(b), 0.0f), im1(size_t(b), 0.0f), re2(size_t(b), 0.0f), im2(size_t(b), 0.0f);
      ampora::test::forwardPacked(*ours, x.data(), re1.data(), im1.data());
      ampora::test::forwardPacked(*theirs, x.data(), re2.data(), im2.data());
      const std::vector<Complex> a = ampora::test::unpack(*ours, re1.data(), im1.data());
      const std::vector<Complex> c = ampora::test::unpack(*theirs, re2.data(), im2.data());
      const double limit = 1e-6 * peak(a);
      for (int32_t k = 0; k <= b; ++k) ASSERT_LE(std::abs(a[size_t(k)] - c[size_t(k)]), limit) << k;

      // The same spectrum, each in its own packed order, back to time.
      FftBuffers bo(b), bt(b);
      for (int32_t j = 0; j < b; ++j) {
        const Complex v = j == 0 ? Complex(re1[0], im1[0]) : a[size_t(ours->binOfPackedIndex(j))];
        bo.productRe()[j] = float(v.real());
        bo.productIm()[j] = float(v.imag());
        const Complex w = j == 0 ? Complex(re1[0], im1[0]) : a[size_t(theirs->binOfPackedIndex(j))];
        bt.productRe()[j] = float(w.real());
        bt.productIm()[j] = float(w.imag());
      }
      ours->inverse(bo.job(), 0, ours->inverseSteps());
      theirs->inverse(bt.job(), 0, theirs->inverseSteps());
      double top = 0.0, worst = 0.0;
      for (int32_t t = 0; t < b; ++t) {
        top = std::max(top, double(std::abs(bo.outputRing.data()[t])));
        worst = std::max(worst, double(std::abs(bo.outputRing.data()[t] - bt.outputRing.data()[t])));
      }
      EXPECT_LE(worst, 1e-6 * top);
    }
  }
}

// The list of our own transform: the first stage, then middle steps, then
// double steps; no step of a real node's mirrored quarter.
TEST(SplitRadixFft, StepListsHaveTheirThreeParts) {
  for (int32_t b : {64, 256, 4096}) {
    std::unique_ptr<SplitRadixFft> fft = SplitRadixFft::create(b);
    ASSERT_NE(fft, nullptr);
    const auto& list = fft->forwardList();
    ASSERT_GT(int32_t(list.size()), b / 4);
    for (int32_t i = 0; i < b / 4; ++i) {
      EXPECT_EQ(list[size_t(i)].kind, SplitRadixFft::kFirst);
      EXPECT_EQ(list[size_t(i)].group, 4 * i);
    }
    for (int32_t i = b / 4; i < fft->forwardDoubleStepsBegin(); ++i) {
      const auto k = list[size_t(i)].kind;
      EXPECT_TRUE(k == SplitRadixFft::kPlain || k == SplitRadixFft::kLShaped || k == SplitRadixFft::kLShapedFirst);
      // Positions 3B/2 … 2B − 1 lead only to conjugates.
      EXPECT_LT(list[size_t(i)].group, 3 * b / 2);
    }
    // The span-B stage: B/8 L-shaped steps on groups B … 3B/2 − 4.
    for (int32_t i = 0; i < b / 8; ++i) {
      EXPECT_EQ(list[size_t(b / 4 + i)].group, b + 4 * i);
      EXPECT_EQ(list[size_t(b / 4 + i)].kind, SplitRadixFft::kLShapedFirst);
    }
    EXPECT_EQ(fft->forwardSteps(), int32_t(list.size()));
    EXPECT_EQ(fft->inverseSteps(), int32_t(fft->inverseList().size()));
  }
  // Counts for B = 64: the middle stages have 8 (span 64), 12 (span 32),
  // 12 (span 16), 9 (span 8) and 6 (span 4) steps.
  std::unique_ptr<SplitRadixFft> small = SplitRadixFft::create(64);
  EXPECT_EQ(small->forwardDoubleStepsBegin(), 16 + 8 + 12 + 12 + 9 + 6);
}

// Executing the transforms on the audio thread never calls the heap, FFTW's
// plans included.
TEST(ConvolutionFft, StepsNeverTouchTheHeap) {
  if (!ampora::test::HeapCounter::available()) GTEST_SKIP() << "sanitizer heap";
  // The counter sees the C heap.
  ampora::test::HeapCounter::arm();
  void* volatile probe = std::malloc(16);
  std::free(probe);
  ampora::test::HeapCounter::disarm();
  ASSERT_EQ(ampora::test::HeapCounter::calls(), 2u);
  for (Kind kind : {Kind::SplitRadix, Kind::FftwDirect, Kind::FftwStepped}) {
    for (int32_t b : {64, 2048, 16384, 65536}) {
      std::unique_ptr<ConvolutionFft> fft = make(kind, b);
      ASSERT_NE(fft, nullptr);
      FftBuffers buffers(b);
      const VL::DSP::FftJob job = buffers.job();
      ampora::test::HeapCounter::arm();
      for (int i = 0; i < 3; ++i) {
        fft->forward(job, 0, fft->forwardSteps());
        fft->inverse(job, 0, fft->inverseSteps());
      }
      ampora::test::HeapCounter::disarm();
      EXPECT_EQ(ampora::test::HeapCounter::calls(), 0u) << kindName(kind) << " B = " << b;
    }
  }
}
