#include "dsp/base/convolution/convolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/convolution/convolution_fft.h"
#include "dsp/base/convolution/lanes.h"

namespace VL::DSP {

using Lanes::load;
using Lanes::splat;
using Lanes::store;
using Lanes::V4;

namespace {

// A pass never crosses a multiple of this many samples: the partition size
// of the first segment, which every other partition size is a multiple of,
// so every segment's cycle begins at the start of a pass.
constexpr int32_t kPass = 64;
constexpr int32_t kHeadVectors = kConvolutionHeadLength / 4;  // 32

constexpr std::size_t kAlignment = 64;

// Buffers start on 64-byte boundaries.
constexpr std::size_t roundUp16(std::size_t floats) noexcept { return (floats + 15) & ~std::size_t(15); }

inline int64_t ceilDiv(int64_t a, int64_t b) noexcept { return (a + b - 1) / b; }

int32_t nextPowerOfTwo(int64_t v) noexcept {
  int64_t p = 1;
  while (p < v) p <<= 1;
  return int32_t(p);
}

// Samples reserved for the product of the first partition: 2 for the
// first segment, trunc((ln B − 2)²) in single precision for the others,
// but at least B/16. The product (B/4 four-bin groups per channel) is about
// a tenth of the forward transform's work; squeezed into (ln B − 2)²
// samples it fell into one block from B = 8,192 up (82 samples at B =
// 65,536: that block took five times the median). A sixteenth of the cycle
// gives it about its share of the time before B/2. Only when the work is
// done moves; the output is the same to the bit.
int32_t productSamples(int32_t b, bool first) noexcept {
  if (first) return 2;
  const float t = std::log(float(b)) - 2.0f;
  return std::max(int32_t(t * t), b / 16);
}

}  // namespace

struct Convolver::Segment {
  // Constants of the layout.
  int32_t b = 0;                   // partition size B
  int32_t p = 0;                   // partition count P
  int32_t start = 0;               // S, the first tap
  int32_t spectrumOffset = 0;      // where its spectra begin in the spectrum arrays
  int32_t forwardEnd = 0;          // F = B/2 − q: the forward transform is done by then
  int32_t groups = 0;              // B/4 four-bin groups per spectrum
  int32_t accumulationGroups = 0;  // (P − 1) × B/4
  int32_t accumulationStart = 0;   // phase from which the accumulation runs
  std::unique_ptr<ConvolutionFft> fft;

  struct Channel {
    float* sums[2] = {};       // older partitions' sums (2B each: real, then imaginary), building and complete
    float* product = nullptr;  // 2 × productStride(B)
    float* delayRe = nullptr;  // P spectra of B values: the input's spectra, newest first
    float* delayIm = nullptr;
    float* work = nullptr;             // 2 × workStride(B)
    const float* spectraRe = nullptr;  // its impulse spectra, partition p at p × B
    const float* spectraIm = nullptr;
  } channel[2];

  // Processing state, restarted by onReset.
  int32_t phase = 0;       // samples of the current cycle already processed
  int32_t cycleStart = 0;  // ring position at which the current cycle began
  int32_t newest = 0;      // delay-line slot of this cycle's spectrum
  int32_t complete = 0;    // which of the two sums is complete (the other is being built)
  int32_t forwardDone = 0, productDone = 0, inverseDone = 0, accumulationDone = 0;
  // Cycles completed since the restart, counted up to max(P, 2): the
  // spectrum made in cycle c (its input began before the restart when
  // c = 0) stays unused, so a delay-line slot, the sums and the product are
  // read only once this cycle's work has written them.
  int32_t cycles = 0;
};

struct Convolver::Layout {
  int32_t row = -1;
  int32_t channels = 0;
  PartitionScheme scheme{};
  void* block = nullptr;
  std::size_t bytes = 0;
  int32_t inputLength = 0;   // R_in = 4 × B of the last segment
  int32_t outputLength = 0;  // R_out ≥ R_in, long enough for the last segment's outputs
  int32_t segmentCount = 0;
  Segment segments[7];

