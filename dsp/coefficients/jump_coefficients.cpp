#include "dsp/coefficients/jump_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

// A first-order section D = d1 s + 1, N = n1 s + n0, E = e1 s + e0.
NetworkSection firstOrder(double d1, double n0, double n1, double e0, double e1, double G, double mu) noexcept {
  NetworkSection s;
  s.order = 1;
  s.d[0] = 1.0;
  s.d[1] = d1;
  s.n[0] = n0;
  s.n[1] = n1;
  s.e[0] = e0;
  s.e[1] = e1;
  s.G = G;
  s.mu = mu;
  return s;
}

}  // namespace

JumpToneStack jumpToneStack(float a, float b, float t, float M, float omega) noexcept {
  JumpToneStack c;
  float cb = (a - 0.3f) + a - 0.3f;
  cb = cb >= 0.0f ? std::min(cb, 1.0f) : 0.0f;
  const float d0 = ((3512.3f - a * 1511.7f) * a - 2636.5f) * a + 946.3f;
  const float d1 = ((2766.8f - a * 998.45f) * a - 2538.9f) * a + 947.65f;
  const float d = (d1 - d0) * b + d0;
  const float e0 = (((a * 1.4336f - 3.0688f) * a + 1.415f) * a + 0.75803f) * a + 0.26767f;
  const float e1 = (((a * 1.1243f - 2.4493f) * a + 1.1882f) * a + 0.5478f) * a + 0.40344f;
  const float f0 = b * 0.8f + 0.1f;
  const float f = (b * f0 * 0.343576f + (b * 0.0343576f + 0.0042947f) - (b * 0.8844f + 0.11055f)) * f0 +
                  (b * 0.9992f + 0.1249f) - 0.10895f;
  const float e = (e1 - e0) * b + e0 - f;
  const float n = ((39.0f - cb * 24.0f) - (35.0f - cb * 20.0f)) * b + (35.0f - cb * 20.0f);
  const float m = exp2Lookup(n * 5.0f + 1381.8816f);
  const float u0 = (((b * 1.2364f - 3.0531f) * b + 2.3111f) * b - 0.23654f) * b + 0.16086f;
  const float u = (0.63095737f - u0) * a + u0 - 1.0f;
  const float q = std::min(a, 0.5f);
  const float v = ((q * 3140.39f - 1847.82f) * q - 507.476f) * q + 469.976f;
  const float w = std::min(b * 1.25f, 1.0f);
  const float P1 = ((((120.15f - w * 42.201f) * w - 124.14f) * w + 56.677f) * w - 11.296f) * w + 0.57709f;
  const float P2 = ((((w * 55.338f - 156.56f) * w + 161.2f) * w - 73.88f) * w + 14.981f) * w - 0.47557f;
  const float P3 = (((w * 4.2561f - 9.8707f) * w + 8.1957f) * w - 2.8836f) * w - 0.23847f;
  const float A = ((P1 * a + P2) * a + P3) * a + (0.42032f - w * 0.16689f) * w + 0.28409f;
  const float g = exp2Lookup((M - 1.0f) * 455.68048f + 1200.0f) - 0.0051733875f;
  c.lowGainF = (1.0f - t) * f * g * 1.1278533f;
  c.highGain = t * g * 0.84577066f;
  c.lowGainE = (1.0f - t) * e * g * 1.1278533f;
  c.highGainU = u * 0.84577066f * t * g;
  c.shapeA = A;
  const float C = 87.30706f - a * 61.350513f;
  c.poleC = std::min(1.0f, ((69.295654f - a * 43.339115f - C) * b + C) * omega);
  c.poleD = std::min(1.0f, d * omega);
  c.poleM = std::min(1.0f, m * omega);
  c.poleV = std::min(1.0f, v * omega);
  c.poleW = std::min(1.0f, (622.25397f - w * 99.00284f) * omega);
  c.normaliser = 1.0f / (0.22f - b * 0.04f);
  c.note = n;
  return c;
}

JumpPreamp jumpPreamp(float preVolume, bool hiGain) noexcept {
  JumpPreamp p;
  if (!hiGain) {
    p.clean = kJumpCleanLevel;
    return p;
  }
  const float c = preVolume * 0.9f + 0.1f;
  const float D = ((((c * 179.49f - 548.95f) * c + 633.8f) * c - 352.38f) * c + 105.46f) * c - 17.633f;
  const float k = exp2Lookup(D * 9.965784f + 1200.0f);
  p.blendA = (1.0f - k) * kJumpBoostPathWeight;
  p.blendB = k * kJumpBoostPathWeight;
  return p;
}

float jumpPreVolumeTaper(float v) noexcept {
  if (v <= 0.1f) return v * 0.09f + 0.001f;
  if (v <= 0.4f) return v * 0.24333332f - 0.014333333f;
  if (v <= 0.6f) return v * 0.685f - 0.191f;
  if (v <= 0.9f) return v * 2.4666667f - 1.26f;
  return 0.96f;
}

float jumpGainModeLevel(bool on) noexcept { return on ? 1.0f : 1.5848932f; }

