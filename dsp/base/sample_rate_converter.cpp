#include "dsp/base/sample_rate_converter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define AMPORA_SRC_SSE 1
#endif

namespace VL::AB {

namespace {

constexpr double kPi = 3.14159265358979323846;

float* allocateFloats(size_t n) {
  size_t bytes = std::max<size_t>(n, 4) * sizeof(float);
  bytes = (bytes + 15) & ~size_t(15);
  void* p = ::operator new(bytes, std::align_val_t(16));
  std::memset(p, 0, bytes);
  return static_cast<float*>(p);
}

void freeFloats(float* p) {
  if (p != nullptr) ::operator delete(p, std::align_val_t(16));
}

uint32_t roundUp4(uint32_t n) { return (n + 3u) & ~3u; }

// Dot product of n (a multiple of 4) weights with n history frames, in four
// lanes; the lanes are summed as (l0 + l1) + (l2 + l3). The scalar form
// performs the same operations in the same order, so both give equal bits.
inline float dot(const float* w, const float* h, uint32_t n) {
#ifdef AMPORA_SRC_SSE
  __m128 acc = _mm_setzero_ps();
  for (uint32_t i = 0; i < n; i += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(w + i), _mm_loadu_ps(h + i)));
  alignas(16) float l[4];
  _mm_store_ps(l, acc);
#else
  float l[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (uint32_t i = 0; i < n; i += 4)
    for (int k = 0; k < 4; ++k) l[k] = l[k] + w[i + k] * h[i + k];
#endif
  return (l[0] + l[1]) + (l[2] + l[3]);
}

// Piecewise polynomial kernels of the arbitrary-ratio mode: per unit
// segment s of |t| the coefficients of 1, |t|, |t|^2, ... (each the float
// nearest to the design value).
struct KernelDesign {
  int points;  // support |t| < points / 2
  int order;
  float c[4][6];
};

const KernelDesign kKernels[3] = {
    {4, 3, {{1.0f, 0.0f, -2.5f, 1.5f}, {2.0f, -4.0f, 2.5f, -0.5f}}},
    {6,
     3,
     {{1.0f, 0.0f, float(-7.0 / 3.0), float(4.0 / 3.0)},
      {2.5f, float(-59.0 / 12.0), 3.0f, float(-7.0 / 12.0)},
      {-1.5f, 1.75f, float(-2.0 / 3.0), float(1.0 / 12.0)}}},
    {8,
     5,
     {{1.0f, 0.0f, -1.87302399f, -0.0835108012f, 1.57484603f, -0.618311226f},
      {0.451441675f, 3.10433793f, -8.84603691f, 7.73408079f, -2.81585836f, 0.372034907f},
      {9.00938606f, -21.7275257f, 19.6527004f, -8.48140812f, 1.76715064f, -0.14338401f},
      {-5.90981865f, 10.3496838f, -6.88088322f, 2.20463395f, -0.343589604f, 0.0209644325f}}},
};

double binomial(int n, int k) {
  double r = 1.0;
  for (int i = 1; i <= k; ++i) r = r * double(n - k + i) / double(i);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Kernels

double SampleRateConverter::besselI0(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double t = (x / 3.75) * (x / 3.75);
    return 1.0 +
           t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
  }
  const double t = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 +
          t * (0.01328592 +
               t * (0.00225319 +
                    t * (-0.00157565 +
                         t * (0.00916281 +
                              t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

double SampleRateConverter::kaiserSinc(double a) {
  if (a == 0.0) return 1.0;
  if (std::fabs(a) >= 8.0) return 0.0;
  const double x = 2.0 * a / 16.0;
  const double window = besselI0(8.0 * std::sqrt(1.0 - x * x)) / besselI0(8.0);
  return std::sin(kPi * a) / (kPi * a) * window;
}

double SampleRateConverter::polynomialKernel(int quality, double t) {
  const KernelDesign& k = kKernels[(quality >= 0 && quality <= 2) ? quality : 2];
  const double a = std::fabs(t);
  const int s = int(std::floor(a));
  if (s >= k.points / 2) return 0.0;
  double v = 0.0;
  for (int i = k.order; i >= 0; --i) v = v * a + double(k.c[s][i]);
  return v;
}

// ---------------------------------------------------------------------------
// Set-up

SampleRateConverter::SampleRateConverter() = default;

SampleRateConverter::~SampleRateConverter() { freeBuffers(); }

void SampleRateConverter::freeBuffers() {
  freeFloats(m_state);
  freeFloats(m_table);
  freeFloats(m_weights);
  m_state = m_table = m_weights = nullptr;
  m_write.clear();
  m_write.shrink_to_fit();
  m_active.clear();
  m_active.shrink_to_fit();
  m_breakpoints.clear();
  m_breakpoints.shrink_to_fit();
  m_mode = kUnconfigured;
  m_channels = 0;
  m_inRate = m_outRate = m_ratio = 0.0f;
  m_intStep = 0;
  m_fracStep = 0.0f;
  m_stepDen = 0.0f;
  m_latency = 0;
  m_pending = 1;
  m_phase = 0.0f;
  m_taps = m_order = 0;
  m_gain = 1.0f;
  m_factor = 1;
  m_historyLen = m_stride = m_owedCapacity = 0;
  m_owedCount = m_owedRead = 0;
}

bool SampleRateConverter::acceptsRates(float inRate, float outRate) {
  if (!std::isfinite(inRate) || !std::isfinite(outRate) || !(inRate > 0.0f) || !(outRate > 0.0f)) return false;
  const double r = double(outRate) / double(inRate);
  return r <= kMaxRatio && r >= 1.0 / kMaxRatio;
}

bool SampleRateConverter::configure(float inRate, float outRate, int channels, int quality) {
  if (m_mode != kUnconfigured && inRate == m_inRate && outRate == m_outRate && channels == int(m_channels)) return true;
  freeBuffers();
  if (!acceptsRates(inRate, outRate) || channels < 0 || channels > kMaxChannels) return false;
  const double r = double(outRate) / double(inRate);

  m_inRate = inRate;
  m_outRate = outRate;
  m_ratio = outRate / inRate;
  m_channels = uint32_t(channels);
  m_intStep = inRate >= outRate ? uint32_t(std::floor(double(inRate) / double(outRate))) : 0u;
  m_fracStep = inRate - float(m_intStep) * outRate;
  m_stepDen = outRate;
  m_quality = (quality >= 0 && quality <= 2) ? quality : 2;
  m_pending = 1;
  m_phase = 0.0f;
  m_dropped = 0;

  try {
    const double ir = double(inRate) / double(outRate);
    if (inRate == outRate) {
      m_mode = kCopy;
      m_latency = 0;
    } else if (r > 1.0 && r == std::floor(r)) {
      buildInteger(uint32_t(r), true);
    } else if (ir > 1.0 && ir == std::floor(ir)) {
      buildInteger(uint32_t(ir), false);
    } else {
      buildArbitrary(m_quality);
    }
    m_active.resize(m_channels);
  } catch (...) {
    freeBuffers();
    throw;
  }
  return true;
}

void SampleRateConverter::allocateChannelState(uint32_t historyLen, uint32_t owedCapacity) {
  m_historyLen = historyLen;
  m_owedCapacity = owedCapacity;
  m_stride = roundUp4(2 * historyLen + owedCapacity);
  m_state = allocateFloats(size_t(m_stride) * std::max<uint32_t>(m_channels, 1));
  m_write.assign(m_channels, 0);
  m_owedCount = m_owedRead = 0;
}

void SampleRateConverter::buildInteger(uint32_t L, bool up) {
  m_factor = L;
  m_gain = m_ratio;
  if (up) {
    m_mode = (L == 2) ? kUpBy2 : kIntegerUp;
    m_stepDen = float(L);
    m_fracStep = 1.0f;
    m_intStep = 0;
    m_latency = 8;
    // Row p - 1 holds phase p, oldest frame first: window index i is the
    // frame 15 - i frames older than the newest, weighted K(p / L - 8 + k)
    // with k = 15 - i.
    m_table = allocateFloats(size_t(L - 1) * 16);
    for (uint32_t p = 1; p < L; ++p) {
      const double c = double(p) / double(L);
      for (int i = 0; i < 16; ++i) {
        const int k = 15 - i;
        m_table[(p - 1) * 16 + i] = float(kaiserSinc(c - 8.0 + k));
      }
    }
    allocateChannelState(16, L + 1);
  } else {
    m_mode = (L == 2) ? kDownBy2 : kIntegerDown;
    m_latency = int32_t(8 * L);
    // One window of 16 L frames, oldest first; the newest frame is at index
    // 16 L - 1, the direct frame (weight 1) 8 L frames older. Frames at a
    // whole multiple of L from it fall on zeros of the sinc.
    const uint32_t n = 16 * L;
    m_table = allocateFloats(n);
    for (uint32_t i = 0; i < n; ++i) {
      const int d = int(i) - int(8 * L - 1);
      float w;
      if (d == 0)
        w = 1.0f;
      else if (d % int(L) == 0)
        w = 0.0f;
      else
        w = float(kaiserSinc(double(d) / double(L)));
      m_table[i] = w;
    }
    allocateChannelState(n, 2);
  }
}

void SampleRateConverter::buildArbitrary(int quality) {
  const KernelDesign& k = kKernels[quality];
  const double r = double(m_outRate) / double(m_inRate);
  const bool up = r > 1.0;
  const double u = up ? 1.0 : r;
  const int N = k.points;
  m_mode = kArbitrary;
  m_order = uint32_t(k.order);
  m_taps = up ? uint32_t(N) : uint32_t(std::ceil(double(m_inRate) * N / double(m_outRate)));
  m_latency = int32_t(std::lround(double(N) / (2.0 * u)));
  const uint32_t hl = roundUp4(m_taps);
  const uint32_t terms = m_order + 1;

  // Per tap k the kernel argument runs over [x_k, x_k + u] as the phase
  // fraction f runs over [0, 1]. Where it crosses a segment boundary (at
  // most once, since u <= 1) the breakpoint splits it into two sides; each
  // side's segment polynomial is re-expanded in powers of f.
  m_table = allocateFloats(size_t(m_taps) * 2 * terms);
  m_breakpoints.assign(m_taps, 2.0f);
  for (uint32_t t = 0; t < m_taps; ++t) {
    const double x = double(t) * u - N / 2.0;
    const double boundary = std::floor(x) + 1.0;
    double ends[3] = {x, x + u, x + u};
    if (boundary < x + u) {
      m_breakpoints[t] = float((boundary - x) / u);
      ends[1] = boundary;
    }
    for (int side = 0; side < 2; ++side) {
      float* out = m_table + (size_t(t) * 2 + side) * terms;
      const double lo = ends[side], hi = ends[side + 1];
      const double mid = 0.5 * (lo + hi);
      const double s = mid < 0.0 ? -1.0 : 1.0;
      const int seg = int(std::floor(std::fabs(mid)));
      if (seg >= N / 2) continue;  // outside the support: weight 0
      const double c0 = s * x;     // |a| = c0 + s u f
      for (uint32_t l = 0; l < terms; ++l) {
        double sum = 0.0;
        for (uint32_t i = l; i < terms; ++i)
          sum += binomial(int(i), int(l)) * double(k.c[seg][i]) * std::pow(c0, double(i - l));
        out[l] = float(sum * std::pow(s * u, double(l)) * u);
      }
    }
  }
  m_weights = allocateFloats(hl);
  allocateChannelState(hl, up ? uint32_t(std::ceil(r)) + 2 : 2u);
}

// ---------------------------------------------------------------------------
// State

void SampleRateConverter::clearChannel(uint32_t c) {
  if (m_state == nullptr || c >= m_channels) return;
  std::memset(m_state + size_t(c) * m_stride, 0, size_t(m_stride) * sizeof(float));
  m_write[c] = 0;
}

void SampleRateConverter::clearAllChannels() {
  for (uint32_t c = 0; c < m_channels; ++c) clearChannel(c);
}

void SampleRateConverter::reset() {
  if (m_mode == kUnconfigured) return;
  clearAllChannels();
  m_owedCount = m_owedRead = 0;
  m_pending = 1;
  m_phase = 0.0f;
}

int32_t SampleRateConverter::outputFrameCount(int64_t n) const {
  if (m_mode == kUnconfigured) return 0;
  const double num = double(n - m_pending + 1) * double(m_stepDen) - double(m_phase);
  const float div = float(m_intStep) * m_stepDen + m_fracStep;
  const double q = num / double(div);
  if (!(q > 0.0)) return 0;
  if (q >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  int32_t r = int32_t(q);
  if (double(r) != q) ++r;
  return r;
}

int32_t SampleRateConverter::inputFrameCount(int32_t m) const {
  if (m <= 0 || m_mode == kUnconfigured) return 0;
  const double whole = double(m - 1) * double(m_intStep);
  const double frac = std::floor((double(m_fracStep) * double(m - 1) + double(m_phase)) / double(m_stepDen));
  const double total = whole + frac + double(m_pending);
  if (total <= 0.0) return 0;
  if (total >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(total);
}

void SampleRateConverter::skip(int inFrames, int outFrames) {
  if (m_mode == kUnconfigured || m_mode == kCopy) return;
  inFrames = std::max(inFrames, 0);
  outFrames = std::max(outFrames, 0);
  const double q = std::floor(double(m_fracStep) * outFrames / double(m_stepDen));
  double phase = double(m_phase) + double(m_fracStep) * outFrames - q * double(m_stepDen);
  double used = q + double(outFrames) * double(m_intStep) + double(m_pending);
  if (phase >= double(m_stepDen)) {
    phase -= double(m_stepDen);
    used += 1.0;
  }
  m_phase = float(phase);
  const double pending = used - double(inFrames);
  m_pending = int32_t(std::clamp(pending, -1.0e9, 1.0e9));
}

// ---------------------------------------------------------------------------
// Conversion

void SampleRateConverter::computeWeights(float f) {
  const uint32_t hl = m_historyLen;
  const uint32_t terms = m_order + 1;
  for (uint32_t t = 0; t < m_taps; ++t) {
    const int side = f < m_breakpoints[t] ? 0 : 1;
    const float* c = m_table + (size_t(t) * 2 + side) * terms;
    float w = c[terms - 1];
    for (int i = int(terms) - 2; i >= 0; --i) w = w * f + c[i];
    m_weights[hl - 1 - t] = w;
  }
}

template <int M>
void SampleRateConverter::runMode(uint32_t count, int inFrames, int outFrames) {
  const uint32_t hl = m_historyLen;
  const uint32_t stride = m_stride;
  const uint32_t cap = m_owedCapacity;
  const ActiveChannel* act = m_active.data();
  float* const base = m_state;
  int o = 0;

  // Outputs a previous call could not deliver come first.
  while (m_owedCount > 0 && o < outFrames) {
    for (uint32_t a = 0; a < count; ++a)
      if (act[a].out != nullptr) act[a].out[o] = base[size_t(act[a].index) * stride + 2 * hl + m_owedRead];
    m_owedRead = (m_owedRead + 1 == cap) ? 0 : m_owedRead + 1;
    --m_owedCount;
    ++o;
  }

  int32_t pending = m_pending;
  float phase = m_phase;
  const float fracStep = m_fracStep;
  const float stepDen = m_stepDen;
  const int32_t intStep = int32_t(m_intStep);

  auto emit = [&]() {
    const bool toOut = o < outFrames;
    const bool toOwed = !toOut && m_owedCount < cap;
    if (toOut || toOwed) {
      if (M == kArbitrary) computeWeights(phase / stepDen);
      const uint32_t slot = toOut ? 0u : (m_owedRead + m_owedCount) % cap;
      for (uint32_t a = 0; a < count; ++a) {
        float* st = base + size_t(act[a].index) * stride;
        const float* window = st + m_write[act[a].index];
        float y;
        if (M == kIntegerUp) {
          const int p = int(phase);
          y = (p == 0) ? window[hl - 1 - 8] : dot(m_table + size_t(p - 1) * 16, window, 16);
        } else if (M == kIntegerDown) {
          y = m_gain * dot(m_table, window, hl);
        } else {
          y = dot(m_weights, window, hl);
        }
        if (toOut) {
          if (act[a].out != nullptr) act[a].out[o] = y;
        } else {
          st[2 * hl + slot] = y;
        }
      }
      if (toOut)
        ++o;
      else
        ++m_owedCount;
    } else {
      ++m_dropped;
    }
    phase += fracStep;
    int32_t step = intStep;
    if (phase >= stepDen) {
      phase -= stepDen;
      ++step;
    }
    pending += step;
  };

  // Outputs already due (a state advanced by skip() may owe some).
  for (int guard = 0; pending <= 0 && guard < 1 << 20; ++guard) emit();

  for (int i = 0; i < inFrames; ++i) {
    for (uint32_t a = 0; a < count; ++a) {
      const uint32_t c = act[a].index;
      float* st = base + size_t(c) * stride;
      const float x = act[a].in != nullptr ? act[a].in[i] : 0.0f;
      uint32_t w = m_write[c];
      st[w] = x;
      st[w + hl] = x;
      m_write[c] = (w + 1 == hl) ? 0 : w + 1;
    }
    if (--pending > 0) continue;
    do emit();
    while (pending <= 0);
  }
  m_pending = pending;
  m_phase = phase;

  // A caller that asks for more than the input allows gets silence there.
  if (o < outFrames)
    for (uint32_t a = 0; a < count; ++a)
      if (act[a].out != nullptr) std::memset(act[a].out + o, 0, size_t(outFrames - o) * sizeof(float));
}

void SampleRateConverter::run(uint32_t count, int inFrames, int outFrames) {
  switch (m_mode) {
    case kIntegerUp:
    case kUpBy2:
      runMode<kIntegerUp>(count, inFrames, outFrames);
      break;
    case kIntegerDown:
    case kDownBy2:
      runMode<kIntegerDown>(count, inFrames, outFrames);
      break;
    case kArbitrary:
      runMode<kArbitrary>(count, inFrames, outFrames);
      break;
    default:
      break;
  }
}

void SampleRateConverter::process(const float* const* inputs, int inFrames, float* const* outputs, int outFrames,
                                  int channelCount) {
  inFrames = std::max(inFrames, 0);
  outFrames = std::max(outFrames, 0);
  if (inFrames + outFrames == 0 || m_mode == kUnconfigured) return;
  if (m_mode == kCopy) {
    const int n = std::min(inFrames, outFrames);
    for (int c = 0; c < channelCount; ++c) {
      float* out = outputs != nullptr ? outputs[c] : nullptr;
      if (out == nullptr) continue;
      const float* in = inputs != nullptr ? inputs[c] : nullptr;
      if (in != nullptr)
        std::memmove(out, in, size_t(n) * sizeof(float));
      else
        std::memset(out, 0, size_t(n) * sizeof(float));
      if (outFrames > n) std::memset(out + n, 0, size_t(outFrames - n) * sizeof(float));
    }
    return;
  }
  uint32_t used = m_channels;
  if (channelCount > 0 && uint32_t(channelCount) < used) used = uint32_t(channelCount);
  if (channelCount <= 0) used = 0;
  for (uint32_t c = 0; c < used; ++c)
    m_active[c] = ActiveChannel{inputs != nullptr ? inputs[c] : nullptr, outputs != nullptr ? outputs[c] : nullptr, c};
  for (uint32_t c = used; c < m_channels; ++c) clearChannel(c);
  run(used, inFrames, outFrames);
}

void SampleRateConverter::convertEvents(const ConstAudioBlock& source, AudioBlock& destination, int inFrames) const {
  destination.events = &destination.eventStore;
  BlockEventList& out = destination.eventStore;
  out.clear();
  if (source.events == nullptr) return;
  const int64_t from = source.startOffset;
  const int64_t to = from + inFrames;
  int w = 0;
  for (const BlockEvent& e : source.events->entries) {
    if (e.position == kNoBlockEvent) break;
    if (e.position < from || e.position > to) continue;
    const double v = std::nearbyint(double(e.value) * double(m_ratio));
    out.entries[w].position = e.position;
    out.entries[w].value = int32_t(std::clamp(v, -2147483648.0, 2147483646.0));
    ++w;
  }
  out.header = source.events->header * double(m_ratio);
}

void SampleRateConverter::processBlock(const ConstAudioBlock& source, AudioBlock& destination, int inFrames) {
  if (inFrames < 0) inFrames = int(source.frames);
  const int outFrames = int(destination.frames);
  if (inFrames + outFrames == 0 || m_mode == kUnconfigured) return;
  if (m_mode == kCopy) {
    destination.view(source, 0, source.frames);
    return;
  }
  uint32_t count = 0;
  const bool audio = source.hasAudio();
  for (uint32_t j = 0; j < m_channels; ++j) {
    if (!audio || j >= source.channelCount || source.isChannelSilent(j)) {
      clearChannel(j);
      if (j < destination.channelCount) destination.setChannelSilent(j, true);
      continue;
    }
    float* out = destination.channel(j);
    if (out != nullptr) {
      destination.setChannelSilent(j, false);
      destination.levels[j].valid = false;
    }
    m_active[count++] = ActiveChannel{source.channel(j), out, j};
  }
  run(count, inFrames, outFrames);
  if (count > 0) convertEvents(source, destination, inFrames);
}

void SampleRateConverter::processList(const ChannelGroupList& source, ChannelGroupList& destination, int inFrames) {
  if (inFrames < 0) inFrames = source.frames;
  const int outFrames = destination.frames;
  if (inFrames + outFrames == 0 || m_mode == kUnconfigured) return;
  if (m_mode == kCopy) {
    const size_t n = std::min(source.size(), destination.size());
    for (size_t k = 0; k < n; ++k) destination[k].view(source[k], 0, source[k].frames);
    return;
  }
  uint32_t count = 0;
  uint32_t j = 0;
  for (size_t k = 0; k < source.size() && j < m_channels; ++k) {
    const AudioBlock& src = source[k];
    AudioBlock* dst = k < destination.size() ? &destination[k] : nullptr;
    const bool audio = src.hasAudio();
    uint32_t groupActive = 0;
    for (uint32_t c = 0; c < src.channelCount && j < m_channels; ++c, ++j) {
      if (!audio || src.isChannelSilent(c)) {
        clearChannel(j);
        if (dst != nullptr && c < dst->channelCount) dst->setChannelSilent(c, true);
        continue;
      }
      float* out = dst != nullptr ? dst->channel(c) : nullptr;
      if (out != nullptr) {
        dst->setChannelSilent(c, false);
        dst->levels[c].valid = false;
      }
      m_active[count++] = ActiveChannel{src.channel(c), out, j};
      ++groupActive;
    }
    if (groupActive > 0 && dst != nullptr) convertEvents(src, *dst, inFrames);
  }
  for (; j < m_channels; ++j) clearChannel(j);
  run(count, inFrames, outFrames);
}

}  // namespace VL::AB
