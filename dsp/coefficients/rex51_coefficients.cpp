#include "dsp/coefficients/rex51_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

const float kRex51PotTaper1[11] = {0.0f,        0.0034239131f, 0.007445652f, 0.017173912f, 0.037173912f, 0.054347824f,
                                   0.20869565f, 0.48152173f,   0.7282609f,   0.9902174f,   1.0f};
const float kRex51PotTaper2[11] = {0.0f,   0.019542858f, 0.041257143f, 0.11017143f, 0.19428572f, 0.27771428f,
                                   0.376f, 0.52114284f,  0.7508571f,   0.9622857f,  1.0f};
const float kRex51PotTaper3[11] = {0.0f,        0.013201971f, 0.034778327f, 0.08866995f, 0.15172414f, 0.21280788f,
                                   0.28275862f, 0.4009852f,   0.6729064f,   0.8896552f,  1.0f};

namespace {

using Table11 = float[11];

// Lead voicing variants: rhythm channel bright, rhythm channel plain, lead
// channel bright, lead channel plain.
constexpr Table11 kLeadCutA[4] = {
    {138.5f, 138.5f, 138.5f, 138.5f, 137.5f, 136.5f, 130.0f, 128.0f, 126.0f, 126.5f, 125.5f},
    {138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 137.0f, 135.5f, 134.5f, 135.5f, 135.5f},
    {138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 130.5f, 130.5f, 130.5f, 129.5f, 129.5f, 129.5f},
    {138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 138.5f, 137.5f, 137.5f, 137.5f, 137.5f},
};
constexpr Table11 kLeadCutB[4] = {
    {108.0f, 108.0f, 107.0f, 106.0f, 103.0f, 101.0f, 94.0f, 88.0f, 88.0f, 88.0f, 88.0f},
    {111.0f, 111.0f, 109.0f, 107.5f, 104.0f, 101.0f, 90.0f, 90.0f, 90.0f, 90.0f, 90.0f},
    {108.0f, 108.0f, 107.0f, 105.0f, 103.0f, 100.0f, 100.0f, 101.0f, 101.0f, 102.0f, 100.0f},
    {111.0f, 111.0f, 109.0f, 107.5f, 104.0f, 101.0f, 100.0f, 100.0f, 101.0f, 101.0f, 100.0f},
};
constexpr Table11 kLeadGain[4] = {
    {-14.0f, -14.0f, -13.0f, -11.0f, -7.7f, -5.8f, -2.0f, -0.7f, 0.0f, 0.0f, 0.0f},
    {-14.0f, -14.0f, -12.0f, -10.0f, -6.7f, -4.6f, -1.4f, -0.4f, 0.0f, 0.0f, 0.0f},
    {-14.0f, -14.0f, -13.5f, -11.0f, -8.2f, -5.2f, -3.1f, -2.5f, -2.0f, -2.0f, -2.0f},
    {-14.0f, -14.0f, -12.0f, -10.0f, -7.0f, -5.2f, -2.6f, -1.8f, -1.6f, -1.4f, -1.5f},
};

// Rhythm voicing variants: crunch bright, crunch plain, no crunch bright,
// no crunch plain.
constexpr Table11 kRhythmCutA[4] = {
    {-10.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f},
    {-20.0f, 9.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 9.0f, 9.0f, 9.0f},
    {-5.0f, -5.0f, -5.0f, -5.0f, -5.0f, -5.0f, -5.0f, -5.0f, 0.0f, -5.0f, -5.0f},
    {-46.0f, -16.0f, -15.0f, -15.0f, -10.0f, -10.0f, -6.0f, -2.0f, -2.0f, 4.0f, 6.0f},
};
constexpr Table11 kRhythmCutB[4] = {
    {67.5f, 67.5f, 66.0f, 66.0f, 66.0f, 65.8f, 66.0f, 69.0f, 71.0f, 69.0f, 69.0f},
    {65.0f, 67.0f, 64.0f, 65.0f, 65.0f, 65.0f, 63.0f, 63.0f, 60.0f, 61.0f, 61.0f},
    {17.0f, 11.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 8.0f, 6.0f, 12.0f},
    {11.0f, 5.0f, 10.0f, 11.0f, 7.0f, 8.0f, 9.0f, 5.0f, 4.0f, 2.0f, 2.0f},
};
constexpr Table11 kRhythmGainB[4] = {
    {-9.0f, -8.0f, -7.3f, -7.3f, -7.7f, -7.5f, -7.8f, -8.6f, -8.5f, -7.2f, -7.2f},
    {-8.5f, -8.4f, -7.4f, -7.8f, -7.6f, -7.5f, -7.5f, -7.2f, -6.5f, -6.4f, -6.3f},
    {11.0f, 10.5f, 8.6f, 8.6f, 8.6f, 8.6f, 8.6f, 7.9f, 10.0f, 9.5f, 8.5f},
    {9.0f, 9.0f, 6.5f, 7.0f, 7.0f, 7.2f, 8.0f, 8.6f, 9.0f, 11.0f, 11.0f},
};
constexpr Table11 kRhythmCutC[4] = {
    {96.5f, 96.5f, 95.0f, 95.0f, 94.9f, 92.8f, 88.8f, 69.0f, 92.0f, 69.0f, 69.0f},
    {87.0f, 100.0f, 90.1f, 90.1f, 90.5f, 88.5f, 85.1f, 85.1f, 85.0f, 85.1f, 85.1f},
    {120.0f, 124.0f, 125.0f, 124.0f, 123.0f, 121.0f, 117.0f, 108.0f, 100.0f, 87.0f, 90.0f},
    {97.5f, 97.5f, 98.0f, 99.0f, 98.0f, 96.4f, 95.4f, 95.0f, 77.0f, 99.0f, 99.0f},
};
constexpr Table11 kRhythmGainC[4] = {
    {-15.1f, -9.1f, -8.3f, -8.7f, -7.4f, -6.7f, -4.7f, 0.0f, 3.3f, 0.0f, 0.0f},
    {-9.9f, -7.0f, -4.0f, -4.0f, -3.4f, -2.7f, -2.0f, -1.0f, 0.0f, 0.0f, 0.0f},
    {-39.0f, -35.0f, -33.0f, -32.0f, -30.0f, -28.0f, -24.5f, -15.1f, -11.0f, -9.0f, -10.0f},
    {-25.9f, -15.9f, -12.6f, -12.6f, -10.0f, -9.3f, -8.0f, -2.0f, 0.9f, -9.5f, -9.1f},
};
constexpr Table11 kRhythmCutD[4] = {
    {160.0f, 160.0f, 160.0f, 150.0f, 145.0f, 139.0f, 126.0f, 118.0f, 116.0f, 106.5f, 109.0f},
    {112.0f, 99.0f, 104.1f, 104.4f, 102.8f, 102.5f, 101.5f, 93.0f, 90.0f, 88.0f, 88.5f},
    {170.0f, 150.0f, 150.0f, 150.0f, 146.0f, 144.0f, 135.0f, 138.0f, 137.0f, 136.0f, 134.0f},
    {145.0f, 140.0f, 135.0f, 133.0f, 130.0f, 126.2f, 117.0f, 114.0f, 110.0f, 84.0f, 86.3f},
};
constexpr Table11 kRhythmLevel[4] = {
    {-25.5f, -13.9f, -6.4f, 0.0f, 5.7f, 9.8f, 17.5f, 21.3f, 22.3f, 27.2f, 27.7f},
    {-30.3f, -14.6f, -9.7f, -4.4f, 2.5f, 6.7f, 13.5f, 20.5f, 23.6f, 26.3f, 26.7f},
    {-26.5f, -13.5f, -6.3f, -1.0f, 4.2f, 6.7f, 11.3f, 11.0f, 11.0f, 11.5f, 13.0f},
    {-36.4f, -31.3f, -25.3f, -20.5f, -15.0f, -10.9f, -3.9f, -1.6f, 0.0f, 12.7f, 13.3f},
};

float noteCoefficient(float noteTimesFivePlusIndex, float omegaScale) noexcept {
  return onePole(exp2Lookup(noteTimesFivePlusIndex), omegaScale);
}
float noteOnePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }
float dbGainMinusOne(float db) noexcept { return exp2Lookup(9.965784f * db + 1200.0f) - 1.0f; }

