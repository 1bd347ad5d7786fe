#include "dsp/coefficients/speaker_load_coefficients.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VL::DSP {

namespace {

// A record of the table from its row: sections 1 and 2 have the zeros
// (0, 0) and (-100000, 0) and a conjugate pole pair; section 3 a real zero
// and pole.
constexpr SpeakerLoadRecord speaker(float re1, float im1, float g1, float re2, float im2, float g2, float zero3,
                                    float pole3, float g3, float overall) {
  return SpeakerLoadRecord{{{0.0f, 0.0f}, {-100000.0f, 0.0f}, {re1, im1}, {re1, -im1}, g1},
                           {{0.0f, 0.0f}, {-100000.0f, 0.0f}, {re2, im2}, {re2, -im2}, g2},
                           {zero3, 0.0f},
                           {pole3, 0.0f},
                           g3,
                           overall};
}

struct Complex {
  float re;
  float im;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// n / d in the scaled (Smith) form, which divides by the larger part of d
// so that neither square of d is formed. A part of d that is not a number,
// or a zero scale, gives (NaN, NaN).
Complex divide(Complex n, Complex d) noexcept {
  if (std::isnan(d.re) || std::isnan(d.im)) return {kNaN, kNaN};
  if (std::fabs(d.im) < std::fabs(d.re)) {
    const float e = d.im / d.re;
    const float f = d.re + e * d.im;
    if (f == 0.0f) return {kNaN, kNaN};
    return {(n.re + n.im * e) / f, (n.im - n.re * e) / f};
  }
  const float e = d.re / d.im;
  const float f = d.im + e * d.re;
  if (f == 0.0f) return {kNaN, kNaN};
  return {(n.re * e + n.im) / f, (n.im * e - n.re) / f};
}

// The bilinear map of an analog root in hertz: (c + r) / (c - r).
Complex bilinear(SpeakerLoadRecord::Root r, float c) noexcept { return divide({c + r.re, r.im}, {c - r.re, -r.im}); }

// Whether a lane's filter may run: finite coefficients and, when it feeds
// anything forward, poles inside the unit circle (the stability triangle of
// 1 + a1 z^-1 + a2 z^-2).
bool laneUsable(const SpeakerLoadCoefficients& c, int lane) noexcept {
  const float values[5] = {c.b0[lane], c.b1[lane], c.b2[lane], c.a1[lane], c.a2[lane]};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  const bool sounds = c.b0[lane] != 0.0f || c.b1[lane] != 0.0f || c.b2[lane] != 0.0f;
  if (!sounds) return true;
  return std::fabs(c.a2[lane]) < 1.0f && std::fabs(c.a1[lane]) < 1.0f + c.a2[lane];
}

}  // namespace

// clang-format off
const SpeakerLoadRecord speakerLoadRecords[kSpeakerLoadRecordCount] = {
    speaker(-6.0475f, 52.2875f, 0.001165035f, -12.4819f, 238.8537f, 0.0001200835f, -1042.617f, -3066.089f, 2.84714f, 1.0f),  // 0
    speaker(-6.0905f, 77.3707f, 0.002488452f, -23.3505f, 227.9851f, 0.000247849f, -946.6659f, -2996.819f, 3.05775f, 1.0f),  // 1
    speaker(-6.565f, 64.354f, 0.00037765f, -11.1525f, 132.2702f, 0.0003941425f, -1211.315f, -3486.909f, 1.40826f, 1.0f),  // 2
    speaker(-10.4623f, 60.4567f, 0.0008096825f, -17.5634f, 142.0998f, 0.0008801375f, -974.6064f, -2688.19f, 2.52855f, 1.0f),  // 3
    speaker(-7.8271f, 76.8509f, 0.0001370942f, -39.102f, 139.0141f, 0.00099374f, -988.6749f, -2398.975f, 2.26566f, 1.0f),  // 4
    speaker(-5.3606f, 82.228f, 0.001380575f, -32.428f, 178.1139f, 0.000527165f, -854.4852f, -2512.839f, 2.411775f, 1.0f),  // 5
    speaker(-9.6881f, 67.0915f, 0.0005431075f, -10.2019f, 123.8277f, 0.0003765825f, -978.3943f, -2786.502f, 1.60352f, 1.0f),  // 6
    speaker(-5.1319f, 45.1791f, 0.0002100833f, -14.0318f, 128.3363f, 0.001025653f, -891.7793f, -2407.752f, 1.5135f, 1.0f),  // 7
    speaker(-4.942f, 46.0753f, 0.00092898f, -142.1161f, 552.6829f, 0.001215135f, -1212.475f, -3925.336f, 3.01807f, 1.0f),  // 8
    speaker(-4.1758f, 72.2089f, 0.000275578f, -18.7519f, 228.583f, 0.0001005815f, -1509.576f, -3624.005f, 1.259226f, 1.0f),  // 9
    speaker(-6.4704f, 109.0469f, 0.000532785f, -5.0677f, 123.079f, 0.0007282112f, -1246.194f, -3743.881f, 2.746035f, 1.0f),  // 10
    speaker(-3.8073f, 112.3311f, 0.0001778388f, -5.4429f, 122.9094f, 0.0008983862f, -956.1025f, -2581.421f, 2.482055f, 1.0f),  // 11
    speaker(-8.9775f, 119.0456f, 0.001601025f, -16.8916f, 633.6494f, 0.00020967f, -1116.75f, -2920.085f, 2.458545f, 1.0f),  // 12
    speaker(-4.2887f, 89.2852f, 0.0003386525f, -9.4105f, 114.2218f, 0.001326662f, -1376.249f, -3598.625f, 2.67544f, 1.0f),  // 13
    speaker(-3.5738f, 30.3013f, 4.232312e-05f, -9.7259f, 117.3314f, 0.0004411525f, -1363.606f, -3433.962f, 0.859885f, 3.0f),  // 14
    speaker(-7.7419f, 120.2812f, 0.001151612f, -5.9813f, 93.1212f, 0.0001190422f, -981.974f, -2513.409f, 1.588395f, 1.0f),  // 15
    speaker(-7.2014f, 104.1204f, 0.00042419f, -5.6516f, 115.4774f, 0.000340815f, -1091.085f, -3326.232f, 1.215345f, 2.0f),  // 16
    speaker(-3.5637f, 78.4878f, 0.001374145f, -1.7429f, 17.5602f, 0.0002873325f, -859.0603f, -2499.456f, 2.85103f, 1.0f),  // 17
    speaker(-3.7703f, 81.2906f, 0.001188235f, -3.0288f, 23.6205f, 0.00072563f, -710.7671f, -1566.591f, 2.69471f, 1.0f),  // 18
    speaker(-4.0416f, 84.511f, 0.00101928f, -853.0847f, 1916.91f, 0.0309485f, -6132.303f, -7353.148f, 1.46943f, 1.0f),  // 19
    speaker(-5.7536f, 83.9185f, 0.0006018575f, -2.9399f, 19.5642f, 0.0001720555f, -1119.727f, -3697.799f, 2.82236f, 1.0f),  // 20
    speaker(-6.4424f, 88.5516f, 0.0005075425f, -220.5814f, 558.71f, 0.00046252f, -1532.195f, -3775.226f, 1.48038f, 1.0f),  // 21
    speaker(-3.4876f, 72.5686f, 0.000436065f, -1.6535f, 21.6247f, 0.0001606517f, -1210.43f, -3559.589f, 1.35496f, 1.0f),  // 22
    speaker(-6.2358f, 31.7942f, 0.001113822f, -196.1524f, 289.4747f, 0.005813475f, -6975.2f, -15210.61f, 1.186525f, 1.0f),  // 23
    speaker(-6.2358f, 31.7942f, 0.001113822f, -196.1524f, 289.4747f, 0.005813475f, -6975.2f, -15210.61f, 1.186525f, 1.0f),  // 24
    speaker(-6.2358f, 31.7942f, 0.001113822f, -196.1524f, 289.4747f, 0.005813475f, -6975.2f, -15210.61f, 1.186525f, 1.0f),  // 25
    speaker(-6.2358f, 31.7942f, 0.001113822f, -196.1524f, 289.4747f, 0.005813475f, -6975.2f, -15210.61f, 1.186525f, 1.0f),  // 26
    // No speaker load.
    SpeakerLoadRecord{{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f},
                      {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f},
                      {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 1.0f},  // 27
};
// clang-format on

SpeakerLoadCoefficients noSpeakerLoad(const SpeakerLoadLayout& layout) noexcept {
  SpeakerLoadCoefficients c;
  c.b0[2] = layout.gainInBank ? layout.outputConstant : 1.0f;
  c.outputFactor = layout.gainInBank ? 1.0f : layout.outputConstant;
  return c;
}

namespace {

// The three sections of a record at a kernel rate, before any gain: per
// lane the normalised feed-forward 1 + n1 z^-1 + n2 z^-2, the feedback a1,
// a2 (denominator 1 + a1 z^-1 + a2 z^-2) and the section's gain.
struct Sections {
  float gain[3] = {};
  float n1[3] = {};
  float n2[3] = {};
  float a1[3] = {};
  float a2[3] = {};
};

bool formSections(const SpeakerLoadRecord& record, float kernelRate, Sections& k) noexcept {
  if (!(kernelRate > 0.0f) || !std::isfinite(kernelRate)) return false;
  const float c = kernelRate * 0.31830987f;
  // The smallest distance of a resonance's poles from the real axis.
  const float m = c * 0.00031166576f;

  const SpeakerLoadRecord::Resonance* resonances[2] = {&record.section1, &record.section2};
  for (int lane = 0; lane < 2; ++lane) {
    const SpeakerLoadRecord::Resonance& s = *resonances[lane];
    const SpeakerLoadRecord::Root p1{s.pole1.re, std::max(s.pole1.im, m)};
    const SpeakerLoadRecord::Root p2{s.pole2.re, std::min(s.pole2.im, -m)};
    const Complex z1 = bilinear(s.zero1, c);
    const Complex z2 = bilinear(s.zero2, c);
    const Complex q1 = bilinear(p1, c);
    const Complex q2 = bilinear(p2, c);
    k.gain[lane] = s.gain;
    k.n1[lane] = -(z1.re + z2.re);
    k.n2[lane] = z1.re * z2.re - z1.im * z2.im;
    k.a1[lane] = -(q1.re + q2.re);
    k.a2[lane] = q1.re * q2.re - q1.im * q2.im;
  }
  const Complex zq = bilinear(record.zero3, c);
  const Complex zp = bilinear(record.pole3, c);
  k.gain[2] = record.gain3;
  k.n1[2] = -zq.re;
  k.a1[2] = -zp.re;
  return true;
}

}  // namespace

SpeakerLoadRecord adjustedSpeakerLoad(const SpeakerLoadRecord& record, int32_t index,
                                      const SpeakerLoadLayout& layout) noexcept {
  SpeakerLoadRecord r = record;
  for (int32_t i = 0; i < layout.adjustmentCount && layout.adjustments != nullptr; ++i) {
    const SpeakerGainAdjustment& a = layout.adjustments[i];
    if (index < a.firstIndex || index > a.lastIndex) continue;
    if (a.section == 1) r.section1.gain *= a.factor;
    if (a.section == 2) r.section2.gain *= a.factor;
    if (a.section == 3) r.gain3 *= a.factor;
  }
  return r;
}

bool speakerLoadCoefficients(const SpeakerLoadRecord& record, float kernelRate, const SpeakerLoadLayout& layout,
                             SpeakerLoadCoefficients& out) noexcept {
  Sections s;
  if (!formSections(record, kernelRate, s)) return false;

  SpeakerLoadCoefficients k;
  for (int lane = 0; lane < 3; ++lane) {
    if (lane < 2 && !layout.allSections) {
      k.a1[lane] = s.a1[lane];
      k.a2[lane] = s.a2[lane];
      continue;
    }
    k.b0[lane] = s.gain[lane];
    k.b1[lane] = s.n1[lane] * s.gain[lane];
    k.b2[lane] = lane < 2 ? s.n2[lane] * s.gain[lane] : 0.0f;
    k.a1[lane] = s.a1[lane];
    k.a2[lane] = lane < 2 ? s.a2[lane] : 0.0f;
  }
  if (layout.section3ZeroDropped) k.b1[2] = 0.0f;

  const float factor = layout.outputConstant * record.overallGain;
  if (layout.gainInBank) {
    for (int lane = 0; lane < 4; ++lane) {
      k.b0[lane] *= factor;
      k.b1[lane] *= factor;
      k.b2[lane] *= factor;
    }
    k.outputFactor = 1.0f;
  } else {
    k.outputFactor = factor;
  }

  if (!std::isfinite(k.outputFactor)) return false;
  for (int lane = 0; lane < 4; ++lane)
    if (!laneUsable(k, lane)) return false;
  out = k;
  return true;
}

SpeakerLoadOrangeCoefficients noSpeakerLoadOrange(const SpeakerLoadLayout& layout) noexcept {
  SpeakerLoadOrangeCoefficients c;
  c.g[2] = layout.outputConstant;
  c.g[3] = 1.0f;
  return c;
}

bool speakerLoadOrangeCoefficients(const SpeakerLoadRecord& record, float kernelRate, const SpeakerLoadLayout& layout,
                                   SpeakerLoadOrangeCoefficients& out) noexcept {
  Sections s;
  if (!formSections(record, kernelRate, s)) return false;
  const float factor = layout.outputConstant * record.overallGain;
  SpeakerLoadOrangeCoefficients k;
  // The checks of the first form, on each section at unit gain.
  SpeakerLoadCoefficients check;
  for (int lane = 0; lane < 3; ++lane) {
    k.P[lane] = -s.a1[lane];
    k.negQ[lane] = s.n1[lane];
    k.negPP[lane] = -s.a2[lane];
    k.QQ[lane] = s.n2[lane];
    k.g[lane] = s.gain[lane] * factor;
    check.b0[lane] = 1.0f;
    check.b1[lane] = s.n1[lane];
    check.b2[lane] = s.n2[lane];
    check.a1[lane] = s.a1[lane];
    check.a2[lane] = s.a2[lane];
    if (!std::isfinite(k.g[lane]) || !laneUsable(check, lane)) return false;
  }
  k.g[3] = 1.0f;
  out = k;
  return true;
}

}  // namespace VL::DSP
