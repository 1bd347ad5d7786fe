#include "dsp/base/convolution/fftw_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace VL::DSP {

namespace {

bool isPartitionSize(int32_t b) noexcept { return b >= 32 && b <= (1 << 20) && (b & (b - 1)) == 0; }

// FFTW's planner is not re-entrant: every plan is made and destroyed under
// this lock. FFTW's own planner lock is switched on too, for other users of
// the library in the same process.
std::mutex& plannerMutex() {
  static std::mutex m;
  return m;
}

void enableFftwPlannerLock() {
  static std::once_flag once;
  std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

// Estimated plans (no measuring runs on the loader thread) without
// buffering solvers, whose execution allocates scratch memory.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;

inline fftwf_complex* complexAt(float* p) noexcept { return reinterpret_cast<fftwf_complex*>(p); }

// Adds `count` values to ring[(start + i) & mask], in at most two runs.
inline void addToRing(float* ring, int32_t mask, int32_t start, const float* src, int32_t count) noexcept {
  int32_t at = start & mask;
  while (count > 0) {
    const int32_t run = std::min(count, mask + 1 - at);
    float* dst = ring + at;
    for (int32_t i = 0; i < run; ++i) dst[i] += src[i];
    src += run;
    count -= run;
    at = 0;
  }
}

// Copies ring[(start + i) & mask] for i < count, in at most two runs.
inline void readRing(const float* ring, int32_t mask, int32_t start, float* dst, int32_t count) noexcept {
  int32_t at = start & mask;
  while (count > 0) {
    const int32_t run = std::min(count, mask + 1 - at);
    std::memcpy(dst, ring + at, sizeof(float) * size_t(run));
    dst += run;
    count -= run;
    at = 0;
  }
}

}  // namespace

struct FftwFft::Plans {
  fftwf_plan realForward = nullptr;     // direct: N real → B + 1 complex
  fftwf_plan realInverse = nullptr;     // direct: B + 1 complex → N real
  fftwf_plan columns = nullptr;         // stepped: a chunk of column FFTs (length m1)
  fftwf_plan rows = nullptr;            // stepped: a chunk of row FFTs (length m2)
  fftwf_plan columnsInverse = nullptr;  // the same, backward
  fftwf_plan rowsInverse = nullptr;

