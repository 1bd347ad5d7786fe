#include "dsp/coefficients/high_gain_coefficients.h"

#include <cmath>

namespace VL::DSP {

const double kBilinearTerms4[5][5] = {
    {1, 4, 6, 4, 1}, {1, 2, 0, -2, -1}, {1, 0, -2, 0, 1}, {1, -2, 0, 2, -1}, {1, -4, 6, -4, 1},
};
const double kBilinearTerms3[4][4] = {
    {1, 3, 3, 1},
    {1, 1, -1, -1},
    {1, -1, -1, 1},
    {1, -3, 3, -1},
};

bool bilinearTransform(const AnaloguePolynomials& h, double K, int order, Iir4Coefficients& out) noexcept {
  if (order != 3 && order != 4) return false;
  double B[5] = {}, A[5] = {};
  double Kj = 1.0;
  for (int j = 0; j <= order; ++j) {
    for (int k = 0; k <= order; ++k) {
      const double c = order == 4 ? kBilinearTerms4[j][k] : kBilinearTerms3[j][k];
      B[k] += h.beta[j] * Kj * c;
      A[k] += h.alpha[j] * Kj * c;
    }
    Kj *= K;
  }
  if (!(A[0] != 0.0) || !std::isfinite(A[0])) return false;
  Iir4Coefficients c;
  for (int k = 0; k <= order; ++k) c.b[k] = B[k] / A[0];
  c.a[0] = 1.0;
  for (int k = 1; k <= order; ++k) c.a[k] = A[k] / A[0];
  if (!c.finite()) return false;
  out = c;
  return true;
}

AnaloguePolynomials evaluateControlTerms(const ControlTerm* terms, int count, const double v[4]) noexcept {
  AnaloguePolynomials h;
  for (int t = 0; t < count; ++t) {
    double m = 1.0;
    for (int c = 0; c < 4; ++c)
      for (int p = 0; p < terms[t].powers[c]; ++p) m *= v[c];
    for (int k = 0; k < 5; ++k) {
      h.beta[k] += terms[t].n[k] * m;
      h.alpha[k] += terms[t].d[k] * m;
    }
  }
  return h;
}

float interpolate11(const float (&table)[11], float x) noexcept {
  if (!(x > 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  const float u = 10.0f * x;
  int32_t i = int32_t(u);
  if (i > 9) i = 9;
  return table[i] + (u - float(i)) * (table[i + 1] - table[i]);
}

const float kPotTaperTable[11] = {0.0f,     0.016942f, 0.033884f, 0.083176f, 0.112202f, 0.153109f,
                                  0.20893f, 0.298538f, 0.501187f, 0.822243f, 1.0f};

namespace {

// Rows k of a transformed section polynomial: the sum over j of p_j K^j
// times the coefficient of z^-k in (1 - 1/z)^j (1 + 1/z)^(order - j).
void transformSection(const double (&p)[3], int order, double K, double (&out)[3]) noexcept {
  static const double kTerms1[2][2] = {{1, 1}, {1, -1}};
  static const double kTerms2[3][3] = {{1, 2, 1}, {1, 0, -1}, {1, -2, 1}};
  out[0] = out[1] = out[2] = 0.0;
  double Kj = 1.0;
  for (int j = 0; j <= order; ++j) {
    for (int k = 0; k <= order; ++k) out[k] += p[j] * Kj * (order == 2 ? kTerms2[j][k] : kTerms1[j][k]);
    Kj *= K;
  }
}

bool allFinite(const double* v, int count) noexcept {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

void buildNetworkLane(const NetworkSection& section, double K, NetworkBank& bank, int lane) noexcept {
  if (lane < 0 || lane > 3) return;
  float* const constants[13] = {bank.a,  bank.th, bank.k1, bank.k2, bank.c2, bank.k3, bank.c3,
                                bank.w1, bank.w2, bank.w3, bank.q1, bank.q2, bank.q3};
  for (float* c : constants) c[lane] = 0.0f;
  bank.th2[lane] = NetworkBank::kNoKnee;
  bank.k2u[lane] = bank.c2u[lane] = bank.k3u[lane] = bank.c3u[lane] = 0.0f;
  bank.secondOrder = false;
  for (int l = 0; l < 4; ++l)
    if (bank.q1[l] != 0.0f || bank.q2[l] != 0.0f || bank.q3[l] != 0.0f) bank.secondOrder = true;
  const NetworkRows rows = networkRows(section, K);
  setNetworkLane(bank, lane, rows.order, rows.d, rows.n, rows.e, section.G, section.mu,
                 NetworkUpperKnee{section.upperKnee, section.upperG, section.upperMu});
}

NetworkRows networkRows(const NetworkSection& section, double K) noexcept {
  NetworkRows rows;
  rows.order = section.order == 2 ? 2 : 1;
  transformSection(section.n, rows.order, K, rows.n);
  transformSection(section.d, rows.order, K, rows.d);
  transformSection(section.e, rows.order, K, rows.e);
  return rows;
}

bool buildPotNetworkLane(const NetworkSection& section, const double (&ea)[3], const double (&eb)[3], double K,
                         PotNetworkLane& lane) noexcept {
  lane = PotNetworkLane{};
  double N[3], D[3], A[3], B[3];
  transformSection(section.n, 2, K, N);
  transformSection(section.d, 2, K, D);
  transformSection(ea, 2, K, A);
  transformSection(eb, 2, K, B);
  if (!(D[0] != 0.0)) return false;
  const double values[16] = {
      N[0], N[1], N[2], section.mu * D[0], 1.0 / D[0], section.G, section.mu, D[0], -D[1], D[2], A[0], A[1], A[2],
      B[0], B[1], B[2]};
  if (!allFinite(values, 16)) return false;
  lane.a = float(N[0]);
  lane.w2 = float(N[1]);
  lane.q2 = float(N[2]);
  lane.th = float(values[3]);
  lane.k1 = float(values[4]);
  lane.G = float(section.G);
  lane.mu = float(section.mu);
  lane.D0 = float(D[0]);
  lane.w1 = float(-D[1]);
  lane.q1 = float(D[2]);
  for (int k = 0; k < 3; ++k) {
    lane.ea[k] = float(A[k]);
    lane.eb[k] = float(B[k]);
  }
  return true;
}

namespace {

// Controls: middle, treble, bass taper, master taper.
constexpr ControlTerm kHotRodToneStack[] = {
    // Numerator (times the master taper; its power counted here).
    {{0, 0, 0, 1}, {0, 367.7641736, 0.0375829335903, 0, 0}, {}},
    {{1, 0, 0, 1}, {0, 329.876977693, 0.210540461987, 1.68389681956e-5, 0}, {}},
    {{0, 1, 0, 1}, {0, 53.3167503749, 0.102462142441, 2.68574347354e-5, 0}, {}},
    {{0, 0, 1, 1}, {0, 19140.2125251, 1.95599622767, 0, 0}, {}},
    {{2, 0, 0, 1}, {0, 0, -0.1838820868, -1.68389681956e-5, 0}, {}},
    {{1, 1, 0, 1}, {0, 0, 0, -2.68574347354e-5, 0}, {}},
    {{1, 0, 1, 1}, {0, 0, 9.57010626254, 0.000876380716511, 0}, {}},
    {{0, 1, 1, 1}, {0, 0, 0, 0.0013977897947, 0}, {}},
    // Denominator.
    {{0, 0, 0, 0}, {}, {681517.719469, 1732.55505713, 0.475765253377, 2.68574347354e-5, 0}},
    {{1, 0, 0, 0}, {}, {0, 340.758859734, -0.109957189096, -9.13250159992e-6, 0}},
    {{0, 1, 0, 0}, {}, {271683.715632, 691.993271921, 0.187766149351, 1.10597709975e-5, 0}},
    {{0, 0, 0, 1}, {}, {0, 36.5216302987, 0.0928453266309, 2.54956286483e-5, 1.43925429106e-9}},
    {{0, 0, 1, 0}, {}, {1132690.72897, 21408.5115533, 19.4284854059, 0.0013977897947, 0}},
    {{2, 0, 0, 0}, {}, {0, -10.8818820412, -0.195724622874, -1.77249331355e-5, 0}},
    {{1, 1, 0, 0}, {}, {0, 135.841857816, -0.0519153766254, -5.89748940432e-6, 0}},
    {{1, 0, 0, 1}, {}, {0, 0, 0.0182608151494, -5.89245986442e-6, -4.89398643068e-10}},
    {{1, 0, 1, 0}, {}, {0, 566.345364484, 10.1864486732, 0.000922490583804, 0}},
    {{0, 2, 0, 0}, {}, {0, -21.9555983393, -0.0542899431283, -1.10597709975e-5, 0}},
    {{0, 1, 0, 1}, {}, {0, 14.5591698309, 0.0370830012549, 1.00621388018e-5, 5.92678452841e-10}},
    {{0, 1, 1, 0}, {}, {0, 7698.78109502, 7.5763018865, 0.000575603559472, 0}},
    {{0, 0, 0, 2}, {}, {0, -35.3553390593, -0.0905097400341, -2.5314499459e-5, -1.43925429106e-9}},
    {{0, 0, 1, 1}, {}, {0, 60.6993932284, 1.14725372776, 0.00104114675376, 7.49057004082e-8}},
    {{2, 1, 0, 0}, {}, {0, 0, -0.073963020615, -5.16228159315e-6, 0}},
    {{2, 0, 0, 1}, {}, {0, 0, -0.000583145619711, -1.04886228381e-5, -9.49855647993e-10}},
    {{1, 2, 0, 0}, {}, {0, 0, -0.0109777991697, 5.01152446441e-6, 0}},
    {{1, 1, 0, 1}, {}, {0, 0, 0.00727958491543, -2.78207614823e-6, -3.16038631957e-10}},
    {{1, 1, 1, 0}, {}, {0, 0, 3.84939054751, 0.000268669908327, 0}},
    {{1, 0, 0, 2}, {}, {0, 0, -0.0176776695297, 6.52708565909e-6, 5.36876328635e-10}},
    {{1, 0, 1, 1}, {}, {0, 0, 0.0303496966142, 0.000545878268269, 4.9435046358e-8}},
    {{0, 2, 0, 1}, {}, {0, 0, -0.00117657138271, -2.90932601638e-6, -5.92678452841e-10}},
    {{0, 2, 1, 0}, {}, {0, 0, -0.62955955124, -0.000575603559472, 0}},
    {{0, 1, 1, 1}, {}, {0, 0, 0.412567463576, 0.000406003965306, 3.08458309992e-8}},
    {{0, 0, 1, 2}, {}, {0, 0, -1.02569859258, -0.0010317199215, -7.49057004082e-8}},
    {{2, 2, 0, 0}, {}, {0, 0, 0, 6.04824653306e-6, 0}},
    {{2, 1, 0, 1}, {}, {0, 0, 0, -3.96358013521e-6, -2.76639820884e-10}},
    {{2, 0, 0, 2}, {}, {0, 0, 0, 9.85399704339e-6, 9.02377962426e-10}},
    {{1, 2, 0, 1}, {}, {0, 0, 0, -5.88285691355e-7, 2.6856094639e-10}},
    {{1, 2, 1, 0}, {}, {0, 0, 0, -0.00031477977562, 0}},
    {{1, 1, 1, 1}, {}, {0, 0, 0, 0.000206283731788, 1.43976638964e-8}},
    {{1, 0, 1, 2}, {}, {0, 0, 0, -0.000512849296292, -4.69640797518e-8}},
    {{0, 2, 1, 1}, {}, {0, 0, 0, -3.37372610053e-5, -3.08458309992e-8}},
    {{2, 2, 0, 1}, {}, {0, 0, 0, 0, 3.2411750645e-10}},
    {{1, 2, 1, 1}, {}, {0, 0, 0, 0, -1.68686305026e-8}},
};

// Control: the gain taper p.
constexpr ControlTerm kHotRodGainNetwork[] = {
    {{0, 0, 0, 0}, {}, {1, 0.0774752852898, 8.08302551346e-5, 4.93730856401e-9, 0}},
    {{1, 0, 0, 0},
     {0, 0.0201719, 5.05838130577e-5, 2.53649432944e-8, 0},
     {0, -0.0006031872, -1.83033238401e-5, 3.05226315658e-8, 1.65244951176e-12}},
    {{2, 0, 0, 0},
     {0, 0, -1.39772507133e-5, -2.53649432944e-8, 0},
     {0, 0, -1.58492370244e-5, -3.30751330608e-8, -1.65244951176e-12}},
};

float interpolate12(const float (&table)[12], float x) noexcept {
  if (!(x > 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  const float u = 11.0f * x;
  int32_t i = int32_t(u);
  if (i > 10) i = 10;
  return table[i] + (u - float(i)) * (table[i + 1] - table[i]);
}

constexpr float kOverdriveVoicingNotes[12] = {118.5f,      118.5f,      118.5f, 116.083336f, 113.666664f, 111.25f,
                                              108.833336f, 106.416664f, 104.0f, 104.0f,      104.0f,      104.0f};
constexpr float kOverdriveVoicingDb[12] = {-8.5f, -8.5f,  -8.5f, -7.25f, -6.0f, -4.75f,
                                           -3.5f, -2.25f, -1.0f, -1.0f,  -1.0f, -1.0f};

}  // namespace

AnaloguePolynomials hotRodToneStack(double middle, double treble, double bassTaper, double masterTaper) noexcept {
  const double v[4] = {middle, treble, bassTaper, masterTaper};
  return evaluateControlTerms(kHotRodToneStack, int(sizeof kHotRodToneStack / sizeof kHotRodToneStack[0]), v);
}

AnaloguePolynomials hotRodOverdriveGainNetwork(double gainTaper) noexcept {
  const double v[4] = {gainTaper, 0.0, 0.0, 0.0};
  return evaluateControlTerms(kHotRodGainNetwork, int(sizeof kHotRodGainNetwork / sizeof kHotRodGainNetwork[0]), v);
}

float hotRodOverdriveVoicingNote(float x) noexcept { return interpolate12(kOverdriveVoicingNotes, x); }
float hotRodOverdriveVoicingDb(float x) noexcept { return interpolate12(kOverdriveVoicingDb, x); }

}  // namespace VL::DSP