  struct Channel {
    float* inputRing = nullptr;     // R_in: the latest input samples
    float* outputRing = nullptr;    // R_out: the segments' contributions to coming outputs
    float* headSums = nullptr;      // 32 vectors of 4: partial sums of the head filter
    float* headTaps = nullptr;      // 32 vectors of 4: (h[k], h[k+32], h[k+64], h[k+96]), taps 0, 1 zero
    float* boundaryTaps = nullptr;  // (h[0] + h[1]) / 2, (h[0] − h[1]) / 2
    float* spectraRe = nullptr;     // T − 128: the packed spectra of every segment's partitions
    float* spectraIm = nullptr;
  } channel[2];

  int32_t position = 0;      // ring position of the next sample (0 … R_out − 1)
  int32_t headPosition = 0;  // head sum of the current sample (0 … 31)

  // The restart clears the rings as the engine runs, a little ahead of what
  // each pass reads or adds to: the input ring backwards from its end (the
  // samples before the restart that the first cycles' transforms read), the
  // output ring forwards from 0 at `clearRate` samples per processed sample,
  // which keeps ahead of every segment's first results (a segment adds up to
  // S + B samples ahead of its cycle's start, S/B ≤ clearRate − 1).
  bool clearing = false;
  int32_t clearRate = 1;
  int64_t sinceRestart = 0;   // samples processed since the restart
  int32_t inputCleared = 0;   // ring samples cleared before position 0 (up to B of the last segment)
  int32_t outputCleared = 0;  // ring samples cleared from position 0 on (up to R_out)
};

Convolver::Convolver() noexcept = default;

Convolver::~Convolver() { freeLayout(layout_); }

void* Convolver::allocateBlock(std::size_t bytes) noexcept {
  return ::operator new(bytes, std::align_val_t(kAlignment), std::nothrow);
}

void Convolver::freeLayout(Layout* layout) noexcept {
  if (layout == nullptr) return;
  if (layout->block != nullptr) ::operator delete(layout->block, std::align_val_t(kAlignment), std::nothrow);
  delete layout;
}

int32_t Convolver::schemeRow() const noexcept { return layout_ != nullptr ? layout_->row : -1; }
int32_t Convolver::layoutChannels() const noexcept { return layout_ != nullptr ? layout_->channels : -1; }
const void* Convolver::workingBlock() const noexcept { return layout_ != nullptr ? layout_->block : nullptr; }
std::size_t Convolver::workingBlockBytes() const noexcept { return layout_ != nullptr ? layout_->bytes : 0; }

// --- lifecycle -------------------------------------------------------------

bool Convolver::onInitialize() {
  // No layout: the next setImpulseResponse makes a new working block.
  freeLayout(layout_);
  layout_ = nullptr;
  return true;
}

void Convolver::onRelease() {
  freeLayout(layout_);
  layout_ = nullptr;
}

void Convolver::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  gainRamp_.setRampLength(double(sampleRate), blockSize);
}

void Convolver::onReset() {
  if (layout_ != nullptr) resetLayout(*layout_);
}

void Convolver::onActivate(bool fade) noexcept {
  if (fade) return;
  gainRamp_.snapToTargets();
  gainRamp_.pending = true;
  gainRamp_.rampState = ParameterRamp<4>::kRequested;
}

void Convolver::onDeactivate(bool fade) noexcept {
  gainRamp_.setTarget(0, 1.0f);
  gainRamp_.setTarget(1, 1.0f);
  if (!fade) gainRamp_.snapToTargets();
}

void Convolver::advanceBypassFade() noexcept { EffectBase::advanceBypassFade(gainRamp_); }

// --- set-up ----------------------------------------------------------------