  ~Plans() {
    std::lock_guard<std::mutex> lock(plannerMutex());
    for (fftwf_plan p : {realForward, realInverse, columns, rows, columnsInverse, rowsInverse})
      if (p != nullptr) fftwf_destroy_plan(p);
  }
};

FftwFft::FftwFft(int32_t partitionSize) noexcept : ConvolutionFft(partitionSize) {}

FftwFft::~FftwFft() = default;

std::unique_ptr<FftwFft> FftwFft::create(int32_t partitionSize, int32_t directLimit) noexcept {
  if (!isPartitionSize(partitionSize)) return nullptr;
  try {
    std::unique_ptr<FftwFft> fft(new FftwFft(partitionSize));
    if (!fft->build(directLimit)) return nullptr;
    return fft;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t FftwFft::binOfPackedIndex(int32_t j) const noexcept {
  if (m1_ == 0) return j;
  return j / m2_ + m1_ * (j % m2_);
}

bool FftwFft::build(int32_t directLimit) {
  const int32_t b = partitionSize();
  const int32_t n = 2 * b;
  enableFftwPlannerLock();
  plans_ = std::make_unique<Plans>();

  // A planning buffer laid out as the engine's work buffer, with its
  // alignment; estimated plans never touch it.
  AlignedBuffer planWork;
  if (!planWork.allocate(2 * size_t(workStride(b)))) return false;
  float* lower = planWork.data();
  float* upper = lower + workStride(b);

  if (b <= directLimit) {
    // Real samples in the lower half of the work buffer, the B + 1 complex
    // bins interleaved in the upper half.
    std::lock_guard<std::mutex> lock(plannerMutex());
    plans_->realForward = fftwf_plan_dft_r2c_1d(n, lower, complexAt(upper), kPlanFlags);
    plans_->realInverse = fftwf_plan_dft_c2r_1d(n, complexAt(upper), lower, kPlanFlags);
    if (plans_->realForward == nullptr || plans_->realInverse == nullptr) return false;
    setStepCounts(1, 1);
    return true;
  }

  // B = m1 × m2 with m1 ≤ m2, both powers of two.
  int32_t log2B = 0;
  while ((int32_t(1) << log2B) < b) ++log2B;
  m1_ = int32_t(1) << (log2B / 2);
  m2_ = b / m1_;
  // Rows lie one cache line further apart than their length: with a stride
  // of a power of two, the values of a column would all fall into the same
  // few cache sets.
  rowStride_ = m2_ + 8;

  // About 2,048 complex values of work per step (a little more where a
  // column chunk must span whole cache lines).
  constexpr int32_t kStepValues = 2048;
  auto fit = [](int32_t v, int32_t lo, int32_t hi) { return std::min(hi, std::max(lo, v)); };
  loadRows_ = fit(kStepValues / m2_, 1, m1_);
  columnChunk_ = fit(kStepValues / m1_, 8, m2_);
  rowChunk_ = fit(kStepValues / m2_, 1, m1_);
  pairChunk_ = fit(kStepValues / (2 * m2_), 1, m1_ / 2 + 1);
  outputRows_ = fit(kStepValues / m2_, 1, m1_ / 2);
  loadSteps_ = m1_ / loadRows_;
  columnSteps_ = m2_ / columnChunk_;
  rowSteps_ = m1_ / rowChunk_;
  pairSteps_ = (m1_ / 2 + 1 + pairChunk_ - 1) / pairChunk_;
  outputSteps_ = (m1_ / 2) / outputRows_;

  {
    fftwf_iodim columnDim{m1_, rowStride_, rowStride_};
    fftwf_iodim columnMany{columnChunk_, 1, 1};
    fftwf_iodim rowDim{m2_, 1, 1};
    fftwf_iodim rowMany{rowChunk_, rowStride_, rowStride_};
    fftwf_complex* z = complexAt(lower);
    std::lock_guard<std::mutex> lock(plannerMutex());
    plans_->columns = fftwf_plan_guru_dft(1, &columnDim, 1, &columnMany, z, z, FFTW_FORWARD, kPlanFlags);
    plans_->rows = fftwf_plan_guru_dft(1, &rowDim, 1, &rowMany, z, z, FFTW_FORWARD, kPlanFlags);
    plans_->columnsInverse = fftwf_plan_guru_dft(1, &columnDim, 1, &columnMany, z, z, FFTW_BACKWARD, kPlanFlags);
    plans_->rowsInverse = fftwf_plan_guru_dft(1, &rowDim, 1, &rowMany, z, z, FFTW_BACKWARD, kPlanFlags);
    if (plans_->columns == nullptr || plans_->rows == nullptr || plans_->columnsInverse == nullptr ||
        plans_->rowsInverse == nullptr)
      return false;
  }

  // Twiddles in double precision, rounded once: W_B^(k1·n2) = W_N^(2·k1·n2)
  // for the four-step transform, and the split's W_N^k at the packed
  // position of bin k.
  if (!twiddle_.allocate(2 * size_t(b)) || !splitRe_.allocate(size_t(b)) || !splitIm_.allocate(size_t(b))) return false;
  const double step = 6.283185307179586476925286766559 / double(n);
  for (int32_t k1 = 0; k1 < m1_; ++k1) {
    for (int32_t n2 = 0; n2 < m2_; ++n2) {
      const double angle = step * double((2 * k1 * n2) & (n - 1));
      twiddle_.data()[2 * (k1 * m2_ + n2)] = float(std::cos(angle));
      twiddle_.data()[2 * (k1 * m2_ + n2) + 1] = float(-std::sin(angle));
    }
  }
  for (int32_t p = 0; p < b; ++p) {
    const double angle = step * double(binOfPackedIndex(p));
    splitRe_.data()[p] = float(std::cos(angle));
    splitIm_.data()[p] = float(-std::sin(angle));
  }
  setStepCounts(loadSteps_ + columnSteps_ + rowSteps_ + pairSteps_,
                pairSteps_ + rowSteps_ + columnSteps_ + outputSteps_);
  return true;
}

void FftwFft::forward(const FftJob& job, int32_t first, int32_t last) noexcept {
  first = std::max(first, int32_t(0));
  last = std::min(last, forwardSteps());
  for (int32_t c = 0; c < job.channels; ++c) {
    const FftChannel& ch = job.channel[c];
    for (int32_t s = first; s < last; ++s) {
      if (m1_ == 0)
        forwardDirect(job, ch);
      else
        forwardStep(job, ch, s);
    }
  }
}

void FftwFft::inverse(const FftJob& job, int32_t first, int32_t last) noexcept {
  first = std::max(first, int32_t(0));
  last = std::min(last, inverseSteps());
  for (int32_t c = 0; c < job.channels; ++c) {
    const FftChannel& ch = job.channel[c];
    for (int32_t s = first; s < last; ++s) {
      if (m1_ == 0)
        inverseDirect(job, ch);
      else
        inverseStep(job, ch, s);
    }
  }
}

void FftwFft::forwardDirect(const FftJob& job, const FftChannel& ch) const noexcept {
  const int32_t b = partitionSize();
  float* in = ch.work;
  float* bins = ch.work + workStride(b);
  readRing(ch.inputRing, job.inputMask, job.inputStart, in, 2 * b);
  fftwf_execute_dft_r2c(plans_->realForward, in, complexAt(bins));
  float* re = ch.spectrumRe;
  float* im = ch.spectrumIm;
  for (int32_t k = 0; k < b; ++k) {
    re[k] = bins[2 * k];
    im[k] = bins[2 * k + 1];
  }
  im[0] = bins[2 * b];  // the Nyquist bin, real
}

void FftwFft::inverseDirect(const FftJob& job, const FftChannel& ch) const noexcept {
  const int32_t b = partitionSize();
  const float* re = ch.product;
  const float* im = ch.product + productStride(b);
  float* bins = ch.work + workStride(b);
  for (int32_t k = 0; k < b; ++k) {
    bins[2 * k] = re[k];
    bins[2 * k + 1] = im[k];
  }
  bins[1] = 0.0f;
  bins[2 * b] = im[0];
  bins[2 * b + 1] = 0.0f;
  fftwf_execute_dft_c2r(plans_->realInverse, complexAt(bins), ch.work);
  addToRing(ch.outputRing, job.outputMask, job.outputStart, ch.work + b, b);
}

// One pair of bins k (position p) and B − k (position q); p == q for the bin
// B/2, which pairs with itself. With A = Z[k] + conj Z[B−k] and
// D = Z[k] − conj Z[B−k]:
//   forward: T = −i·W^k·D, X[k] = (A + T)/2, X[B−k] = conj(A − T)/2
//   inverse: T = i·conj(W^k)·D, Z[k] = A + T, Z[B−k] = conj(A − T)
// Row 0 holds bins m1·k2 and carries DC and Nyquist at bin 0; row m1/2 pairs
// with itself; other rows k1 pair with rows m1 − k1, reversed.
template <typename Pair>
static void forEachPair(int32_t m1, int32_t m2, int32_t firstPair, int32_t lastPair, Pair pair) noexcept {
  // pair(p, q) with packed positions p = m2·k1 + k2.
  for (int32_t pr = firstPair; pr < lastPair; ++pr) {
    if (pr == 0) {
      for (int32_t k2 = 1; k2 <= m2 / 2; ++k2) pair(k2, m2 - k2);
    } else if (pr == m1 / 2) {
      const int32_t row = pr * m2;
      for (int32_t k2 = 0; k2 < m2 / 2; ++k2) pair(row + k2, row + m2 - 1 - k2);
    } else {
      const int32_t row = pr * m2;
      const int32_t mirror = (m1 - pr) * m2 + m2 - 1;
      for (int32_t k2 = 0; k2 < m2; ++k2) pair(row + k2, mirror - k2);
    }
  }
}

void FftwFft::splitForward(const float* z, float* xRe, float* xIm, int32_t firstPair, int32_t lastPair) const noexcept {
  const float* wr = splitRe_.data();
  const float* wi = splitIm_.data();
  const int32_t m2 = m2_, stride = rowStride_;
  // Packed position p = m2·k1 + k2 lies at complex index stride·k1 + k2.
  auto at = [m2, stride](int32_t p) { return 2 * (p + (p / m2) * (stride - m2)); };
  if (firstPair == 0) {
    xRe[0] = z[0] + z[1];
    xIm[0] = z[0] - z[1];
  }
  forEachPair(m1_, m2_, firstPair, lastPair, [&](int32_t p, int32_t q) {
    const float* zp = z + at(p);
    const float* zq = z + at(q);
    const float ar = zp[0] + zq[0], ai = zp[1] - zq[1];
    const float dr = zp[0] - zq[0], di = zp[1] + zq[1];
    // W·D, then times −i: (x + iy)(−i) = y − ix
    const float xr = wr[p] * dr - wi[p] * di, xi = wr[p] * di + wi[p] * dr;
    xRe[p] = (ar + xi) * 0.5f;
    xIm[p] = (ai - xr) * 0.5f;
    if (q != p) {
      xRe[q] = (ar - xi) * 0.5f;
      xIm[q] = (-xr - ai) * 0.5f;
    }
  });
}

void FftwFft::splitInverse(const float* yRe, const float* yIm, float* z, int32_t firstPair,
                           int32_t lastPair) const noexcept {
  const float* wr = splitRe_.data();
  const float* wi = splitIm_.data();
  const int32_t m2 = m2_, stride = rowStride_;
  auto at = [m2, stride](int32_t p) { return 2 * (p + (p / m2) * (stride - m2)); };
  if (firstPair == 0) {
    const float dc = yRe[0], nyquist = yIm[0];
    z[0] = dc + nyquist;
    z[1] = dc - nyquist;
  }
  forEachPair(m1_, m2_, firstPair, lastPair, [&](int32_t p, int32_t q) {
    const float ar = yRe[p] + yRe[q], ai = yIm[p] - yIm[q];
    const float dr = yRe[p] - yRe[q], di = yIm[p] + yIm[q];
    // conj(W)·D, then times i: (x + iy)i = −y + ix
    const float xr = wr[p] * dr + wi[p] * di, xi = wr[p] * di - wi[p] * dr;
    float* zp = z + at(p);
    zp[0] = ar - xi;
    zp[1] = ai + xr;
    if (q != p) {
      float* zq = z + at(q);
      zq[0] = ar + xi;
      zq[1] = xr - ai;
    }
  });
}

void FftwFft::forwardStep(const FftJob& job, const FftChannel& ch, int32_t step) const noexcept {
  float* z = ch.work;  // B interleaved complex values
  const int32_t m1 = m1_, m2 = m2_;
  if (step < loadSteps_) {
    // z[n] = x[2n] + i·x[2n+1]: the real samples as they lie, row by row.
    for (int32_t r = step * loadRows_; r < (step + 1) * loadRows_; ++r)
      readRing(ch.inputRing, job.inputMask, job.inputStart + 2 * r * m2, z + 2 * r * rowStride_, 2 * m2);
    return;
  }
  step -= loadSteps_;
  if (step < columnSteps_) {
    const int32_t c0 = step * columnChunk_;
    fftwf_execute_dft(plans_->columns, complexAt(z + 2 * c0), complexAt(z + 2 * c0));
    for (int32_t k1 = 1; k1 < m1; ++k1) {
      float* x = z + 2 * (k1 * rowStride_ + c0);
      const float* tw = twiddle_.data() + 2 * (k1 * m2 + c0);
      for (int32_t j = 0; j < 2 * columnChunk_; j += 2) {
        const float xr = x[j], xi = x[j + 1];
        x[j] = xr * tw[j] - xi * tw[j + 1];
        x[j + 1] = xr * tw[j + 1] + xi * tw[j];
      }
    }
    return;
  }
  step -= columnSteps_;
  if (step < rowSteps_) {
    const int32_t o = 2 * step * rowChunk_ * rowStride_;
    fftwf_execute_dft(plans_->rows, complexAt(z + o), complexAt(z + o));
    return;
  }
  step -= rowSteps_;
  const int32_t firstPair = step * pairChunk_;
  splitForward(z, ch.spectrumRe, ch.spectrumIm, firstPair, std::min(firstPair + pairChunk_, m1 / 2 + 1));
}

void FftwFft::inverseStep(const FftJob& job, const FftChannel& ch, int32_t step) const noexcept {
  const int32_t b = partitionSize();
  float* z = ch.work;
  const int32_t m1 = m1_, m2 = m2_;
  if (step < pairSteps_) {
    const int32_t firstPair = step * pairChunk_;
    splitInverse(ch.product, ch.product + productStride(b), z, firstPair, std::min(firstPair + pairChunk_, m1 / 2 + 1));
    return;
  }
  step -= pairSteps_;
  if (step < rowSteps_) {
    const int32_t r0 = step * rowChunk_;
    fftwf_execute_dft(plans_->rowsInverse, complexAt(z + 2 * r0 * rowStride_), complexAt(z + 2 * r0 * rowStride_));
    for (int32_t k1 = std::max(r0, int32_t(1)); k1 < r0 + rowChunk_; ++k1) {  // row 0 has unit twiddles
      float* x = z + 2 * k1 * rowStride_;
      const float* tw = twiddle_.data() + 2 * k1 * m2;
      for (int32_t j = 0; j < 2 * m2; j += 2) {
        const float xr = x[j], xi = x[j + 1];
        x[j] = xr * tw[j] + xi * tw[j + 1];
        x[j + 1] = xi * tw[j] - xr * tw[j + 1];
      }
    }
    return;
  }
  step -= rowSteps_;
  if (step < columnSteps_) {
    const int32_t c0 = step * columnChunk_;
    fftwf_execute_dft(plans_->columnsInverse, complexAt(z + 2 * c0), complexAt(z + 2 * c0));
    return;
  }
  step -= columnSteps_;
  // Rows m1/2 … m1 − 1 hold z[m] = y[2m] + i·y[2m+1] for m ≥ B/2: the time
  // samples B … 2B − 1 as they lie.
  for (int32_t r = m1 / 2 + step * outputRows_; r < m1 / 2 + (step + 1) * outputRows_; ++r)
    addToRing(ch.outputRing, job.outputMask, job.outputStart + 2 * r * m2 - b, z + 2 * r * rowStride_, 2 * m2);
}

}  // namespace VL::DSP
