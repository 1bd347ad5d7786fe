#include "dsp/coefficients/rectifier_signature_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/high_gain_coefficients.h"

namespace VL::DSP {

namespace {

// The parts of one mode group.
struct ToneParts {
  double trebleScale;
  double treblePot;
  double midScale;
  double midOffset;
  double midPot;
  double bassPot;
  double bassIndexScale;
  double bassTaper[11];
  double slope;
  bool presenceInNetwork;
  double fixedR;
  double capacitor[4];
  double outputGain;
};

constexpr ToneParts kModeTwo{
    1.0,       216657.0,  0.97, 0.03,
    23310.0,   1085970.0, 9.0,  {0.004, 0.004, 0.029, 0.049, 0.076, 0.106, 0.15, 0.3, 0.6, 0.85, 1.0},
    50207.5,   true,      0.0,  {5.7579003e-10, 2.07557e-8, 2.08133e-8, 4.1841e-9},
    0.92044955};
constexpr ToneParts kOtherModes{
    0.99,    226000.0,  0.95,    0.0,
    26498.1, 1140240.0, 8.0,     {0.001, 0.001, 0.021, 0.042, 0.063, 0.093, 0.161, 0.34, 0.63, 1.0, 1.0},
    47600.0, false,     18974.4, {5.4844002e-10, 1.73809e-8, 2.02442e-8, 5.04254e-9},
    1.0};

double unit(float v) { return std::isnan(v) ? 0.0 : std::clamp(double(v), 0.0, 1.0); }

}  // namespace

ToneNetworkSystem signatureToneNetwork(float bassKnob, float middleKnob, float trebleKnob, float presenceKnob,
                                       int32_t mode) noexcept {
  const ToneParts& p = mode == 2 ? kModeTwo : kOtherModes;
  const double treble = unit(trebleKnob), middle = unit(middleKnob), bass = unit(bassKnob);
  const double a = p.trebleScale * treble;
  const double u = p.midScale * middle + p.midOffset;
  const double di = p.bassIndexScale * bass + 1.0;
  const int i = std::min(int(di), 9);
  const double beta = p.bassTaper[i] + (di - double(i)) * (p.bassTaper[i + 1] - p.bassTaper[i]);
  const double Ra = a * p.treblePot, Rb = (1.0 - a) * p.treblePot, Rc = u * p.midPot;
  const double H = (1.0 - u) * p.midPot + beta * p.bassPot;
  const double l = p.slope;
  const double r = p.presenceInNetwork ? 315235.8 * unit(presenceKnob) + 25284.2 : p.fixedR;
  const double RL = 1000000.0;

  const double delta = RL * (Rc * l * r + Rb * l * r + Rb * Rc * r + Rb * Rc * l + Ra * l * r + Ra * Rc * r +
                             Ra * Rb * l + Ra * Rb * Rc) +
                       Rb * Rc * l * r + Ra * Rb * l * r + Ra * Rb * Rc * r;
  double g[4][4];
  g[0][0] = -(RL * (l * r + Rc * r + Rc * l + Ra * l + Ra * Rc) + Rc * l * r + Ra * l * r + Ra * Rc * r);
  g[0][1] = RL * (l * r + Rc * r);
  g[0][2] = -RL * l * r;
  g[0][3] = -RL * (Rc * l + Ra * l + Ra * Rc);
  g[1][1] = -(RL * (H * l * r + Rc * l * r + Rc * H * r + Rb * l * r + Rb * H * l + Rb * Rc * r + Rb * Rc * l +
                    Rb * Rc * H + Ra * l * r + Ra * Rc * r + Ra * Rb * l + Ra * Rb * Rc) +
              Rb * H * l * r + Rb * Rc * l * r + Rb * Rc * H * r + Ra * Rb * l * r + Ra * Rb * Rc * r) /
            H;
  g[1][2] = (RL * (H * l * r + Rc * l * r + Rb * l * r + Rb * H * l + Rb * Rc * r + Rb * Rc * l + Ra * l * r +
                   Ra * Rc * r + Ra * Rb * l + Ra * Rb * Rc) +
             Rb * H * l * r + Rb * Rc * l * r + Ra * Rb * l * r + Ra * Rb * Rc * r) /
            H;
  g[1][3] = -RL * (Rb * l + Rb * Rc);
  g[2][2] = -(RL * (H * l * r + Rc * l * r + Rb * l * r + Rb * H * r + Rb * H * l + Rb * Rc * r + Rb * Rc * l +
                    Ra * l * r + Ra * H * r + Ra * Rc * r + Ra * Rb * l + Ra * Rb * H + Ra * Rb * Rc) +
              Rb * H * l * r + Rb * Rc * l * r + Ra * Rb * l * r + Ra * Rb * H * r + Ra * Rb * Rc * r) /
            H;
  g[2][3] = RL * Rb * l;
  g[3][3] = -(RL * (Rc * l + Rb * l + Rb * Rc + Ra * l + Ra * Rc) + Rb * Rc * l + Ra * Rb * l + Ra * Rb * Rc);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < row; ++col) g[row][col] = g[col][row];
  const double b[4] = {RL * (l * r + Rc * l + Ra * l + Ra * Rc) + Rc * l * r + Ra * l * r + Ra * Rc * r,
                       RL * (Rb * Rc - l * r) + Rb * Rc * r, RL * (l * r + Rb * r + Ra * r + Ra * Rb) + Ra * Rb * r,
                       RL * (Rc * l + Rb * Rc + Ra * l + Ra * Rc)};
  const double c[4] = {-RL * r * (Rc * l + Ra * l + Ra * Rc), -RL * r * (Rb * l + Rb * Rc), RL * Rb * l * r,
                       RL * Rb * (Rc * l + Ra * l + Ra * Rc)};
  const double d = RL * r * (Rc * l + Rb * Rc + Ra * l + Ra * Rc);