// Controls: bass taper, middle, treble, post-gain taper.
constexpr ControlTerm kToneStack[] = {
    {{0, 0, 0, 0}, {}, {1, 0.00242740328, 7.132534257e-7, 5.110381614e-11, 0}},
    {{1, 0, 0, 0}, {}, {1.112043555, 0.0135420043, 1.254417593e-5, 1.298482817e-9, 0}},
    {{0, 1, 0, 0}, {}, {0, 0.000977642917, 6.225696515e-7, 6.871423805e-11, 0}},
    {{0, 0, 1, 0}, {}, {0.5959293855, 0.001447913075, 4.181422428e-7, 3.184813799e-11, 0}},
    {{0, 0, 0, 1},
     {0, 0.0003754806144, 5.907699249e-8, 0, 0},
     {0, 2.02265196e-5, 4.909792001e-8, 1.442663439e-11, 1.033652339e-15}},
    {{1, 1, 0, 0}, {}, {0, 0.001087181505, 1.22120532e-5, 1.663059305e-9, 0}},
    {{1, 0, 1, 0}, {}, {0, 0.006791531384, 7.147799072e-6, 8.092205839e-10, 0}},
    {{1, 0, 0, 1},
     {0, 0.009540483721, 1.501071064e-6, 0, 0},
     {0, 2.249277075e-5, 2.739076153e-7, 2.537250202e-10, 2.626378815e-14}},
    {{0, 2, 0, 0}, {}, {0, -0.0005246718439, -9.800121025e-7, -1.198180542e-10, 0}},
    {{0, 1, 1, 0}, {}, {0, 0.0005826061428, 3.497764028e-7, 3.016010503e-11, 0}},
    {{0, 1, 0, 1},
     {0, 0.0003811276594, 4.14196515e-7, 5.10095949e-11, 0},
     {0, 0, 1.977431362e-8, 1.259241726e-11, 1.389849883e-15}},
    {{0, 0, 2, 0}, {}, {0, -7.366183355e-5, -1.705375997e-7, -3.184813799e-11, 0}},
    {{0, 0, 1, 1},
     {0, 9.945160802e-5, 1.847348831e-7, 4.299850252e-11, 0},
     {0, 1.20535774e-5, 2.92862422e-8, 8.457562268e-12, 6.441769871e-16}},
    {{0, 0, 0, 2}, {}, {0, -1.934128153e-5, -4.734413616e-8, -1.422337768e-11, -1.033652339e-15}},
    {{1, 2, 0, 0}, {}, {0, -0.0005604028374, -6.294872785e-6, -8.572470644e-10, 0}},
    {{1, 1, 1, 0}, {}, {0, 0, 6.639692553e-6, 7.146774407e-10, 0}},
    {{1, 1, 0, 1}, {0, 0, 9.327186335e-6, 1.296088776e-9, 0}, {0, 0, 2.198989801e-8, 2.470073334e-10, 3.363790162e-14}},
    {{1, 0, 2, 0}, {}, {0, 0, -8.564807566e-7, -8.092205839e-10, 0}},
    {{1, 0, 1, 1}, {0, 0, 0, 1.092537131e-9, 0}, {0, 0, 1.373690426e-7, 1.44575098e-10, 1.6367716e-14}},
    {{1, 0, 0, 2}, {}, {0, 0, -2.293462035e-7, -2.485605261e-10, -2.626378815e-14}},
    {{0, 2, 1, 0}, {}, {0, -0.0003003124447, -5.725362153e-7, -6.200824301e-11, 0}},
    {{0, 2, 0, 1},
     {0, 0, -3.670859631e-7, -5.10095949e-11, 0},
     {0, 0, -1.061228533e-8, -1.9822234e-11, -2.423502221e-15}},
    {{0, 1, 2, 0}, {}, {0, 0, -7.201496982e-8, -3.498738006e-11, 0}},
    {{0, 1, 1, 1},
     {0, 0, 5.011760833e-8, 2.744585267e-12, 0},
     {0, 0, 1.178409457e-8, 7.074759266e-12, 6.100339554e-16}},
    {{0, 1, 0, 2}, {}, {0, 0, -1.890886689e-8, -1.169553471e-11, -1.292210909e-15}},
    {{0, 0, 2, 1}, {}, {0, 0, -1.48992252e-9, -3.449382103e-12, -6.441769871e-16}},
    {{1, 2, 1, 0}, {}, {0, 0, -3.422521935e-6, -3.683904334e-10, 0}},
    {{1, 2, 0, 1},
     {0, 0, -4.807828008e-6, -6.680869978e-10, 0},
     {0, 0, -1.133499897e-8, -1.273233677e-10, -1.733912455e-14}},
    {{1, 1, 2, 0}, {}, {0, 0, 0, -8.373323452e-10, 0}},
    {{1, 1, 1, 1}, {}, {0, 0, 0, 1.342978715e-10, 1.445543726e-14}},
    {{1, 1, 0, 2}, {}, {0, 0, 0, -2.242186914e-10, -3.115701979e-14}},
    {{1, 0, 2, 1}, {}, {0, 0, 0, -1.732362481e-11, -1.6367716e-14}},
    {{0, 2, 2, 0}, {}, {0, 0, 3.712111846e-8, 6.683551805e-11, 0}},
    {{0, 2, 1, 1},
     {0, 0, -5.011760833e-8, -4.574308778e-11, 0},
     {0, 0, -6.074275549e-9, -1.158041498e-11, -1.254210943e-15}},
    {{0, 2, 0, 2}, {}, {0, 0, 9.746838604e-9, 1.892535145e-11, 2.325863248e-15}},
    {{0, 1, 2, 1}, {}, {0, 0, 0, -1.456612198e-12, -7.076729285e-16}},
    {{1, 2, 2, 0}, {}, {0, 0, 0, 4.316146109e-10, 0}},
    {{1, 2, 1, 1}, {}, {0, 0, 0, -6.922570698e-11, -7.45125632e-15}},
    {{1, 2, 0, 2}, {}, {0, 0, 0, 1.155766451e-10, 1.606031948e-14}},
    {{1, 1, 2, 1}, {}, {0, 0, 0, 0, -1.693631909e-14}},
    {{0, 2, 2, 1}, {}, {0, 0, 0, 7.508310301e-13, 1.351849916e-15}},
    {{1, 2, 2, 1}, {}, {0, 0, 0, 0, 8.730061386e-15}},
};

