#include "dsp/coefficients/hot_rod_coefficients.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

float noteOnePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

// Anchors of the depth-presence grids: rows (Presence index) 0, 5, 11, each
// with columns (Depth index) 0, 5, 11.
constexpr float kGridAnchors[6][3][3] = {
    {{28.5f, 27.0f, 26.0f}, {37.0f, 33.0f, 31.0f}, {20.0f, 15.0f, 15.0f}},
    {{2.1f, 2.35f, 3.4f}, {2.6f, 2.9f, -1.4f}, {0.5f, 1.0f, 0.8f}},
    {{300.0f, 300.0f, 300.0f}, {300.0f, 300.0f, 300.0f}, {71.5f, 89.6f, 85.0f}},
    {{87.6f, 87.6f, 81.1f}, {87.5f, 87.9f, 80.5f}, {55.0f, 56.0f, 66.0f}},
    {{0.0f, -8.8f, -28.3f}, {0.0f, -8.8f, -22.8f}, {1.0f, 1.0f, -19.3f}},
    {{-1.5f, -1.6f, -1.47f}, {-2.23f, -2.25f, -2.3f}, {-1.0f, -9.9f, -7.7f}},
};

// Index i of 0..11 between the anchors at 0, 5 and 11: the lower anchor's
// slot and the weight of the upper one.
constexpr float anchorStep(float a0, float a5, float a11, int i) noexcept {
  return i <= 5 ? a0 + (a5 - a0) * (float(i) / 5.0f) : a5 + (a11 - a5) * (float(i - 5) / 6.0f);
}

using Grid = std::array<float, 144>;

// First along the anchor rows, then down each column.
constexpr Grid makeGrid(int g) noexcept {
  Grid out{};
  for (int c = 0; c < 12; ++c) {
    const float r0 = anchorStep(kGridAnchors[g][0][0], kGridAnchors[g][0][1], kGridAnchors[g][0][2], c);
    const float r5 = anchorStep(kGridAnchors[g][1][0], kGridAnchors[g][1][1], kGridAnchors[g][1][2], c);
    const float r11 = anchorStep(kGridAnchors[g][2][0], kGridAnchors[g][2][1], kGridAnchors[g][2][2], c);
    for (int r = 0; r < 12; ++r) out[size_t(12 * r + c)] = anchorStep(r0, r5, r11, r);
  }
  return out;
}

constexpr std::array<Grid, 6> kGrids = {makeGrid(0), makeGrid(1), makeGrid(2), makeGrid(3), makeGrid(4), makeGrid(5)};

float unitClamped(float x) noexcept {
  if (!(x > 0.0f)) return 0.0f;
  return x > 1.0f ? 1.0f : x;
}

// The first-order lanes: numerator, denominator and conduction (s^0, s^1),
// the first knee's G and mu, and the second knee's (bank A's first three).
struct FirstOrderLane {
  double n0, n1, d1, e0, e1, G, mu, upperG, upperMu;
};
constexpr FirstOrderLane kBankA[3] = {
    {1.0, 0.0, 6.0109874e-6, -153000.0, 0.0, 106.176804, 2.4257579, 53.088402, 2.85},
    {0.0, 0.088, 0.088, -2000000.0, 0.0, 282508.0, 9.5, 141254.0, 10.5},
    {0.0, 0.0066 * 0.01154782, 0.0066, -550000.0, -1452.0, 2e8, 9.0, 1e8, 10.0},
};
constexpr FirstOrderLane kBankB[4] = {
    {},
    {0.0, 0.0416, 0.046488, -2000000.0, -9776.0, 1e8, 10.0, 0.0, 0.0},
    {0.0, 0.03003, 0.03003, -1156100.0, -33.033, 5011.8701, 30.0, 0.0, 0.0},
    {0.0, 0.03003, 0.03003, -1156100.0, -33.033, 5011.8701, 30.0, 0.0, 0.0},
};

}  // namespace

HotRodOverdriveVoicing hotRodOverdriveVoicing(float overdrive, float omegaScale) noexcept {
  const float note = hotRodOverdriveVoicingNote(overdrive);
  const float db = hotRodOverdriveVoicingDb(overdrive);
  return {onePole(exp2Lookup(5.0f * note + 1381.8816f), omegaScale), exp2Lookup(9.965784f * db + 1200.0f) - 1.0f};
}