  ToneNetworkSystem s;
  for (int row = 0; row < 4; ++row) {
    const double perCapacitor = 1.0 / (delta * p.capacitor[row]);
    for (int col = 0; col < 4; ++col) s.a[row][col] = g[row][col] * perCapacitor;
    s.b[row] = b[row] * perCapacitor;
    s.c[row] = p.outputGain * c[row] / delta;
  }
  s.d = p.outputGain * d / delta;
  return s;
}

bool stepMatrixStable(const StateSpaceToneStack& s) noexcept {
  // The characteristic polynomial of M = I + stateMatrix (Faddeev-LeVerrier),
  // then the Schur-Cohn recursion: every root is inside the unit circle
  // exactly when every reflection coefficient is below 1 in size.
  double m[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = double(s.stateMatrix[i][j]) + (i == j ? 1.0 : 0.0);
  double coefficient[5] = {1.0, 0.0, 0.0, 0.0, 0.0};  // highest power first
  double n[4][4] = {};
  for (int k = 1; k <= 4; ++k) {
    double next[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double sum = i == j ? coefficient[k - 1] : 0.0;
        for (int q = 0; q < 4; ++q) sum += m[i][q] * n[q][j];
        next[i][j] = sum;
      }
    double trace = 0.0;
    for (int i = 0; i < 4; ++i)
      for (int q = 0; q < 4; ++q) trace += m[i][q] * next[q][i];
    coefficient[k] = -trace / double(k);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) n[i][j] = next[i][j];
  }
  for (double v : coefficient)
    if (!std::isfinite(v)) return false;
  for (int degree = 4; degree >= 1; --degree) {
    const double reflection = coefficient[degree] / coefficient[0];
    if (!(std::fabs(reflection) < 1.0)) return false;
    double reduced[5] = {};
    for (int i = 0; i < degree; ++i)
      reduced[i] = (coefficient[i] - reflection * coefficient[degree - i]) / (1.0 - reflection * reflection);
    for (int i = 0; i <= 4; ++i) coefficient[i] = reduced[i];
  }
  return true;
}

