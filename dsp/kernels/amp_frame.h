#pragma once

// The frame the four-times oversampled amplifier kernels share: the
// Catmull-Rom weights of their interpolation and decimation, the input
// history, the table-stage lookup of four lanes at once (and of the two
// power-stage lanes), the supply reciprocals and the 16-tap decimation of
// the sub-sample outputs. Each amplifier kernel states its own stage
// topology and runs it inside this frame.
//
// The Catmull-Rom kernel w(x) is 1.5|x|^3 - 2.5|x|^2 + 1 for |x| < 1,
// -0.5|x|^3 + 2.5|x|^2 - 4|x| + 2 for 1 <= |x| < 2 and 0 beyond. The
// interpolation takes, for phase t = (k + 1) / 4 of sub-sample k, w(2 - t)
// of the newest input, w(1 - t) of the second, w(t) of the third and
// w(1 + t) of the fourth (one sample of latency); the decimation weighs the
// output s sub-samples back with d[s] = w(|s - 7| / 4) / 4, s = 0..15,
// a symmetric filter centred seven steps back whose taps sum to 1.
//
// Table stage (value and slope pairs, see dsp/base/wave_shaping_table.h):
// the position is clamped into the table before its integer part is taken
// (a NaN position clamps to the first point); the fraction uses the
// unclamped position, so beyond either end the end segment continues.
//
// Table groups: four stages side by side (StageTableGroup), looked up
// together; a lane a kernel leaves empty points at another lane's table
// with scale and bounds 0.
//
// Supplies: exact divisions with a floor of kAmpMinimumSupply volts (with
// the sign kept), never a reciprocal estimate, whose bits differ between
// processors; a supply pulled to 0 by a hard-driven stage would otherwise
// make its reciprocal infinite and the chain not a number for good.
//
// Inline functions on SSE vectors only: nothing here allocates, locks or
// throws. Model initialisation builds the weights once.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

namespace VL::DSP {

// Catmull-Rom weight of tap -2, -1, 0 or 1 (relative to the sample the
// fraction counts from) at fraction x in 0..1; 0 for any other tap. The
// four weights sum to 1 for every x; at x = 0 only tap 0 weighs (1), at
// x = 1 only tap -1.
inline float cubicTapWeight(int tap, float x) noexcept {
  switch (tap) {
    case 0:
      return (1.5f * x - 2.5f) * x * x + 1.0f;
    case 1:
      return ((1.0f - 0.5f * x) * x - 0.5f) * x;
    case -2:
      return (0.5f * x - 0.5f) * x * x;
    case -1:
      return ((2.0f - 1.5f * x) * x + 0.5f) * x;
    default:
      return 0.0f;
  }
}

inline constexpr int kOversamplingTaps = 16;

// Interpolation kernel: four phases of four taps, kernel[4 (j - 1) + i] for
// phase j = 1..4 (fraction j / 4) and tap lane i = 0..3, lane 0 meeting the
// newest input sample and lane 3 the oldest: cubicTapWeight(i - 2, j / 4)
// x gain. Each input sample yields four outputs, phase 1/4 first, the last
// reproducing the second-newest input exactly.
inline void buildInterpolationKernel(float (&kernel)[kOversamplingTaps], float gain) noexcept {
  for (int j = 1; j <= 4; ++j)
    for (int i = 0; i < 4; ++i) kernel[4 * (j - 1) + i] = cubicTapWeight(i - 2, float(j) / 4.0f) * gain;
}

// Decimation kernel: 16 taps from the newest oversampled output to the
// oldest, kernel[4 b + i] for block b = 0..3 (b = 0 the newest block of
// four) and lane i: with d = 4 b + i + 1 and h = d / 4, cubicTapWeight of
// tap trunc(h) - 2 at fraction h - trunc(h), x 0.25.
inline void buildDecimationKernel(float (&kernel)[kOversamplingTaps]) noexcept {
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < 4; ++i) {
      const int d = i + 1 + 4 * b;
      const float h = float(d) / 4.0f;
      const int whole = d / 4;
      kernel[4 * b + i] = cubicTapWeight(whole - 2, h - float(whole)) * 0.25f;
    }
  }
}