HotRodResponse hotRodResponse(float r, float omegaScale) noexcept {
  const float y = 5.0f * r;
  HotRodResponse out;
  out.coef[0] = onePole(exp2Lookup(y + 1394.3816f), omegaScale);
  out.coef[1] = onePole(exp2Lookup(y + 1076.8816f), omegaScale);
  out.coef[2] = out.coef[3] = onePole(exp2Lookup(y + 1136.8816f), omegaScale);
  out.choke = 0.72f;
  return out;
}

HotRodSag hotRodSag(float r, float s, float period) noexcept {
  HotRodSag out;
  out.load = exp2Lookup(4.982892f * r + 741.5739f) * period * -1000.0f;
  out.charge = exp2Lookup(9.965784f * s + 4.982892f * r + 1130.2395f) * period * 1000.0f;
  return out;
}

float hotRodGridEntry(int grid, int row, int column) noexcept {
  if (grid < 0 || grid > 5 || row < 0 || row > 11 || column < 0 || column > 11) return 0.0f;
  return kGrids[size_t(grid)][size_t(12 * row + column)];
}

float hotRodGrid(int grid, float presence, float depth) noexcept {
  if (grid < 0 || grid > 5) return 0.0f;
  const Grid& G = kGrids[size_t(grid)];
  const float u = 11.0f * unitClamped(presence), w = 11.0f * unitClamped(depth);
  const int32_t i = std::min(int32_t(u), int32_t(10)), j = std::min(int32_t(w), int32_t(10));
  const float fu = u - float(i), fw = w - float(j);
  const auto at = [&G](int32_t r, int32_t c) { return G[size_t(12 * r + c)]; };
  const float r0 = at(i, j) + fw * (at(i, j + 1) - at(i, j));
  const float r1 = at(i + 1, j) + fw * (at(i + 1, j + 1) - at(i + 1, j));
  return r0 + fu * (r1 - r0);
}

HotRodDepthPresence hotRodDepthPresence(float presence, float depth, float omegaScale) noexcept {
  HotRodDepthPresence out;
  const float p = std::min(std::max(presence, 0.4545454f), 0.9090909f);
  out.presenceCoef = onePole(exp2Lookup(5.0f * (88.0f * p - 9.0f) + 1381.8816f), omegaScale);
  const float q = std::min(std::max(presence, 0.090909f), 0.9090909f);
  out.presenceGain = exp2Lookup(41.741302f * q * q * q - 29.54216f * q * q + 8.729005f * q + 1199.9136f) - 1.0f;
  out.coefA = onePole(exp2Lookup(5.0f * hotRodGrid(0, presence, depth) + 1381.8816f), omegaScale);
  out.gainA = exp2Lookup(9.965784f * hotRodGrid(1, presence, depth) + 1200.0f) - 1.0f;
  out.coefB = onePole(exp2Lookup(5.0f * hotRodGrid(2, presence, depth) + 1381.8816f), omegaScale);
  out.coefC = onePole(exp2Lookup(5.0f * hotRodGrid(3, presence, depth) + 1381.8816f), omegaScale);
  out.gainC = exp2Lookup(9.965784f * hotRodGrid(4, presence, depth) + 1200.0f) - 1.0f;
  out.level = -exp2Lookup(9.965784f * (hotRodGrid(5, presence, depth) - 21.96f) + 1200.0f);
  return out;
}

HotRodFixedCoefficients hotRodFixedCoefficients(float omegaScale) noexcept {
  HotRodFixedCoefficients c;
  c.cathodeLow = noteOnePole(50.0f, omegaScale);
  c.feedbackHighPass = noteOnePole(-11.0f, omegaScale);
  c.cathodeShelf = noteOnePole(61.0f, omegaScale);
  c.cathodeGain = float(std::pow(10.0, 11.8 / 20.0) - 1.0);
  c.stage1Low = noteOnePole(150.0f, omegaScale);
  c.highCut = noteOnePole(126.0f, omegaScale);
  c.highCutGain = float(std::pow(10.0, -10.0 / 20.0) - 1.0);
  const float plate2[4] = {132.5f, 88.0f, 131.4f, 132.5f};
  const float plate3[4] = {140.0f, 120.0f, 123.0f, 123.0f};
  for (int l = 0; l < 4; ++l) {
    c.plate2[l] = noteOnePole(plate2[l], omegaScale);
    c.plate3[l] = noteOnePole(plate3[l], omegaScale);
  }
  return c;
}