// Control: the lead pre-gain taper q.
constexpr ControlTerm kLeadGainNetwork[] = {
    {{0, 0, 0, 0}, {}, {1, 0.01967264537, 1.417881903e-5, 1.255272006e-9, 0}},
    {{1, 0, 0, 0},
     {0, 0.01755954023, 2.787702437e-5, 1.00509554e-8, 0},
     {0.08551724138, 0.01105986516, 2.718734007e-5, 1.550442029e-8, 1.037691525e-12}},
    {{2, 0, 0, 0},
     {0, -0.00972045977, -1.977141517e-5, -1.00509554e-8, 0},
     {-0.4418390805, -0.01542750752, -3.08050926e-5, -1.592284429e-8, -1.037691525e-12}},
};

// Controls: presence taper p, resonance taper r.
constexpr ControlTerm kPresenceNetwork[] = {
    {{0, 0, 0, 0}, {0, -0.1468566083, -0.0002007074865, 0, 0}, {1, 1.371150066, 0.002501950622, 0, 0}},
    {{1, 0, 0, 0}, {0, 0, 0.0002007074865, 0, 0}, {0, -0.001366690195, -0.001866152588, 0, 0}},
    {{0, 1, 0, 0}, {0, 0, -0.001054301019, -1.440902865e-6, 0}, {0, 36.02702441, 0.07762401324, 1.796180043e-5, 0}},
    {{1, 1, 0, 0}, {0, 0, 0, 1.440902865e-6, 0}, {0, 0, -0.04906350517, -1.339733089e-5, 0}},
};