JumpPresence jumpPresence(float p, float omega) noexcept {
  JumpPresence c;
  float k = 1.0f;
  if (p > 0.8f)
    k = exp2Lookup(p * 24.91446f + 1189.0376f);
  else if (p > 0.35f)
    k = exp2Lookup(p * 19.931568f + 1193.0239f);
  else
    k = exp2Lookup(1200.0f);
  c.gain = k - 1.0f;
  const float a = p * 0.8f + 0.1f;
  c.shape = ((((28.594f - a * 14.011f) * a - 22.506f) * a + 7.8023f) * a - 1.3704f) * a - 0.12616998f;
  const float q = std::max(a, 0.2f);
  c.pole = std::min(
      1.0f, (((((q * 15734.0f - 37019.0f) * q + 33888.0f) * q - 14634.0f) * q + 3046.2f) * q - 179.33f) * omega);
  return c;
}

float jumpBiasScale(float bias) noexcept { return 2.0f - (bias + bias); }

float jumpSupplyVoltage(float variac) noexcept { return std::max(5.0f, variac * 826.0f); }

float jumpPowerBias(float supplyVoltage, float biasScale, float laneScale) noexcept {
  return (supplyVoltage * -0.07263923f * biasScale - 37.8f) * laneScale * 1.1235955f;
}

JumpResponse jumpResponse(float r, float omega) noexcept {
  JumpResponse c;
  c.pole[0] = onePole(exp2Lookup(r * 5.0f + 1381.8816f), omega);
  const float slow = onePole(exp2Lookup(r * 5.0f + 1101.8816f), omega);
  c.pole[1] = c.pole[2] = slow;
  c.pole[3] = 0.0f;
  return c;
}

JumpSag jumpSag(float r, float sagDb, float period) noexcept {
  const float a = r * 4.982892f;
  JumpSag c;
  c.load = exp2Lookup(a + 801.36865f) * period * -1000.0f;
  c.charge = exp2Lookup(sagDb * 9.965784f + a + 1070.4448f) * period * 1000.0f;
  return c;
}

JumpFixedCoefficients jumpFixedCoefficients(float omega) noexcept {
  JumpFixedCoefficients c;
  const float plate[4] = {41.0f, 145.0f, 123.0f, 130.0f};
  const float power[4] = {128.0f, 128.0f, 129.0f, 129.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.plate[lane] = notePole(plate[lane], omega);
    c.powerPlate[lane] = notePole(power[lane], omega);
  }
  c.boostLow = notePole(73.0f, omega);
  c.presenceHigh = notePole(110.0f, omega);
  c.feedbackLow = notePole(40.8f, omega);
  // The supply's choke filter: 16.35 Hz (note 12), damping 0.68.
  c.supplyFrequency = notePole(12.0f, omega);
  c.supplyDamping = 0.68f;
  return c;
}

NetworkBank jumpStageBlock(double K) noexcept {
  NetworkBank bank;
  const NetworkSection boost = firstOrder(6.82176e-6, 1.0, 0.0, -68000.0, 0.0, 2818.38, 2.5);
  buildNetworkLane(boost, K, bank, 0);
  buildNetworkLane(boost, K, bank, 1);
  NetworkSection stage2;
  stage2.order = 2;
  stage2.d[0] = 1.0;
  stage2.d[1] = 0.0209009;
  stage2.d[2] = 2.284106e-6;
  stage2.n[1] = 0.01034;
  stage2.n[2] = 2.284106e-6;
  stage2.e[0] = -470000.0;
  stage2.e[1] = -4963.623;
  stage2.G = 1584.89;
  stage2.mu = 1.0;
  buildNetworkLane(stage2, K, bank, 3);
  return bank;
}

JumpVolumeNetwork jumpVolumeNetwork(double K) noexcept {
  // A(v), B(v), C(v) as s-polynomials per power of v: [v power][s power].
  const double A[3][3] = {{1.47e6, 690.9, 0.0}, {0.0, 530.0, 0.2209}, {0.0, -1000.0, -0.2209}};
  const double B[3][3] = {{0.0, 0.0, 0.0}, {1e6, 1220.9, 0.2209}, {0.0, -1000.0, -0.2209}};
  const double C[3][3] = {{0.0, 0.0, 0.0}, {-1.47e12, -6.909e8, 0.0}, {1e12, 6.909e8, 0.0}};
  JumpVolumeNetwork net;
  for (int p = 0; p < 3; ++p) {
    NetworkSection s;
    s.order = 2;
    for (int j = 0; j < 3; ++j) {
      s.d[j] = A[p][j];
      s.n[j] = B[p][j];
      s.e[j] = C[p][j];
    }
    const NetworkRows rows = networkRows(s, K);
    for (int k = 0; k < 3; ++k) {
      net.d[p][k] = rows.d[k];
      net.n[p][k] = rows.n[k];
      net.e[p][k] = rows.e[k];
    }
  }
  return net;
}

NetworkBank jumpSecondBlock(double K) noexcept {
  NetworkBank bank;
  const NetworkSection power = firstOrder(0.022, 0.0, 0.022, -2e6, -22000.0, 37583.7, 24.0);
  buildNetworkLane(power, K, bank, 0);
  buildNetworkLane(power, K, bank, 1);
  const NetworkSection tone = firstOrder(0.022, 0.0, 0.022, -5e5, 0.0, 112202.0, 0.0);
  buildNetworkLane(tone, K, bank, 2);
  // Lanes 0 and 1 take their input 2 dB down.
  for (int lane = 0; lane < 2; ++lane) {
    bank.a[lane] *= 0.7943282f;
    bank.w2[lane] *= 0.7943282f;
  }
  // Lane 3 returns the output: no input, no state weights; both slopes
  // read the state (the output) with the feedback level.
  const float returned = -0.0242086f / 0.0316228f;
  bank.k1[3] = returned;
  bank.k2[3] = returned;
  return bank;
}

}  // namespace VL::DSP