HotRodSections hotRodSections(float internalRateHz) noexcept {
  HotRodSections out;
  const double K = std::min(std::max(2.0 * double(internalRateHz), 0.0), kHotRodSectionKLimit);
  out.K = K;
  // Second order: numerator 0.0132 s + 5.2273e-5 s^2 over
  // 1 + 0.0392 s + 5.2273e-5 s^2, in the terms of its circuit.
  const double V = 0.0039600924 * K, W = 2e-8 * K, X = 7.9201848e-11 * K * K;
  const double Y = 1.0 / ((W + X) * 660000.0 + V + 1100000.0 * W + 1.0);
  out.d[0] = float((V + 1.0) * W * 660000.0 * Y);
  out.d[1] = float(-0.00010454643936 * K * K * Y);
  out.d[2] = float((2.0 * 660000.0 * X - 2.0) * Y);
  out.d[3] = float((V - 1.0) * W * 660000.0 * Y);
  out.d[4] = float((1100000.0 * W - 660000.0 * X + 660000.0 * W + V - 1.0) * Y);
  // First order.
  const double A = 1.0 / (52310.0 * K + 52200.0);
  out.c[0] = float(2120.5866358919493 * K * A);
  out.c[1] = float(-2120.5866358919493 * K * A);
  out.c[2] = float((52310.0 * K - 52200.0) * A);
  out.c[3] = 0.0f;
  return out;
}

NetworkSection hotRodBankSection(int bank, int lane, double K) noexcept {
  NetworkSection s;
  if (lane < 0 || lane > 3) return s;
  if (bank == 1 && lane == 3) {
    // A plain gain of 0.54 with its knees far out of reach (1000).
    s.n[0] = 0.27;
    s.n[1] = 0.27 / K;
    s.d[0] = 0.5;
    s.d[1] = 0.5 / K;
    s.G = 2.0;
    s.mu = 1000.0;
    s.upperKnee = true;
    s.upperG = 1.0;
    s.upperMu = 1000.0;
    return s;
  }
  if (bank == 2 && lane == 0) {
    s.order = 2;
    s.n[1] = 0.0244;
    s.n[2] = 8.967e-6;
    s.d[0] = 1.0;
    s.d[1] = 3.675e-4 + 0.02 + 0.0244;
    s.d[2] = 8.967e-6;
    s.G = 94406.1015625;
    s.mu = 10.0;
    return s;
  }
  if (bank != 1 && bank != 2) return s;
  const FirstOrderLane& l = bank == 1 ? kBankA[lane] : kBankB[lane];
  s.n[0] = l.n0;
  s.n[1] = l.n1;
  s.d[0] = 1.0;
  s.d[1] = l.d1;
  s.e[0] = l.e0;
  s.e[1] = l.e1;
  s.G = l.G;
  s.mu = l.mu;
  if (bank == 1) {
    s.upperKnee = true;
    s.upperG = l.upperG;
    s.upperMu = l.upperMu;
  }
  return s;
}

void hotRodPotConduction(double (&ea)[3], double (&eb)[3]) noexcept {
  // p^2 (29768 s + 10.93974 s^2) - p 1220000 (1 + 0.0447675 s + 8.967e-6 s^2).
  ea[0] = 0.0;
  ea[1] = 29768.0;
  ea[2] = 29768.0 * 3.675e-4;
  eb[0] = -1220000.0;
  eb[1] = -1220000.0 * (3.675e-4 + 0.02 + 0.0244);
  eb[2] = -1220000.0 * 8.967e-6;
}

NetworkBank hotRodStageBankA(double K) noexcept {
  NetworkBank b;
  for (int lane = 0; lane < 4; ++lane) buildNetworkLane(hotRodBankSection(1, lane, K), K, b, lane);
  return b;
}

HotRodStageBankB hotRodStageBankB(double K) noexcept {
  HotRodStageBankB b;
  // Lane 0 of the vector bank rests at 0: the potentiometer lane runs
  // beside it.
  for (int lane = 1; lane < 4; ++lane) buildNetworkLane(hotRodBankSection(2, lane, K), K, b.lanes, lane);
  double ea[3], eb[3];
  hotRodPotConduction(ea, eb);
  buildPotNetworkLane(hotRodBankSection(2, 0, K), ea, eb, K, b.pot);
  return b;
}

}  // namespace VL::DSP