template <size_t N>
AnaloguePolynomials evaluate(const ControlTerm (&terms)[N], double a, double b, double c, double d) noexcept {
  const double v[4] = {a, b, c, d};
  return evaluateControlTerms(terms, int(N), v);
}

// The first-order clamp sections: beta0, beta1, level f, c, R1, R2, knee g,
// conduction resistance Rb.
struct FirstOrderClamp {
  double beta0, beta1, f, c, R1, R2, g, Rb;
};
constexpr FirstOrderClamp kClamp1[4] = {
    {},
    {},
    {0, 0.0792, 0.7079458, 0.086438, 26056.8, 3600000, 0.35, 2818380},
    {0, 0.022, 0.5011872, 0.02717, 10340, 2000000, 0.55, 794328},
};
constexpr FirstOrderClamp kClamp2[4] = {
    {0, 0.00726, 1, 0.00759, 1669.8, 550000, 5.5, 100000000},
    {0, 0.00044, 1, 0.00308, 264, 100000, 10, 100000000},
    {0, 0.022, 1, 0.022, 2200, 1100000, 0, 3758373},
    {0, 0.022, 1, 0.022, 2200, 1100000, 11, 50119},
};
constexpr FirstOrderClamp kClamp3[4] = {
    {1, 0, 1, 7.633e-7, 0, 68000, 10, 100000000},
    {0, 0.22, 1, 0.44, 220000, 1000000, 3.35, 100000000},
    {0, 0.0094803, 1.1885022, 0.0094803, 10.428333, 625900, 51, 316.228},
    {0, 0.0094803, 1, 0.0094803, 10.428333, 625900, 51, 316.228},
};

}  // namespace