Convolver::Layout* Convolver::buildLayout(int32_t row, int32_t channels) noexcept {
  const PartitionScheme& scheme = partitionSchemes()[size_t(row)];
  Layout* layout = nullptr;
  try {
    layout = new Layout;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  layout->row = row;
  layout->channels = channels;
  layout->scheme = scheme;
  layout->segmentCount = scheme.segmentCount;

  // Segment constants.
  int64_t tap = kConvolutionHeadLength;
  for (int32_t j = 0; j < scheme.segmentCount; ++j) {
    Segment& s = layout->segments[j];
    s.b = scheme.segments[j].partitionSize;
    s.p = scheme.segments[j].partitionCount;
    s.start = int32_t(tap);
    s.spectrumOffset = int32_t(tap - kConvolutionHeadLength);
    s.forwardEnd = s.b / 2 - productSamples(s.b, j == 0);
    s.groups = s.b / 4;
    s.accumulationGroups = (s.p - 1) * s.groups;
    // The accumulation ends with partition 1, which needs this cycle's
    // spectrum: spread over the whole cycle it reaches partition 1 after
    // B/2 when there are at least two older partitions; otherwise it waits
    // for the second half.
    s.accumulationStart = s.p >= 3 ? 0 : s.b / 2;
    tap += int64_t(s.b) * s.p;
  }
  for (int32_t j = 0; j < scheme.segmentCount; ++j) {
    const Segment& s = layout->segments[j];
    layout->clearRate = std::max(layout->clearRate, 1 + int32_t(ceilDiv(s.start, s.b)));
  }
  const Segment& last = layout->segments[scheme.segmentCount - 1];
  layout->inputLength = 4 * last.b;
  // The last segment's outputs are due up to S + B − 1 samples after its
  // cycle began: the output ring must hold that far ahead (4B is not enough
  // for the seven-segment rows).
  layout->outputLength = nextPowerOfTwo(std::max<int64_t>(layout->inputLength, int64_t(last.start) + last.b));

  // Size of the working block, in floats.
  const std::size_t spectra = roundUp16(std::size_t(scheme.total - kConvolutionHeadLength));
  const std::size_t perChannel = std::size_t(layout->inputLength) + std::size_t(layout->outputLength) +
                                 4 * kHeadVectors + 4 * kHeadVectors + 16 + 2 * spectra;
  std::size_t perSegment = 0;
  for (int32_t j = 0; j < scheme.segmentCount; ++j) {
    const Segment& s = layout->segments[j];
    perSegment += 2 * roundUp16(2 * std::size_t(s.b)) + 2 * std::size_t(ConvolutionFft::productStride(s.b)) +
                  2 * std::size_t(s.p) * std::size_t(s.b) + 2 * std::size_t(ConvolutionFft::workStride(s.b));
  }
  const std::size_t floats = std::size_t(channels) * (perChannel + perSegment);
  if (floats > kMaxWorkingBlockBytes / sizeof(float)) {
    freeLayout(layout);
    return nullptr;
  }
  layout->bytes = floats * sizeof(float);
  layout->block = allocateBlock(layout->bytes);
  if (layout->block == nullptr) {
    freeLayout(layout);
    return nullptr;
  }

  // Buffer pointers: the channels' buffers, then each segment's.
  float* at = static_cast<float*>(layout->block);
  auto take = [&at](std::size_t count) {
    float* p = at;
    at += roundUp16(count);
    return p;
  };
  for (int32_t c = 0; c < channels; ++c) {
    Layout::Channel& ch = layout->channel[c];
    ch.inputRing = take(std::size_t(layout->inputLength));
    ch.outputRing = take(std::size_t(layout->outputLength));
    ch.headSums = take(4 * kHeadVectors);
    ch.headTaps = take(4 * kHeadVectors);
    ch.boundaryTaps = take(2);
    ch.spectraRe = take(spectra);
    ch.spectraIm = take(spectra);
  }
  for (int32_t j = 0; j < scheme.segmentCount; ++j) {
    Segment& s = layout->segments[j];
    for (int32_t c = 0; c < channels; ++c) {
      Segment::Channel& sc = s.channel[c];
      sc.sums[0] = take(2 * std::size_t(s.b));
      sc.sums[1] = take(2 * std::size_t(s.b));
      sc.product = take(2 * std::size_t(ConvolutionFft::productStride(s.b)));
      sc.delayRe = take(std::size_t(s.p) * std::size_t(s.b));
      sc.delayIm = take(std::size_t(s.p) * std::size_t(s.b));
      sc.work = take(2 * std::size_t(ConvolutionFft::workStride(s.b)));
      sc.spectraRe = layout->channel[c].spectraRe + s.spectrumOffset;
      sc.spectraIm = layout->channel[c].spectraIm + s.spectrumOffset;
    }
  }

  if (at > static_cast<float*>(layout->block) + floats) {  // the sizes above and the buffers must agree
    freeLayout(layout);
    return nullptr;
  }

  // The transforms (FFTW plans are made here, on the loader thread).
  for (int32_t j = 0; j < scheme.segmentCount; ++j) {
    Segment& s = layout->segments[j];
    s.fft = makeConvolutionFft(s.b, preferredFftBackend(s.b));
    if (s.fft == nullptr) {
      freeLayout(layout);
      return nullptr;
    }
  }
  return layout;
}

bool Convolver::setImpulseResponse(const float* const* channels, int32_t count, int64_t length) noexcept {
  if (channels == nullptr || count < 1 || count > 2 || length < 0) return false;
  length = std::min(length, kMaxImpulseLength);
  for (int32_t c = 0; c < count; ++c)
    if (channels[c] == nullptr && length > 0) return false;

  const int32_t row = choosePartitionScheme(length);
  Layout* target = layout_;
  const bool fresh = layout_ == nullptr || layout_->row != row || layout_->channels != count;
  if (fresh) {
    target = buildLayout(row, count);
    if (target == nullptr) return false;
  }

  // Scratch for the partition transforms; nothing can fail after this.
  std::size_t scratchFloats = 0;
  for (int32_t j = 0; j < target->segmentCount; ++j)
    scratchFloats = std::max(scratchFloats, target->segments[j].fft->partitionScratchFloats());
  AlignedBuffer scratch;
  if (!scratch.allocate(scratchFloats)) {
    if (fresh) freeLayout(target);
    return false;
  }

  for (int32_t c = 0; c < count; ++c) {
    const float* h = channels[c];
    auto tapAt = [h, length](int64_t k) { return k < length ? h[k] : 0.0f; };
    Layout::Channel& ch = target->channel[c];
    // Head: vector k holds taps k, k + 32, k + 64, k + 96; taps 0 and 1 go
    // through the two-tap butterfly instead.
    for (int32_t k = 0; k < kHeadVectors; ++k)
      for (int32_t l = 0; l < 4; ++l) ch.headTaps[4 * k + l] = (k < 2 && l == 0) ? 0.0f : tapAt(k + 32 * l);
    const float h0 = tapAt(0), h1 = tapAt(1);
    ch.boundaryTaps[0] = (h0 + h1) * 0.5f;
    ch.boundaryTaps[1] = (h0 - h1) * 0.5f;
    // Segments: every partition through the forward transform, scaled.
    for (int32_t j = 0; j < target->segmentCount; ++j) {
      Segment& s = target->segments[j];
      for (int32_t p = 0; p < s.p; ++p) {
        const int64_t first = int64_t(s.start) + int64_t(p) * s.b;
        const int32_t samples = int32_t(std::clamp(length - first, int64_t(0), int64_t(s.b)));
        float* re = ch.spectraRe + s.spectrumOffset + std::size_t(p) * std::size_t(s.b);
        float* im = ch.spectraIm + s.spectrumOffset + std::size_t(p) * std::size_t(s.b);
        s.fft->transformPartition(samples > 0 ? h + first : nullptr, samples, re, im, scratch.data());
      }
    }
  }

  if (fresh) {
    // A new block holds whatever the allocator left: its signal state is
    // cleared here, on the loader thread, before anything can read it.
    clearLayout(*target);
    resetLayout(*target);
    freeLayout(layout_);
    layout_ = target;
  }
  return true;
}

void Convolver::clearLayout(Layout& layout) noexcept {
  for (int32_t c = 0; c < layout.channels; ++c) {
    Layout::Channel& ch = layout.channel[c];
    std::fill(ch.inputRing, ch.inputRing + layout.inputLength, 0.0f);
    std::fill(ch.outputRing, ch.outputRing + layout.outputLength, 0.0f);
  }
  for (int32_t j = 0; j < layout.segmentCount; ++j) {
    Segment& s = layout.segments[j];
    for (int32_t c = 0; c < layout.channels; ++c) {
      Segment::Channel& sc = s.channel[c];
      std::fill(sc.sums[0], sc.sums[0] + 2 * s.b, 0.0f);
      std::fill(sc.sums[1], sc.sums[1] + 2 * s.b, 0.0f);
      std::fill(sc.product, sc.product + 2 * ConvolutionFft::productStride(s.b), 0.0f);
      std::fill(sc.delayRe, sc.delayRe + std::size_t(s.p) * std::size_t(s.b), 0.0f);
      std::fill(sc.delayIm, sc.delayIm + std::size_t(s.p) * std::size_t(s.b), 0.0f);
      std::fill(sc.work, sc.work + 2 * ConvolutionFft::workStride(s.b), 0.0f);
    }
  }
}

void Convolver::resetLayout(Layout& layout) noexcept {
  layout.position = 0;
  layout.headPosition = 0;
  for (int32_t c = 0; c < layout.channels; ++c) {
    Layout::Channel& ch = layout.channel[c];
    std::fill(ch.headSums, ch.headSums + 4 * kHeadVectors, 0.0f);
  }
  for (int32_t j = 0; j < layout.segmentCount; ++j) {
    Segment& s = layout.segments[j];
    s.phase = 0;
    s.cycleStart = 0;
    s.newest = 0;
    s.complete = 0;
    s.forwardDone = s.productDone = s.inverseDone = s.accumulationDone = 0;
    s.cycles = 0;
  }
  layout.sinceRestart = 0;
  layout.inputCleared = 0;
  layout.outputCleared = 0;
  layout.clearing = true;
}

void Convolver::clearAhead(Layout& layout, int32_t frames) noexcept {
  const int64_t end = layout.sinceRestart + frames;
  const int32_t lastB = layout.segments[layout.segmentCount - 1].b;
  // Input: the B samples before the restart of every segment, by the time
  // its second cycle (which reads them) begins.
  const int32_t inputTarget = int32_t(std::min<int64_t>(lastB, end));
  // Output: ahead of this pass's reads and of every add a segment past its
  // first cycle can make in it (its cycle's start + S).
  int64_t outputTarget = std::max<int64_t>(end, end * layout.clearRate);
  for (int32_t j = 0; j < layout.segmentCount; ++j) {
    const Segment& s = layout.segments[j];
    if (s.cycles > 0) outputTarget = std::max<int64_t>(outputTarget, layout.sinceRestart - s.phase + s.start);
  }
  outputTarget = std::min<int64_t>(outputTarget, layout.outputLength);
  for (int32_t c = 0; c < layout.channels; ++c) {
    Layout::Channel& ch = layout.channel[c];
    std::fill(ch.inputRing + (layout.inputLength - inputTarget),
              ch.inputRing + (layout.inputLength - layout.inputCleared), 0.0f);
    std::fill(ch.outputRing + layout.outputCleared, ch.outputRing + outputTarget, 0.0f);
  }
  layout.inputCleared = inputTarget;
  layout.outputCleared = int32_t(outputTarget);
  layout.sinceRestart = end;
  layout.clearing = layout.inputCleared < lastB || layout.outputCleared < layout.outputLength;
}

// --- processing ------------------------------------------------------------

namespace {

// sum = h × x (+ sum), complex, four bins at a time, over groups
// [first, last) of B/4; element 0 holds two real values (DC and Nyquist),
// multiplied apart.
inline void multiplyAdd(const float* hr, const float* hi, const float* xr, const float* xi, const float* addRe,
                        const float* addIm, float* outRe, float* outIm, int32_t first, int32_t last) noexcept {
  float dc = 0.0f, nyquist = 0.0f;
  const bool hasZero = first == 0;
  if (hasZero) {
    dc = hr[0] * xr[0];
    nyquist = hi[0] * xi[0];
    if (addRe != nullptr) {
      dc = dc + addRe[0];
      nyquist = nyquist + addIm[0];
    }
  }
  // Two loops rather than a test per group: this is the engine's hottest
  // loop (the delay-line accumulation runs through it).
  if (addRe != nullptr) {
    for (int32_t g = first; g < last; ++g) {
      const int32_t k = 4 * g;
      const V4 a = load(hr + k), b = load(hi + k), c = load(xr + k), d = load(xi + k);
      store(outRe + k, (a * c - b * d) + load(addRe + k));
      store(outIm + k, (a * d + b * c) + load(addIm + k));
    }
  } else {
    for (int32_t g = first; g < last; ++g) {
      const int32_t k = 4 * g;
      const V4 a = load(hr + k), b = load(hi + k), c = load(xr + k), d = load(xi + k);
      store(outRe + k, a * c - b * d);
      store(outIm + k, a * d + b * c);
    }
  }
  if (hasZero) {
    outRe[0] = dc;
    outIm[0] = nyquist;
  }
}

}  // namespace

void Convolver::advanceSegment(Segment& s, int32_t frames) noexcept {
  Layout& layout = *layout_;
  if (s.phase == 0) s.cycleStart = layout.position;
  const int32_t e = s.phase + frames;  // ≤ B: passes never cross a cycle's end
  const int32_t half = s.b / 2;

  FftJob job;
  job.channels = layout.channels;
  job.inputMask = layout.inputLength - 1;
  job.inputStart = (s.cycleStart - 2 * s.b) & job.inputMask;
  job.outputMask = layout.outputLength - 1;
  job.outputStart = (s.cycleStart + s.start - s.b) & job.outputMask;
  const std::size_t slot = std::size_t(s.newest) * std::size_t(s.b);
  for (int32_t c = 0; c < layout.channels; ++c) {
    FftChannel& fc = job.channel[c];
    Segment::Channel& sc = s.channel[c];
    fc.inputRing = layout.channel[c].inputRing;
    fc.outputRing = layout.channel[c].outputRing;
    fc.work = sc.work;
    fc.spectrumRe = sc.delayRe + slot;
    fc.spectrumIm = sc.delayIm + slot;
    fc.product = sc.product;
  }
  ConvolutionFft& fft = *s.fft;

  // The first cycle after a restart transforms input from before it: its
  // spectrum, product and results stay out (they would be those of
  // silence), and so do the partitions whose spectra are older than the
  // restart.
  const bool running = s.cycles > 0;

  // Forward transform of the block that ended when the cycle began, by F.
  const int32_t forwardSteps = fft.forwardSteps();
  const int32_t forwardDue =
      e >= s.forwardEnd ? forwardSteps : int32_t(ceilDiv(int64_t(forwardSteps) * e, s.forwardEnd));
  if (forwardDue > s.forwardDone) {
    if (running) fft.forward(job, s.forwardDone, forwardDue);
    s.forwardDone = forwardDue;
  }

  // Product of the newest spectrum with partition 0, plus the older
  // partitions' sums (built by the previous cycle from at least one
  // spectrum made since the restart), between F and B/2.
  if (e > s.forwardEnd && s.productDone < s.groups) {
    const int32_t due =
        e >= half ? s.groups : int32_t(ceilDiv(int64_t(s.groups) * (e - s.forwardEnd), half - s.forwardEnd));
    if (due > s.productDone) {
      const bool withSums = s.cycles >= 2 && s.p >= 2;
      for (int32_t c = 0; running && c < layout.channels; ++c) {
        Segment::Channel& sc = s.channel[c];
        const float* sums = withSums ? sc.sums[s.complete] : nullptr;
        multiplyAdd(sc.spectraRe, sc.spectraIm, sc.delayRe + slot, sc.delayIm + slot, sums,
                    withSums ? sums + s.b : nullptr, sc.product, sc.product + ConvolutionFft::productStride(s.b),
                    s.productDone, due);
      }
      s.productDone = due;
    }
  }

  // Inverse transform into the output ring, between B/2 and B.
  if (e > half) {
    const int32_t inverseSteps = fft.inverseSteps();
    const int32_t due = e >= s.b ? inverseSteps : int32_t(ceilDiv(int64_t(inverseSteps) * (e - half), half));
    if (due > s.inverseDone) {
      if (running) fft.inverse(job, s.inverseDone, due);
      s.inverseDone = due;
    }
  }

  // The older partitions' sums for the next cycle: partitions P − 1 down to
  // 1, partition p with the spectrum of p − 1 cycles ago; partition 1 (this
  // cycle's spectrum) comes last, after the forward transform is done. In
  // cycle c after a restart only partitions 1 … c have spectra made since;
  // the highest of them starts the sums.
  if (s.accumulationGroups > 0 && e > s.accumulationStart) {
    const int32_t span = s.b - s.accumulationStart;
    const int32_t due = e >= s.b ? s.accumulationGroups
                                 : int32_t(ceilDiv(int64_t(s.accumulationGroups) * (e - s.accumulationStart), span));
    int32_t g = s.accumulationDone;
    while (g < due) {
      const int32_t partition = s.p - 1 - g / s.groups;
      const int32_t first = g % s.groups;
      const int32_t last = std::min(s.groups, first + (due - g));
      const int32_t from = (s.newest + 1 - partition + s.p) % s.p;
      const std::size_t spectrum = std::size_t(partition) * std::size_t(s.b);
      const std::size_t input = std::size_t(from) * std::size_t(s.b);
      const bool startsSums = partition == std::min(s.p - 1, s.cycles);
      for (int32_t c = 0; partition <= s.cycles && c < layout.channels; ++c) {
        Segment::Channel& sc = s.channel[c];
        float* sums = sc.sums[s.complete ^ 1];
        multiplyAdd(sc.spectraRe + spectrum, sc.spectraIm + spectrum, sc.delayRe + input, sc.delayIm + input,
                    startsSums ? nullptr : sums, startsSums ? nullptr : sums + s.b, sums, sums + s.b, first, last);
      }
      g += last - first;
    }
    s.accumulationDone = due;
  }

  s.phase = e;
  if (e == s.b) {
    // The cycle ends: the sums just built become the complete ones.
    s.phase = 0;
    s.newest = (s.newest + 1) % s.p;
    s.complete ^= 1;
    s.forwardDone = s.productDone = s.inverseDone = s.accumulationDone = 0;
    if (s.cycles < std::max(s.p, 2)) ++s.cycles;
  }
}

void Convolver::runHead(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames) noexcept {
  Layout& layout = *layout_;
  const int32_t inputMask = layout.inputLength - 1;
  const int32_t outputMask = layout.outputLength - 1;
  const int32_t channels = layout.channels;
  const float* in0 = inputs[0];
  const float* in1 = channels == 2 ? inputs[1] : nullptr;
  float* out0 = outputs[0];
  float* out1 = outputs[1];
  const int32_t end = offset + frames;
  int32_t n = offset;
  // Two samples at a time: every sum slot is loaded and stored once for
  // both, with the same operations in the same order as one sample at a
  // time (the slot read out after the first sample is read between its two
  // adds), so the results are the same bits.
  for (; n + 1 < end; n += 2) {
    const int32_t pos = layout.position;
    const int32_t a = layout.headPosition;
    const int32_t b = (a + 1) & (kHeadVectors - 1);
    // Read every input before writing any output: they may share arrays.
    const float x0[2] = {in0 != nullptr ? in0[n] : 0.0f, in1 != nullptr ? in1[n] : 0.0f};
    const float x1[2] = {in0 != nullptr ? in0[n + 1] : 0.0f, in1 != nullptr ? in1[n + 1] : 0.0f};
    float y0[2] = {0.0f, 0.0f}, y1[2] = {0.0f, 0.0f};
    for (int32_t c = 0; c < channels; ++c) {
      Layout::Channel& ch = layout.channel[c];
      const float xa = x0[c], xb = x1[c];
      const V4 va = splat(xa), vb = splat(xb);
      float* sums = ch.headSums;
      const float* taps = ch.headTaps;
      // Slot a: the first sample's add, its read-out, the second's add.
      V4 v = load(sums + 4 * a) + load(taps) * va;
      const float headA = v[0];
      v = V4{v[1], v[2], v[3], 0.0f} + load(taps + 4 * (kHeadVectors - 1)) * vb;
      store(sums + 4 * a, v);
      // Slot a + 1: both adds, then the second sample's read-out.
      v = (load(sums + 4 * b) + load(taps + 4) * va) + load(taps) * vb;
      const float headB = v[0];
      store(sums + 4 * b, V4{v[1], v[2], v[3], 0.0f});
      for (int32_t k = 2; k < kHeadVectors; ++k) {
        float* slot = sums + 4 * ((a + k) & (kHeadVectors - 1));
        store(slot, (load(slot) + load(taps + 4 * k) * va) + load(taps + 4 * (k - 1)) * vb);
      }
      const float prev = ch.inputRing[(pos - 1) & inputMask];
      ch.inputRing[pos & inputMask] = xa;
      ch.inputRing[(pos + 1) & inputMask] = xb;
      const float* bt = ch.boundaryTaps;
      float& ringA = ch.outputRing[pos & outputMask];
      y0[c] = bt[0] * (xa + prev) + ringA - bt[1] * (prev - xa) + headA;
      ringA = 0.0f;
      float& ringB = ch.outputRing[(pos + 1) & outputMask];
      y1[c] = bt[0] * (xb + xa) + ringB - bt[1] * (xa - xb) + headB;
      ringB = 0.0f;
    }
    if (out0 != nullptr) {
      out0[n] = y0[0];
      out0[n + 1] = y1[0];
    }
    if (out1 != nullptr) {
      out1[n] = channels == 2 ? y0[1] : y0[0];
      out1[n + 1] = channels == 2 ? y1[1] : y1[0];
    }
    layout.headPosition = (a + 2) & (kHeadVectors - 1);
    layout.position = (pos + 2) & outputMask;
  }
  for (; n < end; ++n) {
    const int32_t pos = layout.position;
    const int32_t a = layout.headPosition;
    // Read every input before writing any output: they may share arrays.
    float x[2] = {in0 != nullptr ? in0[n] : 0.0f, in1 != nullptr ? in1[n] : 0.0f};
    float y[2] = {0.0f, 0.0f};
    for (int32_t c = 0; c < channels; ++c) {
      Layout::Channel& ch = layout.channel[c];
      const float xc = x[c];
      ch.inputRing[pos & inputMask] = xc;
      // Sum slot (a + k) & 31, lane l collects the output due k + 32l
      // samples from now.
      const V4 xv = splat(xc);
      float* sums = ch.headSums;
      const float* taps = ch.headTaps;
      for (int32_t k = 0; k < kHeadVectors - a; ++k)
        store(sums + 4 * (a + k), load(sums + 4 * (a + k)) + load(taps + 4 * k) * xv);
      for (int32_t k = kHeadVectors - a; k < kHeadVectors; ++k)
        store(sums + 4 * (a + k - kHeadVectors), load(sums + 4 * (a + k - kHeadVectors)) + load(taps + 4 * k) * xv);
      float* now = sums + 4 * a;
      const float head = now[0];
      now[0] = now[1];
      now[1] = now[2];
      now[2] = now[3];
      now[3] = 0.0f;
      const float prev = ch.inputRing[(pos - 1) & inputMask];
      float& ring = ch.outputRing[pos & outputMask];
      const float* bt = ch.boundaryTaps;
      y[c] = bt[0] * (xc + prev) + ring - bt[1] * (prev - xc) + head;
      ring = 0.0f;
    }
    if (out0 != nullptr) out0[n] = y[0];
    if (out1 != nullptr) out1[n] = channels == 2 ? y[1] : y[0];
    layout.headPosition = (a + 1) & (kHeadVectors - 1);
    layout.position = (pos + 1) & outputMask;
  }
}

void Convolver::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || outputs == nullptr) return;
  if (layout_ == nullptr || inputs == nullptr) {
    // No impulse (or a failed set-up before any): silence.
    for (int32_t c = 0; c < 2; ++c)
      if (outputs[c] != nullptr) std::fill(outputs[c], outputs[c] + frames, 0.0f);
    return;
  }
  Layout& layout = *layout_;
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, kPass - (layout.position & (kPass - 1)));
    if (layout.clearing) clearAhead(layout, n);
    for (int32_t j = 0; j < layout.segmentCount; ++j) advanceSegment(layout.segments[j], n);
    runHead(inputs, outputs, done, n);
    done += n;
  }
}

}  // namespace VL::DSP