bool signatureToneStack(float bass, float middle, float treble, float presence, int32_t mode, float internalRate,
                        StateSpaceToneStack& out) noexcept {
  if (!(internalRate > 0.0f) || !std::isfinite(internalRate)) return false;
  const ToneNetworkSystem system = signatureToneNetwork(bass, middle, treble, presence, mode);
  const double period = 1.0 / double(internalRate);
  StateSpaceToneStack s;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) s.stateMatrix[row][col] = float(system.a[row][col] * period);
    s.inputVector[row] = float(system.b[row] * period);
    s.outputVector[row] = float(system.c[row]);
  }
  s.directGain = float(system.d);
  bool finite = std::isfinite(s.directGain);
  for (int row = 0; row < 4; ++row) {
    finite = finite && std::isfinite(s.inputVector[row]) && std::isfinite(s.outputVector[row]);
    for (int col = 0; col < 4; ++col) finite = finite && std::isfinite(s.stateMatrix[row][col]);
  }
  if (!finite || !stepMatrixStable(s)) return false;
  out = s;
  return true;
}

namespace {

constexpr float kStageLowHz[11] = {4978.0317f, 4978.0317f, 4978.0317f, 4978.0317f, 4698.6362f, 4434.9219f,
                                   4186.0093f, 3951.0664f, 3322.4375f, 1244.5079f, 1244.5079f};
constexpr float kPlateHz[11] = {84384.656f, 84384.656f, 84384.656f, 84384.656f, 84384.656f, 84384.656f,
                                84384.656f, 56320.0f,   31608.531f, 23679.643f, 23679.643f};
constexpr float kBright[11] = {0.056234f, 0.070795f, 0.1f,      0.141254f, 0.16788f, 0.194984f,
                               0.269153f, 0.421697f, 0.707946f, 0.881049f, 0.881049f};
constexpr float kOutputHz[11] = {274334304.0f, 2405701.8f, 100350.83f, 42192.328f, 31608.531f, 22350.607f,
                                 16744.037f,   9397.2725f, 4186.0093f, 4186.0093f, 698.45648f};
constexpr float kFirstWeight[11] = {0.0f,      0.000316f, 0.003758f, 0.007943f, 0.01f,    0.014125f,
                                    0.018836f, 0.031623f, 0.089125f, 0.16788f,  0.223872f};
constexpr float kSecondWeight[11] = {0.0f,      0.000316f, 0.005957f, 0.014125f, 0.017783f, 0.025119f,
                                     0.035481f, 0.059566f, 0.199526f, 0.530884f, 0.223872f};

float clampedOnePole(float hz, float omegaScale) { return std::min(1.0f, hz * omegaScale); }

}  // namespace

float signatureModeLevel(int32_t mode) noexcept {
  return mode == 2 || mode == 3 ? kSignatureModeLevelHigh : kSignatureModeLevelLow;
}

SignatureGainVoicing signatureGainVoicing(float gain, int32_t mode, float internalRate, float omegaScale) noexcept {
  SignatureGainVoicing v;
  const float dc = clampedOnePole(interpolate11(kStageLowHz, gain), omegaScale);
  const float ec = clampedOnePole(interpolate11(kPlateHz, gain), omegaScale);
  const float g2 = interpolate11(kBright, gain);
  const float g3 = interpolate11(kOutputHz, gain);
  const float g4 = interpolate11(kFirstWeight, gain);
  const float g5 = interpolate11(kSecondWeight, gain);
  const bool direct = mode == 0;
  const float fs = internalRate;
  const float pi = 3.14159265f;
  const float vv = 1.0f / (pi * g3 + fs);
  const float ff = exp2Lookup(1736.8815918f);  // note 71
  const float ww = 1.0f / (pi * ff + fs);
  const float k = mode == 1 || mode == 3 ? 1.0964782f : mode == 2 ? 1.1091748f : 1.0f;
  const float c = g4 * 0.5f * k;
  v.g5 = g5;
  v.lane[5] = direct ? 0.0f : (g2 - 1.0f) * (1.0f - dc);
  v.lane[6] = (g5 - g4) * (ww * fs) * k;
  v.lane[7] = (0.86099374f - g5) * (vv * fs) * k;
  v.lane[8] = direct ? 6.0f : 0.0f;
  v.lane[9] = direct ? 0.0f : 1.0f;
  v.lane[10] = c;
  v.lane[11] = c;
  v.lane[12] = ec;
  v.lane[13] = dc;
  v.lane[14] = ff * ww * 2.0f * pi;
  v.lane[15] = 2.0f * pi * g3 * vv;
  return v;
}