Rex51LeadPreamp rex51LeadPreamp(float x, bool leadChannel, bool bright, float omegaScale) noexcept {
  const int v = (leadChannel ? 2 : 0) + (bright ? 0 : 1);
  Rex51LeadPreamp p;
  p.plateLow = noteCoefficient(5.0f * interpolate11(kLeadCutA[v], x) + 1381.8816f, omegaScale);
  p.highPass = noteCoefficient(5.0f * interpolate11(kLeadCutB[v], x) + 1381.8816f, omegaScale);
  p.brightGain = dbGainMinusOne(interpolate11(kLeadGain[v], x));
  return p;
}

Rex51RhythmPreamp rex51RhythmPreamp(float x, bool crunch, bool bright, float omegaScale) noexcept {
  const int v = (crunch ? 0 : 2) + (bright ? 0 : 1);
  Rex51RhythmPreamp p;
  p.highPass = noteCoefficient(5.0f * interpolate11(kRhythmCutA[v], x) + 1381.8816f, omegaScale);
  p.lowB = noteCoefficient(5.0f * interpolate11(kRhythmCutB[v], x) + 1381.8816f, omegaScale);
  p.shelfB = dbGainMinusOne(interpolate11(kRhythmGainB[v], x));
  p.lowC = noteCoefficient(5.0f * interpolate11(kRhythmCutC[v], x) + 1381.8816f, omegaScale);
  p.shelfC = dbGainMinusOne(interpolate11(kRhythmGainC[v], x));
  // The table's note raised by 8 semitones.
  p.lowD = noteCoefficient(5.0f * interpolate11(kRhythmCutD[v], x) + 1421.8816f, omegaScale);
  // The table's level lowered by 26.8 dB; silent at exactly 0.
  p.level = x == 0.0f ? 0.0f : exp2Lookup(9.965784f * interpolate11(kRhythmLevel[v], x) + 932.917f);
  return p;
}

Rex51Channel rex51Channel(bool lead, float omegaScale) noexcept {
  Rex51Channel c;
  c.leadMix = lead ? kRex51LeadMix : 0.0f;
  c.rhythmMix = lead ? 0.0f : kRex51RhythmMix;
  c.coupling = onePole(exp2Lookup(lead ? 1571.8816f : 1631.8816f), omegaScale);
  c.gain = exp2Lookup(lead ? 1286.7023f : 1251.822f) - 1.0f;
  return c;
}

Rex51Presence rex51Presence(float t, float omegaScale) noexcept {
  const float e = std::min(std::max(0.5f, t), 1.0f);
  const float f = 303.5715f * e * e - 237.5f * e + 1653.6671f;
  const float m = std::min(std::max(0.3f, t), 1.0f);
  const float o = 57.12706f * m * m * m - 73.49228f * m * m + 32.641533f * m + 1198.8943f;
  return {onePole(exp2Lookup(f), omegaScale), exp2Lookup(o) - 1.0f};
}