// The weights as the kernels read them: interpolation[4 p + j] weighs
// history sample p (0 newest) for sub-sample j in time order (gain 1);
// decimation[4 b + l] weighs lane l of the block of four sub-sample
// outputs b blocks back (lane 0 the newest sub-sample).
inline void buildFrameWeights(float (&interpolation)[kOversamplingTaps],
                              float (&decimation)[kOversamplingTaps]) noexcept {
  float kernel[kOversamplingTaps];
  buildInterpolationKernel(kernel, 1.0f);
  for (int tap = 0; tap < 4; ++tap)
    for (int sub = 0; sub < 4; ++sub) interpolation[4 * tap + sub] = kernel[4 * sub + tap];
  buildDecimationKernel(decimation);
}

// Eight-times oversampling with the same Catmull-Rom kernel: eight phases
// of four taps and a 32-tap decimation.
inline constexpr int kEightTimesPhases = 8;
inline constexpr int kEightTimesTaps = 32;

// interpolation[8 p + j] weighs history sample p (0 newest) for sub-sample
// j in time order, phase (j + 1) / 8: cubicTapWeight(p - 2, (j + 1) / 8),
// the last phase reproducing the second-newest input exactly.
// decimation[s] weighs the output s sub-samples back (0 newest): with
// h = (s + 1) / 8, cubicTapWeight(trunc(h) - 2, h - trunc(h)) / 8, that is
// w(|s - 15| / 8) / 8, a symmetric filter whose taps sum to 1.
inline void buildEightTimesWeights(float (&interpolation)[kEightTimesTaps],
                                   float (&decimation)[kEightTimesTaps]) noexcept {
  for (int p = 0; p < 4; ++p)
    for (int j = 0; j < kEightTimesPhases; ++j)
      interpolation[kEightTimesPhases * p + j] = cubicTapWeight(p - 2, float(j + 1) / 8.0f);
  for (int s = 0; s < kEightTimesTaps; ++s) {
    const int whole = (s + 1) / 8;
    const float h = float(s + 1) / 8.0f;
    decimation[s] = cubicTapWeight(whole - 2, h - float(whole)) * 0.125f;
  }
}

// The smallest supply voltage, in volts, the stages divide by.
inline constexpr float kAmpMinimumSupply = 1e-3f;

namespace amp_frame {

inline __m128 load4(const float* p) noexcept { return _mm_load_ps(p); }
inline void store4(float* p, __m128 v) noexcept { _mm_store_ps(p, v); }

// v, or `minimum` with v's sign where |v| is smaller (also for a zero).
inline __m128 awayFromZero(__m128 v, __m128 minimum) noexcept {
  const __m128 sign = _mm_set1_ps(-0.0f);
  return _mm_or_ps(_mm_max_ps(_mm_andnot_ps(sign, v), minimum), _mm_and_ps(sign, v));
}

// 1 / v per lane, v kept at least kAmpMinimumSupply away from 0.
inline __m128 supplyReciprocals(__m128 v) noexcept {
  return _mm_div_ps(_mm_set1_ps(1.0f), awayFromZero(v, _mm_set1_ps(kAmpMinimumSupply)));
}

// (v0 + v2) + (v1 + v3).
inline float sum4(__m128 v) noexcept {
  const __m128 pairs = _mm_add_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
}

// Lane l of v.
template <int l>
inline float lane(__m128 v) noexcept {
  return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(l, l, l, l)));
}

// The (value, slope) pair at point i of a table, in lanes 0 and 1.
inline __m128 tablePair(const float* table, int32_t i) noexcept {
  return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + 2 * i));
}

// Table lookup per lane at position g relative to the zero-input index.
inline __m128 lookup4(__m128 g, __m128 lower, __m128 upper, const float* const tables[4]) noexcept {
  const __m128 clamped = _mm_min_ps(_mm_max_ps(g, lower), upper);
  const __m128i point = _mm_cvttps_epi32(_mm_sub_ps(clamped, lower));
  alignas(16) int32_t p[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(p), point);
  const __m128 p01 = _mm_unpacklo_ps(tablePair(tables[0], p[0]), tablePair(tables[1], p[1]));
  const __m128 p23 = _mm_unpacklo_ps(tablePair(tables[2], p[2]), tablePair(tables[3], p[3]));
  const __m128 values = _mm_movelh_ps(p01, p23);
  const __m128 slopes = _mm_movehl_ps(p23, p01);
  const __m128 fraction = _mm_sub_ps(g, _mm_add_ps(_mm_cvtepi32_ps(point), lower));
  return _mm_add_ps(values, _mm_mul_ps(slopes, fraction));
}

