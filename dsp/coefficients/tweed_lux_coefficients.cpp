#include "dsp/coefficients/tweed_lux_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/tweed_lux_network_fit.h"

namespace VL::DSP {

namespace {

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

template <int N>
double polynomial(const double (&c)[N], double x) noexcept {
  double s = 0.0;
  for (int k = N - 1; k >= 0; --k) s = s * x + c[k];
  return s;
}

template <int N>
float polynomial(const float (&c)[N], float x) noexcept {
  float s = 0.0f;
  for (int k = N - 1; k >= 0; --k) s = s * x + c[k];
  return s;
}

// A one-pole coefficient from a rate (per second): min(1, rate x period);
// an infinite rate (a corner with a zero time constant) gives 1, no rate
// yet (period 0) or a rate that is not a number gives 0.
float perSecond(float rate, float period) noexcept {
  if (!(period > 0.0f) || std::isnan(rate)) return 0.0f;
  return std::min(1.0f, std::max(0.0f, rate * period));
}

// The same from a time constant in seconds.
float timeConstant(float seconds, float period) noexcept {
  if (!(period > 0.0f) || std::isnan(seconds)) return 0.0f;
  if (!(seconds > 0.0f)) return 1.0f;
  return std::min(1.0f, period / seconds);
}

// One channel's bright capacitor: the boost of the treble above the corner
// note, from the volume knob kv and the tone knob kt (both 2..12).
struct BrightCap {
  float boost;
  float corner;
};
BrightCap brightCap(float volumeKnob, float toneKnob, float omegaScale) noexcept {
  const float kv = std::max(11.0f * volumeKnob + 1.0f, 2.0f);
  const float kt = std::max(11.0f * toneKnob + 1.0f, 2.0f);
  float b = 0.0f;
  if (kv < 5.81310944622567f) {
    const float level = (((27.125f - 1.4708f * kv) * kv - 184.28f) * kv + 548.32f) * kv - 609.0611761333498f;
    b = exp2Lookup(decibelIndex(level)) - 1.0f;
  }
  float boost = b;
  float note = 49.0f - 5.0f * kv;
  if (kv >= 11.0f) {
    // Q(kt), highest power first.
    constexpr float kQ[] = {-1.7566e-6f, 8.4523e-5f, -0.0017116f, 0.018956f, -0.12541f,
                            0.51442f,    -1.3599f,   2.5247f,     -3.2208f};
    float q = 0.0f;
    for (float c : kQ) q = q * kt + c;
    boost = q * (kv - 11.0f) + (12.0f - kv) * b;
    note = kt < 5.0f ? 104.66666f - 7.3333335f * kt : (kt <= 10.0f ? 68.0f : 26.5f * kt - 197.0f);
  }
  return {boost, std::min(1.0f, exp2Lookup(noteIndex(note)) * omegaScale)};
}

}  // namespace

float tweedLuxSupplyVoltage(float v) noexcept { return std::max(5.0f, (v - 0.5f) * 1190.0f + 595.0f); }

float tweedLuxCurrentScale(float supplyVoltage) noexcept {
  return 726.0f / std::max(supplyVoltage * 0.5882353f, 50.0f);
}

float tweedLuxSlewedSupply(float supply, float target) noexcept {
  return supply + std::clamp(target - supply, -0.5f, 0.5f);
}

float tweedLuxBiasOffset(float bias) noexcept { return bias * -0.5f; }

TweedLuxSag tweedLuxSag(float r, float s, float period) noexcept {
  const float a = r * 4.982892f;
  TweedLuxSag c;
  c.load = period * exp2Lookup(a + 940.8896f) * -1000.0f;
  c.charge = period * exp2Lookup(s * 9.965784f + a + 920.95807f) * 1000.0f;
  return c;
}

TweedLuxResponsePoles tweedLuxResponsePoles(float r, float omegaScale) noexcept {
  TweedLuxResponsePoles p;
  p.preampSupply = notePole(r - 53.0f, omegaScale);
  p.screenNode = notePole(r - 27.0f, omegaScale);
  p.plateNode = notePole(r - 24.0f, omegaScale);
  return p;
}

TweedLuxFixedCoefficients tweedLuxFixedCoefficients(float omegaScale, float period) noexcept {
  TweedLuxFixedCoefficients c;
  c.inputCoupling = notePole(-50.0f, omegaScale);
  c.cathode0 = notePole(-1.0f, omegaScale);
  c.cathode1 = notePole(-11.0f, omegaScale);
  c.biasDischarge = notePole(-20.0f, omegaScale);
  c.interstage = notePole(-2.0f, omegaScale);
  c.cathodeNode = notePole(20.0f, omegaScale);
  c.transformerHigh = onePole(16000.0f, omegaScale);
  c.transformerLow = std::min(1.0f, 45.454544f * period);
  c.biasCharge = std::min(1.0f, 6666.6665f * period);
  return c;
}

float tweedLuxTaper(float x) noexcept {
  return (
      (((((-13.705297f * x + 30.459772f) * x - 20.580467f) * x + 4.3088946f) * x + 0.5189113f) * x - 0.0020150018f) *
          x +
      0.0001f);
}

float tweedLuxChannelGain(float raw, float tapered) noexcept {
  return raw > 0.045f ? 1.0f / (2.0f - tapered) : raw * 11.118749037824555f;
}

void tweedLuxToneNetwork(int32_t flags, float xb, float xn, float xt, float period, TweedLuxNetworkCache& cache,
                         float (&r)[kTweedLuxNetworkLanes]) noexcept {
  const float e = tweedLuxTaper(xb);
  const float n = tweedLuxTaper(xn);
  const float t = tweedLuxTaper(xt);
  const float omegaScale = 6.283f * period;
  double* nc = cache.normal;
  float* bc = cache.bright;

  if (flags & kTweedLuxNormalVolume) {
    cache.normalGain = tweedLuxChannelGain(xn, n);
    cache.normalLoading = (1.0f - n) / (2.0f - n);
    r[0] = perSecond(10.0f / n, period);
    const double nd = double(n);
    nc[0] = double(1.0f / (0.5542083f - ((0.18648404f * n + 0.05227681f) * n + 0.3128157f) * n));
    const double f = polynomial(TweedLuxNetworkFit::kNormalF, nd);
    const double g = polynomial(TweedLuxNetworkFit::kNormalG, nd);
    const double h = polynomial(TweedLuxNetworkFit::kNormalH, nd);
    const double m = polynomial(TweedLuxNetworkFit::kNormalM, nd);
    const double l = 1.0 / (f / 4.0 + g / 8.0 + h / 2.0 + m);
    nc[1] = f;
    nc[2] = g;
    nc[3] = h;
    nc[4] = m;
    nc[5] = l;
    nc[6] = -(0.75 * g + f + h) * l * l;
    nc[7] = double(1.0f / ((((0.303681f * n - 0.36398473f) * n + 0.101723015f) * n - 0.34410268f) * n + 0.30213913f));
    nc[8] = double(1.0f / (0.25029248f - (0.15124677f * n + 0.08981071f) * n));
    const double r1 = 1.0 / polynomial(TweedLuxNetworkFit::kNormalQ1, nd);
    const double r2 = 1.0 / polynomial(TweedLuxNetworkFit::kNormalQ2, nd);
    const double r3 = 1.0 / polynomial(TweedLuxNetworkFit::kNormalQ3, nd);
    nc[9] = r1;
    nc[10] = r2;
    nc[11] = r3;
    nc[12] = 1.0 - (r1 + r2 + r3);
  }
  if (flags & (kTweedLuxNormalVolume | kTweedLuxNormalTone)) {
    const double td = double(t);
    const float h0 = float(1.0 / (nc[0] * td + 1.0));
    float g1 = td <= 0.5 ? float(nc[6] * td + (nc[5] - nc[6] / 2.0))
                         : float(1.0 / (((nc[2] * td + nc[1]) * td + nc[3]) * td + nc[4]));
    float g2 = float(1.0 / ((nc[7] * td + nc[8]) * td + 1.0302032));
    float g3 = float(1.0 / (((nc[9] * td + nc[10]) * td + nc[11]) * td + nc[12]));
    g1 = std::max(g1, 0.001f);
    g2 = std::max(g2, 0.001f);
    g3 = std::max(g3, 0.001f);
    const float s = std::max(1.0f - (g1 + h0), 0.001f);
    const float cn = cache.normalLoading;
    const float bn = cache.normalGain;
    r[8] = timeConstant(cn * 0.00515f * h0 / g2, period);
    r[9] = timeConstant(cn * 0.00065f * g1 / g3, period);
    r[16] = timeConstant(cn * 0.00015f * s, period);
    r[12] = h0 * bn;
    r[13] = g1 * bn;
    r[17] = s * bn;
  }

  if (flags & kTweedLuxBrightVolume) {
    cache.brightGain = tweedLuxChannelGain(xb, e);
    cache.brightLoading = (1.0f - e) / (2.0f - e);
    r[1] = perSecond(10.0f / e, period);
    r[19] = perSecond(1538.4615f / cache.brightLoading, period);
    using namespace TweedLuxNetworkFit;
    bc[0] = polynomial(kBrightLowC, e);
    bc[1] = polynomial(kBrightCornerA, e);
    bc[2] = polynomial(kBrightCornerB, e);
    bc[3] = polynomial(kBrightCornerC, e);
    bc[4] = polynomial(kBrightBleedLowA, e);
    bc[5] = polynomial(kBrightBleedLowB, e);
    bc[6] = polynomial(kBrightBleedLowC, e);
    bc[7] = polynomial(kBrightBleedLowD, e);
    bc[8] = polynomial(kBrightBleedHighA, e);
    bc[9] = polynomial(kBrightBleedHighB, e);
    bc[10] = polynomial(kBrightBleedHighC, e);
    bc[11] = polynomial(kBrightBleedHighD, e);
  }
  if (flags & (kTweedLuxBrightVolume | kTweedLuxBrightTone)) {
    const float m = 1.0f / (bc[0] * t + 1.0f);
    const float l = std::max(1.0f / (((bc[1] * t + bc[2]) * t + bc[3]) * t + 1.0f), 0.0001f);
    const float v = 1.0f - m;
    const float w = t > 0.5f ? 1.0f / std::max(((bc[8] * t + bc[9]) * t + bc[10]) * t + bc[11], 0.001f) + 1.0f
                             : ((bc[4] * t + bc[5]) * t + bc[6]) * t + bc[7];
    const float ce = cache.brightLoading;
    const float be = cache.brightGain;
    r[10] = timeConstant(ce * 0.00515f * m / l, period);
    r[11] = timeConstant(ce * 0.00015f * v / w, period);
    r[14] = m * be;
    r[15] = v * be;
    // R18: a polynomial in t times e plus another, highest power first.
    constexpr float kSlope[] = {-12.275019f, 32.677273f, -33.96772f, 17.277428f, -4.716695f, 0.61918443f, -1.0394199f};
    constexpr float kBase[] = {8.919956f, -25.889818f, 29.557827f, -16.745663f, 5.2183247f, -0.8572421f, 1.0213373f};
    float slope = 0.0f;
    float base = 0.0f;
    for (float c : kSlope) slope = slope * t + c;
    for (float c : kBase) base = base * t + c;
    r[18] = (slope * e + base) * be;
  }

  // The bright capacitors, on every call.
  const BrightCap normalCap = brightCap(xn, xt, omegaScale);
  r[6] = normalCap.boost;
  r[2] = normalCap.corner;
  const BrightCap brightCapacitor = brightCap(xb, xt, omegaScale);
  r[7] = brightCapacitor.boost;
  r[3] = brightCapacitor.corner;
}

}  // namespace VL::DSP
