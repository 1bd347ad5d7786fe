#include "dsp/coefficients/mod_plexi_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/mod_plexi_tone_tables.h"

namespace VL::DSP {

namespace {

// The grid cell and fractions of a knob pair: step min(trunc(10 k), 9) and
// the rest, so a knob at 1 reads step 10 with fraction 1.
struct Cell {
  int i = 0, j = 0;
  float a = 0.0f, c = 0.0f;
};

Cell cellOf(float bass, float mid) noexcept {
  Cell cell;
  const float b = bass * 10.0f, m = mid * 10.0f;
  cell.i = std::min(std::max(int(b), 0), 9);
  cell.j = std::min(std::max(int(m), 0), 9);
  cell.a = b - float(cell.i);
  cell.c = m - float(cell.j);
  return cell;
}

float lookup(int table, const Cell& cell) noexcept {
  const float(&t)[kModPlexiToneSteps][kModPlexiToneSteps] = kModPlexiToneTables[table];
  const float* r0 = t[cell.i];
  const float* r1 = t[cell.i + 1];
  const float low = r0[cell.j] + (r0[cell.j + 1] - r0[cell.j]) * cell.c;
  const float high = r1[cell.j] + (r1[cell.j + 1] - r1[cell.j]) * cell.c;
  return low + (high - low) * cell.a;
}

float pole(float hz, float omega) noexcept { return std::min(1.0f, hz * omega); }

}  // namespace

float modPlexiToneLookup(int table, float bass, float mid) noexcept {
  if (table < 0 || table >= kModPlexiToneTableCount) return 0.0f;
  return lookup(table, cellOf(bass, mid));
}

ModPlexiToneStack modPlexiToneStack(float b, float m, float t, float omega) noexcept {
  const Cell cell = cellOf(b, m);
  const float zm =
      (kModPlexiToneZ[cell.j] + (kModPlexiToneZ[cell.j + 1] - kModPlexiToneZ[cell.j]) * cell.c) * 1.1220185f;
  const float G = kModPlexiToneStackScale * 5.6234136f;
  ModPlexiToneStack s;
  s.lowGain = (1.0f - t) * zm * G;
  s.highGain = t * 0.53088444f * G;
  s.lowGainC = (1.0f - t) * (lookup(2, cell) * zm) * G;
  s.highGainF = lookup(5, cell) * 0.53088444f * t * G;
  s.coefH = lookup(7, cell);
  s.poleA = pole(lookup(0, cell), omega);
  s.poleB = pole(lookup(1, cell), omega);
  s.poleD = pole(lookup(3, cell), omega);
  s.poleE = pole(lookup(4, cell), omega);
  s.poleG = pole(lookup(6, cell), omega);
  s.normaliser = 1.0f / lookup(8, cell);
  return s;
}

ModPlexiPresence modPlexiPresence(float p, float omega) noexcept {
  ModPlexiPresence c;
  c.gain = ((0.10919f - p * 0.011184f) * p + 0.02387f) * p + 0.09580004f;
  const float k = p * 0.929085f;
  const float d = pole(((((1124.7f - p * 636.72f) * p - 338.36f) * p + 132.45f) * p + 161.48f), omega);
  c.cut = (-0.38397998f - ((k * 0.28154f + 0.35621f) * k + 0.089064f) * k) * (1.0f - d);
  const float q = std::max(p, 0.3f);
  c.highPole = pole((q * 311.22f - 107.64f) * q + 189.33f, omega);
  c.pole = d;
  return c;
}

ModPlexiVolume1 modPlexiVolume1(float v, float omega) noexcept {
  ModPlexiVolume1 c;
  const float a = v * 0.8004213f + 0.0995787f;
  if (a < 0.5f)
    c.curve = a * 0.21416835f - 0.02130293f;
  else if (a < 0.6f)
    c.curve = a * 3.30625f - 1.5673437f;
  else
    c.curve = a * 1.94531f - 0.750781f;
  c.pole = pole((((12043.0f - v * 1916.1f) * v - 20256.0f) * v + 10321.0f), omega);
  float k = ((v * 20.622f - 23.826f) * v + 9.5549f) * v - 0.73705f;
  k = std::min(k, v * 0.095762f + 0.75519f);
  k = std::max(k, 0.0f);
  k = std::min(k, 0.84139514f) * 1.1091748f;
  c.blendA = (1.0f - k) * 0.70794576f;
  c.blendB = k * 0.70794576f;
  return c;
}

float modPlexiVolume2Curve(float v) noexcept {
  const float a = v * 0.80009747f + 0.0999025f;
  if (a < 0.5f) return a * 0.21087845f - 0.02103555f;
  if (a < 0.6f) return a * 3.5688074f - 1.7f;
  return a * 1.8623853f - 0.6761468f;
}

float modPlexiBiasScale(float bias, int variant) noexcept {
  const float v = variant == kModPlexiHot ? bias * 1.23f : bias;
  return 2.0f - (v + v);
}

float modPlexiSupplyVoltage(float variac) noexcept { return std::max(5.0f, variac * 942.0f); }

float modPlexiPowerBias(float supplyVoltage, float biasScale, float stageInputScale) noexcept {
  return (supplyVoltage * -0.091295116f * biasScale - 52.8f) * stageInputScale * 1.1111112f;
}

ModPlexiResponse modPlexiResponse(float r, float omega) noexcept {
  ModPlexiResponse c;
  const float offsets[4] = {1371.8816f, 1056.8816f, 1141.8816f, 1201.8816f};
  for (int k = 0; k < 4; ++k) c.pole[k] = onePole(exp2Lookup(r * 5.0f + offsets[k]), omega);
  return c;
}

namespace {

// Term index of V1^p V2^q.
constexpr int term(int p, int q) { return p * 3 + q; }

ModPlexiInputTerms makeInputTerms() noexcept {
  ModPlexiInputTerms t;
  // Coefficients of s^0, s^1, s^2, s^3.
  const auto set = [](double(&row)[4], double s3, double s2, double s1, double s0) {
    row[0] = s0;
    row[1] = s1;
    row[2] = s2;
    row[3] = s3;
  };
  set(t.d[term(2, 2)], 4.498085616e-16, 1.623326453e-12, 0.0, 0.0);
  set(t.d[term(2, 1)], -4.498085616e-16, -1.642084107e-12, -6.769501471e-11, 0.0);
  set(t.d[term(2, 0)], -2.468100442e-16, -1.008116846e-12, -4.161069711e-11, 0.0);
  set(t.d[term(1, 2)], -4.498085616e-16, -1.517498945e-12, -3.3456896e-10, 0.0);
  set(t.d[term(1, 1)], 4.498085616e-16, 1.5362566e-12, 3.978508176e-10, 1.3952e-08);
  set(t.d[term(1, 0)], 2.468100442e-16, 9.500492717e-13, 2.44841677e-10, 8.576e-09);
  set(t.d[term(0, 2)], 0.0, -8.535146114e-13, -1.75910086e-10, 0.0);
  set(t.d[term(0, 1)], 0.0, 8.535146114e-13, 2.115028555e-10, 7.3357e-09);
  set(t.d[term(0, 0)], 0.0, 4.683236314e-13, 1.160516574e-10, 4.0251e-09);
  set(t.n[term(2, 2)], 1.470399458e-16, 0.0, 0.0, 0.0);
  set(t.n[term(2, 1)], -2.081492077e-16, -3.337756454e-13, 0.0, 0.0);
  set(t.n[term(2, 0)], -6.07045648e-17, -2.531466422e-15, 0.0, 0.0);
  set(t.n[term(1, 2)], -1.470399458e-16, -2.444148036e-13, 0.0, 0.0);
  set(t.n[term(1, 1)], 2.081492077e-16, 5.638131306e-13, 7.772012385e-11, 0.0);
  set(t.n[term(1, 0)], 6.07045648e-17, 1.034366606e-13, 4.207889664e-12, 0.0);
  set(t.n[term(0, 1)], 0.0, 1.159552138e-13, 2.3898468e-11, 0.0);
  set(t.e[term(2, 2)], -6.660909547e-11, -3.571318196e-07, 0.0, 0.0);
  set(t.e[term(2, 1)], 6.660909547e-11, 3.599095133e-07, 1.489290324e-05, 0.0);
  set(t.e[term(2, 0)], 2.749916785e-11, 1.485864963e-07, 6.14844629e-06, 0.0);
  set(t.e[term(1, 2)], 6.660909547e-11, 3.414605426e-07, 7.36051712e-05, 0.0);
  set(t.e[term(1, 1)], -6.660909547e-11, -3.442382363e-07, -8.784455997e-05, -0.00306944);
  set(t.e[term(1, 0)], -2.749916785e-11, -1.421167031e-07, -3.626610274e-05, -0.0012672);
  set(t.e[term(0, 2)], 0.0, 1.26391183e-07, 2.604933012e-05, 0.0);
  set(t.e[term(0, 1)], 0.0, -1.26391183e-07, -3.132002166e-05, -0.001086294);
  set(t.e[term(0, 0)], 0.0, -5.21798462e-08, -1.293028417e-05, -0.00044847);
  return t;
}

// The bilinear rows of a third-order polynomial: s^j maps to
// K^j (1 - 1/z)^j (1 + 1/z)^(3 - j).
void bilinearRows(const double (&c)[4], double K, double (&rows)[4]) noexcept {
  static constexpr double kPattern[4][4] = {{1, 3, 3, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -3, 3, -1}};
  for (int k = 0; k < 4; ++k) rows[k] = 0.0;
  double scale = 1.0;
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < 4; ++k) rows[k] += c[j] * scale * kPattern[j][k];
    scale *= K;
  }
}

}  // namespace

const ModPlexiInputTerms& modPlexiInputTerms() noexcept {
  static const ModPlexiInputTerms terms = makeInputTerms();
  return terms;
}

ModPlexiInputNetwork modPlexiInputNetwork(double K) noexcept {
  const ModPlexiInputTerms& t = modPlexiInputTerms();
  ModPlexiInputNetwork net;
  for (int i = 0; i < ModPlexiInputNetwork::kTerms; ++i) {
    bilinearRows(t.d[i], K, net.d[i]);
    bilinearRows(t.n[i], K, net.n[i]);
    bilinearRows(t.e[i], K, net.e[i]);
  }
  return net;
}

}  // namespace VL::DSP