// The same for lanes 0 and 1 from one table (lanes 2 and 3 of the result
// are 0): the two sides of a push-pull power stage.
inline __m128 lookup2(__m128 g, __m128 lower, __m128 upper, const float* table) noexcept {
  const __m128 clamped = _mm_min_ps(_mm_max_ps(g, lower), upper);
  const __m128i point = _mm_cvttps_epi32(_mm_sub_ps(clamped, lower));
  const int32_t p0 = _mm_cvtsi128_si32(point);
  const int32_t p1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(point, _MM_SHUFFLE(1, 1, 1, 1)));
  const __m128 p01 = _mm_unpacklo_ps(tablePair(table, p0), tablePair(table, p1));
  const __m128 values = _mm_movelh_ps(p01, _mm_setzero_ps());
  const __m128 slopes = _mm_movehl_ps(_mm_setzero_ps(), p01);
  const __m128 fraction = _mm_sub_ps(g, _mm_add_ps(_mm_cvtepi32_ps(point), lower));
  return _mm_add_ps(values, _mm_mul_ps(slopes, fraction));
}

// Four table stages side by side: what a kernel needs of each.
struct StageTableGroup {
  alignas(16) float scale[4] = {};
  alignas(16) float fraction[4] = {};
  alignas(16) float lower[4] = {};
  alignas(16) float upper[4] = {};
  alignas(16) float cathode[4] = {};  // table positions per unit of output
  const float* tables[4] = {};
};

inline __m128 lookupGroup(const StageTableGroup& g, __m128 position) noexcept {
  return lookup4(position, _mm_load_ps(g.lower), _mm_load_ps(g.upper), g.tables);
}

// The host-rate input side: the four newest mono inputs, newest first.
// push() takes a new input and answers the frame's four sub-sample inputs,
// one per lane in time order.
struct Upsampler {
  __m128 history;

  __m128 push(float x, const float* interpolation) noexcept {
    shift(x);
    return interpolate(interpolation);
  }
  // x becomes the newest sample, the oldest leaves.
  void shift(float x) noexcept {
    history = _mm_move_ss(_mm_shuffle_ps(history, history, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(x));
  }
  // The four sub-sample values of the present history, without a new input.
  __m128 interpolate(const float* interpolation) const noexcept {
    __m128 up = _mm_mul_ps(load4(interpolation), _mm_shuffle_ps(history, history, _MM_SHUFFLE(0, 0, 0, 0)));
    up =
        _mm_add_ps(up, _mm_mul_ps(load4(interpolation + 4), _mm_shuffle_ps(history, history, _MM_SHUFFLE(1, 1, 1, 1))));
    up =
        _mm_add_ps(up, _mm_mul_ps(load4(interpolation + 8), _mm_shuffle_ps(history, history, _MM_SHUFFLE(2, 2, 2, 2))));
    up = _mm_add_ps(up,
                    _mm_mul_ps(load4(interpolation + 12), _mm_shuffle_ps(history, history, _MM_SHUFFLE(3, 3, 3, 3))));
    return up;
  }
};

// The sixteen newest sub-sample outputs, four blocks of four (lane 0 of a
// block the newest), and their decimation to one host-rate sample.
struct Decimator {
  __m128 recent0, recent1, recent2, recent3;

