#include "dsp/base/convolution/split_radix_fft.h"

#include <algorithm>
#include <new>

#include "dsp/base/convolution/lanes.h"
#include "dsp/base/convolution/twiddle_tables.h"

namespace VL::DSP {

using Lanes::load;
using Lanes::splat;
using Lanes::store;
using Lanes::V4;

namespace {

bool isPartitionSize(int32_t b) noexcept { return b >= 32 && b <= (1 << 20) && (b & (b - 1)) == 0; }

int32_t log2Of(int32_t v) noexcept {
  int32_t r = 0;
  while ((int32_t(1) << r) < v) ++r;
  return r;
}

// A node of the split-radix tree: `size` bins computed in place at
// positions base … base + size − 1; `real` while its data are real (the
// chain of even halves from the root of a forward transform).
struct Node {
  int32_t base;
  int32_t size;
  bool real;
};

}  // namespace

std::unique_ptr<SplitRadixFft> SplitRadixFft::create(int32_t partitionSize) noexcept {
  if (!isPartitionSize(partitionSize)) return nullptr;
  try {
    std::unique_ptr<SplitRadixFft> fft(new SplitRadixFft(partitionSize));
    fft->build();
    return fft;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t SplitRadixFft::binOfPackedIndex(int32_t j) const noexcept {
  // Bins of the lower half sit at the even output positions 2j.
  return bitReverse_[size_t(2 * j)];
}

void SplitRadixFft::build() {
  const int32_t b = partitionSize();
  const int32_t n = 2 * b;
  log2N_ = log2Of(n);

  cos_.assign(size_t(n), 0.0f);
  sin_.assign(size_t(n), 0.0f);
  buildTwiddleTables(cos_.data(), sin_.data(), n);

  // Bit reversal by the reversed-carry counter: add one at the top bit and
  // carry downwards.
  bitReverse_.assign(size_t(n), 0);
  for (int32_t i = 1, r = 0; i < n; ++i) {
    int32_t bit = n >> 1;
    while (r & bit) {
      r ^= bit;
      bit >>= 1;
    }
    r |= bit;
    bitReverse_[size_t(i)] = r;
  }

  // Output position p holds bin rev(p). Even positions are the lower half
  // (packed element p/2); an odd position's bin k ≥ N/2 is stored conjugated
  // at the element of bin N − k.
  packedDestination_.assign(size_t(n), 0);
  for (int32_t p = 0; p < n; ++p) {
    if ((p & 1) == 0) {
      packedDestination_[size_t(p)] = p / 2;
    } else {
      const int32_t k = bitReverse_[size_t(p)];
      packedDestination_[size_t(p)] = bitReverse_[size_t((n - k) & (n - 1))] / 2;
    }
  }
  packedOfBin_.assign(size_t(b), 0);
  packedOfMirror_.assign(size_t(b), 0);
  for (int32_t p = 0; p < n; p += 2) {
    const int32_t k = bitReverse_[size_t(p)];  // < B
    packedOfBin_[size_t(k)] = p / 2;
  }
  for (int32_t k = 1; k < b; ++k) packedOfMirror_[size_t(k)] = packedOfBin_[size_t(b - k)];
  outputTime_.assign(size_t(b), 0);
  for (int32_t i = 0; i < b; ++i) outputTime_[size_t(i)] = bitReverse_[size_t(2 * i + 1)] - b;

  buildList(false, forwardList_, forwardDoubleBegin_);
  buildList(true, inverseList_, inverseDoubleBegin_);
  setStepCounts(int32_t(forwardList_.size()), int32_t(inverseList_.size()));
}

void SplitRadixFft::buildList(bool inverse, std::vector<Step>& list, int32_t& doubleBegin) {
  const int32_t b = partitionSize();
  const int32_t n = 2 * b;
  list.clear();
  // First stage: the plain steps of the root at span B.
  for (int32_t g = 0; g < b; g += 4)
    list.push_back({g, 0, uint8_t(inverse ? kInverseFirst : kFirst), uint8_t(log2Of(b))});

  std::vector<Step> doubles;
  // Nodes by log2 of their size; a node of size L has its even half (L/2)
  // and its two odd quarters (L/4) as children. The quarter that mirrors
  // the other is left out while the data are real.
  std::vector<std::vector<Node>> bySize(size_t(log2N_ + 1));
  bySize[size_t(log2N_)].push_back({0, n, !inverse});
  for (int32_t lg = log2N_; lg >= 2; --lg) {
    std::vector<Node>& level = bySize[size_t(lg)];
    std::sort(level.begin(), level.end(), [](const Node& x, const Node& y) { return x.base < y.base; });
    const int32_t size = int32_t(1) << lg;
    const int32_t f = size / 2;
    const uint8_t spanLog2 = uint8_t(lg - 1);
    for (const Node& node : level) {
      if (size >= 16) {
        if (node.size != n)  // the root's plain steps are the first stage
          for (int32_t g = node.base; g < node.base + f; g += 4) list.push_back({g, 0, kPlain, spanLog2});
        const uint8_t kind = inverse ? kLShapedInverse : (node.real ? kLShapedFirst : kLShaped);
        for (int32_t g = node.base + f; g < node.base + f + f / 2; g += 4)
          list.push_back({g, g - (node.base + f), kind, spanLog2});
        bySize[size_t(lg - 1)].push_back({node.base, f, node.real});
        bySize[size_t(lg - 2)].push_back({node.base + f, f / 2, false});
        if (!node.real) bySize[size_t(lg - 2)].push_back({node.base + f + f / 2, f / 2, false});
      } else if (size == 8) {
        list.push_back({node.base, 0, kPlain, spanLog2});
        const uint8_t kind = inverse ? kOctInverse : (node.real ? kOctReal : kOct);
        doubles.push_back({node.base + 4, 0, kind, 1});
        bySize[size_t(lg - 1)].push_back({node.base, 4, node.real});
      } else {  // size 4
        const uint8_t kind = inverse ? kQuadInverse : (node.real ? kQuadReal : kQuad);
        doubles.push_back({node.base, 0, kind, 1});
      }
    }
  }
  std::sort(doubles.begin(), doubles.end(), [](const Step& x, const Step& y) { return x.group < y.group; });
  doubleBegin = int32_t(list.size());
  list.insert(list.end(), doubles.begin(), doubles.end());
}

void SplitRadixFft::forward(const FftJob& job, int32_t first, int32_t last) noexcept {
  first = std::max(first, int32_t(0));
  last = std::min(last, forwardSteps());
  if (first >= last) return;
  for (int32_t c = 0; c < job.channels; ++c) runForward(job, job.channel[c], first, last);
}

void SplitRadixFft::inverse(const FftJob& job, int32_t first, int32_t last) noexcept {
  first = std::max(first, int32_t(0));
  last = std::min(last, inverseSteps());
  if (first >= last) return;
  for (int32_t c = 0; c < job.channels; ++c) runInverse(job, job.channel[c], first, last);
}

namespace {

// x[g] ± x[g + f] on both arrays.
inline void plainStep(float* re, float* im, int32_t g, int32_t f) noexcept {
  const V4 ar = load(re + g), ai = load(im + g);
  const V4 br = load(re + g + f), bi = load(im + g + f);
  store(re + g, ar + br);
  store(im + g, ai + bi);
  store(re + g + f, ar - br);
  store(im + g + f, ai - bi);
}

// Twiddles of the four lanes, gathered: W^(e + l·w) for l = 0 … 3.
inline void gather(const float* cosTable, const float* sinTable, int32_t e, int32_t w, V4& c, V4& s) noexcept {
  c = V4{cosTable[e], cosTable[e + w], cosTable[e + 2 * w], cosTable[e + 3 * w]};
  s = V4{sinTable[e], sinTable[e + w], sinTable[e + 2 * w], sinTable[e + 3 * w]};
}

}  // namespace

void SplitRadixFft::runForward(const FftJob& job, const FftChannel& ch, int32_t first, int32_t last) const noexcept {
  const int32_t b = partitionSize();
  const int32_t n = 2 * b;
  float* re = ch.work;
  float* im = ch.work + workStride(b);
  float* outRe = ch.spectrumRe;
  float* outIm = ch.spectrumIm;
  const float* ring = ch.inputRing;
  const int32_t mask = job.inputMask;
  const int32_t start = job.inputStart;
  const float* cosTable = cos_.data();
  const float* sinTable = sin_.data();
  const int32_t* dest = packedDestination_.data();
  const V4 zero = splat(0.0f);

  // Stores output position p of the transform in the packed spectrum.
  auto put = [&](int32_t p, float xr, float xi) {
    const int32_t d = dest[p];
    outRe[d] = xr;
    outIm[d] = (p & 1) ? -xi : xi;
  };

  for (int32_t i = first; i < last; ++i) {
    const Step& step = forwardList_[size_t(i)];
    const int32_t g = step.group;
    switch (step.kind) {
      case kFirst: {
        // The ring holds whole groups of four: start and length are
        // multiples of four, so a group never wraps.
        const V4 x0 = load(ring + ((start + g) & mask));
        const V4 x1 = load(ring + ((start + g + b) & mask));
        store(re + g, x0 + x1);
        store(re + g + b, x0 - x1);
        store(im + g, zero);
        store(im + g + b, zero);
        break;
      }
      case kPlain:
        plainStep(re, im, g, int32_t(1) << step.spanLog2);
        break;
      case kLShaped:
      case kLShapedFirst: {
        const int32_t f = int32_t(1) << step.spanLog2;
        const int32_t h = f / 2;
        const int32_t w = n >> (step.spanLog2 + 1);
        const V4 ar = load(re + g), ai = load(im + g);
        const V4 br = load(re + g + h), bi = load(im + g + h);
        V4 c1, s1;
        gather(cosTable, sinTable, step.twiddle * w, w, c1, s1);
        // z1 = (a − i·b) · W^e
        const V4 z1r = ar + bi, z1i = ai - br;
        store(re + g, z1r * c1 - z1i * s1);
        store(im + g, z1r * s1 + z1i * c1);
        if (step.kind == kLShaped) {
          V4 c3, s3;
          gather(cosTable, sinTable, 3 * step.twiddle * w, 3 * w, c3, s3);
          // z3 = (a + i·b) · W^3e
          const V4 z3r = ar - bi, z3i = ai + br;
          store(re + g + h, z3r * c3 - z3i * s3);
          store(im + g + h, z3r * s3 + z3i * c3);
        }
        break;
      }
      case kQuad:
      case kQuadReal: {
        const float x0r = re[g], x1r = re[g + 1], x2r = re[g + 2], x3r = re[g + 3];
        const float x0i = im[g], x1i = im[g + 1], x2i = im[g + 2], x3i = im[g + 3];
        const float u0r = x0r + x2r, u0i = x0i + x2i, u1r = x1r + x3r, u1i = x1i + x3i;
        const float v0r = x0r - x2r, v0i = x0i - x2i, v1r = x1r - x3r, v1i = x1i - x3i;
        if (step.kind == kQuadReal) {
          // Real data: position 0 is DC, position 1 the Nyquist bin, position
          // 2 bin N/4; position 3 (bin 3N/4) is the conjugate of position 2.
          outRe[0] = u0r + u1r;
          outIm[0] = u0r - u1r;
          put(g + 2, v0r, -v1r);
        } else {
          put(g, u0r + u1r, u0i + u1i);
          put(g + 1, u0r - u1r, u0i - u1i);
          put(g + 2, v0r + v1i, v0i - v1r);  // v0 − i·v1
          put(g + 3, v0r - v1i, v0i + v1r);  // v0 + i·v1
        }
        break;
      }
      case kOct:
      case kOctReal: {
        // v0 … v3 are the differences of an eight-point node's first
        // butterfly; L-shaped step with W_8 = W^(N/8), then two-point
        // butterflies.
        const float v0r = re[g], v1r = re[g + 1], v2r = re[g + 2], v3r = re[g + 3];
        const float v0i = im[g], v1i = im[g + 1], v2i = im[g + 2], v3i = im[g + 3];
        const float c1 = cosTable[n / 8], s1 = sinTable[n / 8];
        // z1[0] = v0 − i·v2, z1[1] = (v1 − i·v3) · W_8
        const float a0r = v0r + v2i, a0i = v0i - v2r;
        const float tr = v1r + v3i, ti = v1i - v3r;
        const float a1r = tr * c1 - ti * s1, a1i = tr * s1 + ti * c1;
        put(g, a0r + a1r, a0i + a1i);
        put(g + 1, a0r - a1r, a0i - a1i);
        if (step.kind == kOct) {
          const float c3 = cosTable[3 * n / 8], s3 = sinTable[3 * n / 8];
          // z3[0] = v0 + i·v2, z3[1] = (v1 + i·v3) · W_8^3
          const float b0r = v0r - v2i, b0i = v0i + v2r;
          const float ur = v1r - v3i, ui = v1i + v3r;
          const float b1r = ur * c3 - ui * s3, b1i = ur * s3 + ui * c3;
          put(g + 2, b0r + b1r, b0i + b1i);
          put(g + 3, b0r - b1r, b0i - b1i);
        }
        break;
      }
      default:
        break;
    }
  }
}

void SplitRadixFft::runInverse(const FftJob& job, const FftChannel& ch, int32_t first, int32_t last) const noexcept {
  const int32_t b = partitionSize();
  const int32_t n = 2 * b;
  float* re = ch.work;
  float* im = ch.work + workStride(b);
  const float* pRe = ch.product;
  const float* pIm = ch.product + productStride(b);
  float* out = ch.outputRing;
  const int32_t mask = job.outputMask;
  const int32_t start = job.outputStart;
  const float* cosTable = cos_.data();
  const float* sinTable = sin_.data();
  const int32_t* ofBin = packedOfBin_.data();
  const int32_t* ofMirror = packedOfMirror_.data();
  const int32_t* time = outputTime_.data();

  for (int32_t i = first; i < last; ++i) {
    const Step& step = inverseList_[size_t(i)];
    const int32_t g = step.group;
    switch (step.kind) {
      case kInverseFirst: {
        // a = Y[k], b = Y[k + B] = conj(Y[B − k]); x[k] = a + b, x[k + B] = a − b.
        V4 ar, ai, br, bi;
        if (g == 0) {
          // Bin 0 is DC and bin B the Nyquist value, both real.
          ar = V4{pRe[0], pRe[ofBin[1]], pRe[ofBin[2]], pRe[ofBin[3]]};
          ai = V4{0.0f, pIm[ofBin[1]], pIm[ofBin[2]], pIm[ofBin[3]]};
          br = V4{pIm[0], pRe[ofMirror[1]], pRe[ofMirror[2]], pRe[ofMirror[3]]};
          bi = V4{0.0f, -pIm[ofMirror[1]], -pIm[ofMirror[2]], -pIm[ofMirror[3]]};
        } else {
          const int32_t* a = ofBin + g;
          const int32_t* m = ofMirror + g;
          ar = V4{pRe[a[0]], pRe[a[1]], pRe[a[2]], pRe[a[3]]};
          ai = V4{pIm[a[0]], pIm[a[1]], pIm[a[2]], pIm[a[3]]};
          br = V4{pRe[m[0]], pRe[m[1]], pRe[m[2]], pRe[m[3]]};
          bi = -V4{pIm[m[0]], pIm[m[1]], pIm[m[2]], pIm[m[3]]};
        }
        store(re + g, ar + br);
        store(im + g, ai + bi);
        store(re + g + b, ar - br);
        store(im + g + b, ai - bi);
        break;
      }
      case kPlain:
        plainStep(re, im, g, int32_t(1) << step.spanLog2);
        break;
      case kLShapedInverse: {
        const int32_t f = int32_t(1) << step.spanLog2;
        const int32_t h = f / 2;
        const int32_t w = n >> (step.spanLog2 + 1);
        const V4 ar = load(re + g), ai = load(im + g);
        const V4 br = load(re + g + h), bi = load(im + g + h);
        V4 c1, s1, c3, s3;
        gather(cosTable, sinTable, step.twiddle * w, w, c1, s1);
        gather(cosTable, sinTable, 3 * step.twiddle * w, 3 * w, c3, s3);
        // z1 = (a + i·b) · conj(W^e), z3 = (a − i·b) · conj(W^3e)
        const V4 z1r = ar - bi, z1i = ai + br;
        const V4 z3r = ar + bi, z3i = ai - br;
        store(re + g, z1r * c1 + z1i * s1);
        store(im + g, z1i * c1 - z1r * s1);
        store(re + g + h, z3r * c3 + z3i * s3);
        store(im + g + h, z3i * c3 - z3r * s3);
        break;
      }
      case kQuadInverse: {
        // Positions g + 1 and g + 3 are the odd ones: time samples ≥ B.
        const float x0r = re[g], x1r = re[g + 1], x2r = re[g + 2], x3r = re[g + 3];
        const float x1i = im[g + 1], x3i = im[g + 3];
        const float y1 = (x0r + x2r) - (x1r + x3r);  // Re(u0 − u1)
        const float y3 = (x0r - x2r) + (x1i - x3i);  // Re(v0 − i·v1)
        out[(start + time[g / 2]) & mask] += y1;
        out[(start + time[g / 2 + 1]) & mask] += y3;
        break;
      }
      case kOctInverse: {
        const float v0r = re[g], v1r = re[g + 1], v3r = re[g + 3];
        const float v1i = im[g + 1], v2i = im[g + 2], v3i = im[g + 3];
        const float c1 = cosTable[n / 8], s1 = sinTable[n / 8];
        const float c3 = cosTable[3 * n / 8], s3 = sinTable[3 * n / 8];
        // z1[0] = v0 + i·v2, z1[1] = (v1 + i·v3) · conj(W_8); real parts of
        // z1[0] − z1[1]; the same for z3 with v0 − i·v2 and conj(W_8^3).
        const float a0r = v0r - v2i;
        const float tr = v1r - v3i, ti = v1i + v3r;
        const float a1r = tr * c1 + ti * s1;
        const float b0r = v0r + v2i;
        const float ur = v1r + v3i, ui = v1i - v3r;
        const float b1r = ur * c3 + ui * s3;
        out[(start + time[g / 2]) & mask] += a0r - a1r;
        out[(start + time[g / 2 + 1]) & mask] += b0r - b1r;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace VL::DSP
