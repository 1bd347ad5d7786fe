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

// The reservoir's charge coefficient per sample and its load coefficient
// per unit of drawn current (negative).
struct ModPlexiSag {
  float charge = 0.0f;
  float load = 0.0f;
};
ModPlexiSag modPlexiSag(float responseSemitones, float sagDb, float period) noexcept;

}  // namespace VL::DSP