  // A frame's four outputs, newest in lane 0; answers the decimated sample.
  float push(const float* produced, const float* decimation) noexcept {
    recent3 = recent2;
    recent2 = recent1;
    recent1 = recent0;
    recent0 = load4(produced);
    const __m128 taps = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(recent0, load4(decimation)), _mm_mul_ps(recent1, load4(decimation + 4))),
                   _mm_mul_ps(recent2, load4(decimation + 8))),
        _mm_mul_ps(recent3, load4(decimation + 12)));
    return sum4(taps);
  }
  void load(const float* outputs) noexcept {
    recent0 = load4(outputs);
    recent1 = load4(outputs + 4);
    recent2 = load4(outputs + 8);
    recent3 = load4(outputs + 12);
  }
  void store(float* outputs) const noexcept {
    store4(outputs, recent0);
    store4(outputs + 4, recent1);
    store4(outputs + 8, recent2);
    store4(outputs + 12, recent3);
  }
};

// The steps the push-pull heads share after their preamp lanes (the lead
// amplifier and the non-master-volume heads).

// The power stage: the inverter plates [P, N, 0, 0] through their coupling
// high-passes (state `coupling`, coefficients `couplingCoef`), each grid
// driven by `gridShare` (0.5623 in the heads) of its plate plus `screenDrive`, positioned on the
// reservoir (reciprocal `plateReciprocal`) and looked up in the one power
// table; answers the two sides' currents [push, pull, 0, 0].
struct PowerStageCoefficients {
  const float* coupling;
  const float* scale;
  const float* bias;
  const float* fraction;
  const float* lower;
  const float* upper;
  const float* table;
};
inline __m128 powerStageCurrents(__m128 inverter, __m128& coupling, const PowerStageCoefficients& k, float screenDrive,
                                 __m128 plateSupply, __m128 plateReciprocal, float gridShare = 0.5623f) noexcept {
  const __m128 p = _mm_sub_ps(inverter, coupling);
  coupling = _mm_add_ps(coupling, _mm_mul_ps(p, load4(k.coupling)));
  const __m128 drive = _mm_add_ps(_mm_set1_ps(screenDrive), _mm_mul_ps(p, _mm_set1_ps(gridShare)));
  const __m128 position = _mm_add_ps(
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(drive, load4(k.scale)), load4(k.bias)), plateReciprocal), load4(k.fraction));
  return _mm_mul_ps(lookup2(position, load4(k.lower), load4(k.upper), k.table), plateSupply);
}

// The speaker-load bank's four second-order sections in parallel on one
// input (transposed direct form II); answers the sum of their outputs.
struct SpeakerLoadSections {
  __m128 b0, b1, b2, a1, a2;
  __m128 s1, s2;

  float step(float input) noexcept {
    const __m128 dv = _mm_set1_ps(input);
    const __m128 yl = _mm_add_ps(_mm_mul_ps(b0, dv), s1);
    s1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(b1, dv), _mm_mul_ps(a1, yl)), s2);
    s2 = _mm_sub_ps(_mm_mul_ps(b2, dv), _mm_mul_ps(a2, yl));
    return sum4(yl);
  }
};

// The supply: the mains ripple phase (span 2 per half wave), the reservoir
// charged toward the rectified nominal voltage and loaded by the drawn
// current, then the chain [choke c, N2, N3, N4] from its previous values:
// c moves toward Vr - (0.84 c + N1), each node toward its share of the one
// before it (N2 of N1), and the screen node N1 by c. Answers [Vr, N2, N3, N4].
struct SupplyCoefficients {
  float rippleStep;
  float supplyVoltage;
  float chargeCoef;
  float loadCoef;
  __m128 share;  // [0, share of N2, of N3, of N4]
  const float* poles;
};
// The mains ripple and the reservoir: the ripple phase moves by its step
// (a span of 2 per half wave), the rectifier charges the reservoir by its
// gap to the rippled supply (never below 0) and the drawn current
// discharges it (load negative).
inline void rippleAndReservoir(float& ripple, float& reservoir, float step, float supplyVoltage, float charge,
                               float load, float drawn) noexcept {
  ripple += step;
  if (ripple >= 1.0f) ripple -= 2.0f;
  const float gap = supplyVoltage - supplyVoltage * ripple * ripple - reservoir;
  reservoir += (gap > 0.0f ? gap : 0.0f) * charge + drawn * load;
}

