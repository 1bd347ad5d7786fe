#pragma once

// Coefficients of the modified Plexi head (OraModPlexi, the rack's "Ruz
// Ozez" and "Vazo Zivo", variants 2 and 3 of one model): pure functions
// from knob values (0..1), the stored settings and the model's internal
// rate (four times the host rate) to the values its setters write into the
// 24 ramp lanes and its kernel reads. No state; the exponential mappings
// read the program-wide exp2 table and the tone stack the generated tables
// (mod_plexi_tone_tables.h), so nothing here allocates, locks or throws and
// every function serves a setter on the audio thread. The float expressions
// keep the order of operations the reference values were taken with.
//
// Ramp lanes: 0, 1 presence poles; 2, 3, 4, 6, 7 tone-stack poles; 5 Volume
// I's pole; 8, 9 presence gain and cut; 10, 11, 14, 15 tone-stack branch
// gains; 12, 13 the volume curves; 16 the tone shape; 17 the normaliser's
// reciprocal; 18, 19 Volume I's blend; 20 the fade; 21..23 unused.

namespace VL::DSP {

inline constexpr int kModPlexiOversampling = 4;
inline constexpr float kModPlexiRampSeconds = 0.03f;
// The variants: "Ruz Ozez" and "Vazo Zivo".
inline constexpr int kModPlexiHot = 2;
inline constexpr int kModPlexiCold = 3;
// The tone stack's fixed scale (set at construction) and its +15 dB.
inline constexpr float kModPlexiToneStackScale = 0.016405897f;
// The input one-pole coefficient of the kernel.
inline constexpr float kModPlexiInputPole = 0.46f;

// The tone stack from Bass b, Mid m and Treble t at omegaScale.
struct ModPlexiToneStack {
  float poleB = 0.0f;       // lane 2 (table 1)
  float poleE = 0.0f;       // lane 3 (table 4)
  float poleG = 0.0f;       // lane 4 (table 6)
  float poleA = 0.0f;       // lane 6 (table 0)
  float poleD = 0.0f;       // lane 7 (table 3)
  float lowGainC = 0.0f;    // lane 10 (table 2)
  float highGainF = 0.0f;   // lane 11 (table 5)
  float lowGain = 0.0f;     // lane 14
  float highGain = 0.0f;    // lane 15
  float coefH = 0.0f;       // lane 16 (table 7)
  float normaliser = 0.0f;  // lane 17 (1 / table 8)
};
ModPlexiToneStack modPlexiToneStack(float bass, float mid, float treble, float omegaScale) noexcept;

// One table read bilinearly at Bass b, Mid m (row = Bass step, column = Mid
// step; a knob at 1 reads step 10).
float modPlexiToneLookup(int table, float bass, float mid) noexcept;

// "Presence" p: lanes 0 (high pole), 1 (pole), 8 (gain), 9 (cut).
struct ModPlexiPresence {
  float highPole = 0.0f;
  float pole = 0.0f;
  float gain = 0.0f;
  float cut = 0.0f;
};
ModPlexiPresence modPlexiPresence(float presence, float omegaScale) noexcept;

// "Volume I" v: lanes 5 (pole), 12 (curve), 18 and 19 (blend).
struct ModPlexiVolume1 {
  float pole = 0.0f;
  float curve = 0.0f;
  float blendA = 0.0f;
  float blendB = 0.0f;
};
ModPlexiVolume1 modPlexiVolume1(float volume1, float omegaScale) noexcept;
// "Volume II" v: lane 13.
float modPlexiVolume2Curve(float volume2) noexcept;

// "Bias" v: 2 - 2 v', v' = 1.23 v in the "Ruz Ozez" variant. "VAC" v:
// max(5, 942 v) volts.
float modPlexiBiasScale(float bias, int variant) noexcept;
float modPlexiSupplyVoltage(float variac) noexcept;
// The power stage's bias (lanes 2 and 3 of the power stage) in table input
// units: (supply x -0.091295116 x bias scale - 52.8) x the stage's input
// scale x 1.1111112.
float modPlexiPowerBias(float supplyVoltage, float biasScale, float stageInputScale) noexcept;

// "Response" r semitones: the supply nodes' one-pole coefficients at notes
// r - 2, r - 65, r - 48 and r - 36.
struct ModPlexiResponse {
  float pole[4] = {};
};
ModPlexiResponse modPlexiResponse(float responseSemitones, float omegaScale) noexcept;

// The reservoir's charge and load coefficients are the lead head's mapping of
// "Response" and "Sag": jumpSag (jump_coefficients.h).

// The input network behind both volume pots, a third-order lane with the
// conduction gain G and knee mu: its D(s), N(s) and E(s) have coefficients
// that are polynomials of at most second order in each of the pot
// positions V1 (lane 12) and V2 (lane 13). Held as the bilinear rows (no
// prewarping) of every product V1^p V2^q, [3 p + q][z^-k], in double
// precision, so the kernel re-forms the lane at the ramped positions with
// sums alone.
struct ModPlexiInputNetwork {
  static constexpr int kTerms = 9;
  double d[kTerms][4] = {};
  double n[kTerms][4] = {};
  double e[kTerms][4] = {};
  double G = 35481.0;
  double mu = 15.45;

  // The lane's rows (coefficients of z^0 .. z^-3) at the positions v1, v2.
  void rowsAt(double v1, double v2, double (&D)[4], double (&N)[4], double (&E)[4]) const noexcept {
    const double p1[3] = {1.0, v1, v1 * v1};
    const double p2[3] = {1.0, v2, v2 * v2};
    for (int k = 0; k < 4; ++k) D[k] = N[k] = E[k] = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        const double w = p1[a] * p2[b];
        const int t = a * 3 + b;
        for (int k = 0; k < 4; ++k) {
          D[k] += d[t][k] * w;
          N[k] += n[t][k] * w;
          E[k] += e[t][k] * w;
        }
      }
  }
};
// The analogue terms, [3 p + q][power of s], for V1^p V2^q.
struct ModPlexiInputTerms {
  double d[ModPlexiInputNetwork::kTerms][4] = {};
  double n[ModPlexiInputNetwork::kTerms][4] = {};
  double e[ModPlexiInputNetwork::kTerms][4] = {};
};
const ModPlexiInputTerms& modPlexiInputTerms() noexcept;
// The term block at the bilinear constant K (2 x the internal rate).
ModPlexiInputNetwork modPlexiInputNetwork(double K) noexcept;

}  // namespace VL::DSP