Rex51Response rex51Response(float r, float omegaScale) noexcept {
  static constexpr float kIndex[4] = {1376.8816f, 1161.8816f, 1101.8816f, 1171.8816f};
  Rex51Response out;
  for (int k = 0; k < 4; ++k) out.coef[k] = onePole(exp2Lookup(5.0f * r + kIndex[k]), omegaScale);
  return out;
}

Rex51Sag rex51Sag(float r, float s, float period) noexcept {
  Rex51Sag out;
  out.load = exp2Lookup(4.982892f * r + 701.7108f) * period * -1000.0f;
  out.charge = exp2Lookup(9.965784f * s + 4.982892f * r + 1229.8973f) * period * 1000.0f;
  return out;
}

Rex51FixedCoefficients rex51FixedCoefficients(float omegaScale) noexcept {
  Rex51FixedCoefficients c;
  c.preampCathode = noteOnePole(51.5f, omegaScale);
  c.rhythmStage2Cathode = noteOnePole(135.0f, omegaScale);
  c.stage4Low = noteOnePole(125.0f, omegaScale);
  c.stage8Plate = noteOnePole(92.6f, omegaScale);
  c.stage3Plate = noteOnePole(112.9f, omegaScale);
  c.leadHighPass = noteOnePole(86.5f, omegaScale);
  c.rhythmHighPass = noteOnePole(82.0f, omegaScale);
  c.leadHighGain = float(std::pow(10.0, 3.42 / 20.0) - 1.0);
  c.rhythmHighGain = float(std::pow(10.0, 8.97 / 20.0) - 1.0);
  c.stage5Low = noteOnePole(126.5f, omegaScale);
  c.splitter1Low = noteOnePole(124.5f, omegaScale);
  c.splitter2Low = noteOnePole(120.2f, omegaScale);
  return c;
}

AnaloguePolynomials rex51ToneStack(double bassTaper, double middle, double treble, double postGainTaper) noexcept {
  return evaluate(kToneStack, bassTaper, middle, treble, postGainTaper);
}
AnaloguePolynomials rex51LeadGainNetwork(double q) noexcept { return evaluate(kLeadGainNetwork, q, 0, 0, 0); }
AnaloguePolynomials rex51PresenceNetwork(double p, double r) noexcept { return evaluate(kPresenceNetwork, p, r, 0, 0); }
AnaloguePolynomials rex51OutputSection() noexcept {
  AnaloguePolynomials h;
  h.beta[3] = 2.44354e-6;
  h.alpha[0] = 1.0;
  h.alpha[1] = 0.15587;
  h.alpha[2] = 6.54852e-3;
  h.alpha[3] = 5.63013e-5;
  return h;
}

bool rex51ClampSection(int bank, int lane, NetworkSection& s) noexcept {
  if (bank < 1 || bank > 3 || lane < 0 || lane > 3) return false;
  if (bank == 1 && lane == 1) return false;
  s = NetworkSection{};
  if (bank == 1 && lane == 0) {
    s.order = 2;
    s.n[1] = 0.508;
    s.d[0] = 1.0;
    s.d[1] = 0.508873297097277;
    s.d[2] = 1.0732565416716e-5;
    s.e[0] = -4034000.0;
    s.e[1] = -20794.8804904154;
    s.e[2] = -0.364907224168344;
    s.mu = 2.3;
    s.G = 42169.6;
    return true;
  }
  const FirstOrderClamp& c = (bank == 1 ? kClamp1 : bank == 2 ? kClamp2 : kClamp3)[lane];
  s.order = 1;
  s.n[0] = c.f * c.beta0;
  s.n[1] = c.f * c.beta1;
  s.d[0] = 1.0;
  s.d[1] = c.c;
  s.e[0] = -c.R2;
  s.e[1] = -c.R1;
  s.mu = c.g;
  s.G = c.Rb;
  return true;
}

NetworkBank rex51ClampBank(int bank, double K) noexcept {
  NetworkBank b;
  for (int lane = 0; lane < 4; ++lane) {
    NetworkSection s;
    if (rex51ClampSection(bank, lane, s)) {
      buildNetworkLane(s, K, b, lane);
    } else if (bank == 1 && lane == 1) {
      // A pass-through position that takes no input: rests at 0.
      b.k1[1] = b.k2[1] = b.k3[1] = 1.0f;
    }
  }
  return b;
}

}  // namespace VL::DSP