inline __m128 supplyStep(float& ripple, float& reservoir, float& screen, __m128& chain, const SupplyCoefficients& k,
                         float drawn) noexcept {
  rippleAndReservoir(ripple, reservoir, k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef, drawn);
  const __m128 previous = _mm_shuffle_ps(_mm_move_ss(chain, _mm_set_ss(screen)), chain, _MM_SHUFFLE(2, 1, 0, 0));
  const __m128 toward = _mm_add_ps(_mm_mul_ps(previous, k.share), _mm_set_ss(reservoir));
  const __m128 loss = _mm_add_ps(_mm_mul_ps(chain, _mm_setr_ps(0.84f, 1.0f, 1.0f, 1.0f)), _mm_set_ss(screen));
  chain = _mm_add_ps(chain, _mm_mul_ps(_mm_sub_ps(toward, loss), load4(k.poles)));
  screen += _mm_cvtss_f32(chain) * k.poles[0];
  return _mm_move_ss(chain, _mm_set_ss(reservoir));
}

// The host-rate frame loop of the four-times oversampled amplifier
// kernels: per frame the mean of in0 and in1 is interpolated into four
// sub-sample inputs, `subSample(u)` answers each sub-sample's output in
// time order, the four are decimated and crossfaded with the undelayed
// mean by *fade (read after the four sub-samples, as the fade lane moves
// with them); the result goes to both outputs. `history` and `outputs` are
// the kernel's interpolation and decimation states.
template <class SubSample>
inline void runOversampledFrames(float* history, float* outputs, const float* interpolation, const float* decimation,
                                 const float* fade, const float* in0, const float* in1, float* out0, float* out1,
                                 int32_t frames, SubSample&& subSample) noexcept {
  Upsampler upsampler{load4(history)};
  Decimator decimator;
  decimator.load(outputs);
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (in0[i] + in1[i]);
    alignas(16) float up[4];
    store4(up, upsampler.push(x, interpolation));
    alignas(16) float produced[4];
    for (int j = 0; j < 4; ++j) produced[3 - j] = subSample(up[j]);
    const float y = decimator.push(produced, decimation);
    const float result = x + (y - x) * *fade;
    out0[i] = result;
    out1[i] = result;
  }
  store4(history, upsampler.history);
  decimator.store(outputs);
}

// The hot-rod supply, once per sub-sample: the mains ripple phase (span 2
// per half wave), the reservoir charged toward the rectified nominal
// voltage and loaded by the drawn current, then from their previous values
// the choke node c (toward the reservoir less the screen node and
// `choke` x c), the three stage nodes (N2 toward 0.76 of the screen node,
// N3 and N4 toward 0.93 and 0.95 of N2) and the screen node, moved by the
// new c. The nodes' reciprocals are exact divisions (floor
// kAmpMinimumSupply).
struct HotRodSupplyCoefficients {
  alignas(16) float response[4] = {};  // the nodes' one-poles r0..r3
  float choke = 0.72f;
  float rippleStep = 0.0f;
  float supplyVolts = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;
};
struct HotRodSupplyState {
  alignas(16) float nodes[4] = {};  // c, N2, N3, N4
  alignas(16) float reciprocals[4] = {};
  float screen = 0.0f;
  float reservoir = 0.0f;
  float ripplePhase = 0.0f;

  void setReciprocals() noexcept { store4(reciprocals, supplyReciprocals(load4(nodes))); }
};
inline void hotRodSupplyStep(HotRodSupplyState& s, const HotRodSupplyCoefficients& k, float drawn) noexcept {
  rippleAndReservoir(s.ripplePhase, s.reservoir, k.rippleStep, k.supplyVolts, k.chargeCoef, k.loadCoef, drawn);
  const float c = s.nodes[0], n2 = s.nodes[1], screen = s.screen;
  const __m128 previous = load4(s.nodes);
  const __m128 toward = _mm_setr_ps(s.reservoir - k.choke * c - screen, 0.76f * screen, 0.93f * n2, 0.95f * n2);
  const __m128 nodes = _mm_add_ps(
      previous, _mm_mul_ps(_mm_sub_ps(toward, _mm_setr_ps(0.0f, n2, s.nodes[2], s.nodes[3])), load4(k.response)));
  store4(s.nodes, nodes);
  s.screen = screen + s.nodes[0] * k.response[0];
  s.setReciprocals();
}

}  // namespace amp_frame

}  // namespace VL::DSP