SignaturePresence signaturePresence(float presence, float master, int32_t mode, float omegaScale) noexcept {
  SignaturePresence s;
  const float p = std::isnan(presence) ? 0.0f : std::clamp(presence, 0.0f, 1.0f);
  const float pb = std::clamp(p, 0.6f, 0.9f);
  const float pc = std::clamp(p, 0.2f, 0.9f);
  const float q = 0.9f * p;
  const float qq = std::max(q, 0.2f);
  const float e17 = std::min(1.0f, (((2259.3f * qq - 2522.8f) * qq + 1030.1f) * qq - 62.809f) * omegaScale);
  const bool feedback = !(mode == 2 || mode == 3);
  const float mt = potTaper(master);
  s.lane[0] = mt;
  s.lane[1] = feedback ? -0.0891251f : 0.0f;
  s.lane[2] = mt * ((((0.60053f * pc - 0.32826f) * pc - 0.16479f) * pc + 0.17749f) * pc + 0.0075999498f);
  s.lane[3] = feedback ? ((((2.2888f - 2.7992f * q) * q - 0.88546f) * q + 0.041698f) * q - 0.10722f) * (1.0f - e17) *
                             -0.0891251f
                       : 0.0f;
  s.lane[17] = e17;
  s.lane[18] = std::min(1.0f, ((1822.5f * pb - 2120.2f) * pb + 823.78f) * omegaScale);
  return s;
}

NetworkSection signatureNetworkSection(int bank, int lane) noexcept {
  NetworkSection s;
  if (lane < 0 || lane > 3) return s;
  if (bank == 0) {
    // Time constants of the coupling (ta) and of the direct path (tb), the
    // conducting element's resistance and knee, and the grid path's
    // conductance terms (constant and s).
    static constexpr double kTa[4] = {1.5266, 0.0147, 0.02849, 0.0327712};
    static constexpr double kTb[4] = {0.01, 0.0147, 0.02849, 0.0327712};
    static constexpr double kG[4] = {28184.0, 1883650.0, 595662.0, 473151.0};
    static constexpr double kMu[4] = {1.4, 1.2, -0.1, 0.0};
    static constexpr double kE0[4] = {-1360000.0, -1000000.0, -2590000.0, -1520000.0};
    static constexpr double kE1[4] = {0.0, -4700.0, 0.0, 0.0};
    s.order = 1;
    s.d[0] = 1.0;
    s.d[1] = kTa[lane];
    s.n[0] = 1.0;
    s.n[1] = kTb[lane];
    s.e[0] = kE0[lane];
    s.e[1] = kE1[lane];
    s.G = kG[lane];
    s.mu = kMu[lane];
    return s;
  }
  if (bank != 1) return s;
  static constexpr double kD1[4] = {0.0121205, 0.017182, 0.01034, 0.01034};
  static constexpr double kN1[4] = {0.0121, 0.01232, 0.01034, 0.01034};
  static constexpr double kE0[4] = {-2050000.0, -795000.0, -223937.5, -223937.5};
  static constexpr double kE1[4] = {-11495.0, -6760.49023, -40.7137489, -40.7137489};
  static constexpr double kG[4] = {2511.88989, 3350.0, 4467.0, 4467.0};
  static constexpr double kMu[4] = {1.6, 0.8, 45.0, 45.0};
  s.order = lane == 0 ? 2 : 1;
  s.d[0] = 1.0;
  s.d[1] = kD1[lane];
  s.d[2] = lane == 0 ? 1.1495e-7 : 0.0;
  s.n[1] = kN1[lane];
  s.e[0] = kE0[lane];
  s.e[1] = kE1[lane];
  s.G = kG[lane];
  s.mu = kMu[lane];
  return s;
}

void signatureNetworkBanks(double K, NetworkBank& first, NetworkBank& second) noexcept {
  first = NetworkBank{};
  second = NetworkBank{};
  for (int lane = 0; lane < 4; ++lane) {
    buildNetworkLane(signatureNetworkSection(0, lane), K, first, lane);
    buildNetworkLane(signatureNetworkSection(1, lane), K, second, lane);
  }
}

}  // namespace VL::DSP
