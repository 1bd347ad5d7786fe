#pragma once

// The coefficient functions of the "Zedazi" amplifier model (OraOrange,
// dsp/models/orange.h): from knob values (0..1, already checked by the
// setter) and the internal rate's fields to the ramp targets and kernel
// coefficients of dsp/kernels/orange_kernel.h. Notes become hertz through
// the exp2 table (note 69 = 440 Hz); a one-pole coefficient is
// min(1, hertz x omegaScale).
//
// Pure functions: nothing here allocates, locks or throws.

#include <cstdint>

namespace VL::DSP {

// The model runs four times oversampled.
inline constexpr int kOrangeOversampling = 4;
// The input's +10 dB, multiplied into the first triode's input scale.
inline constexpr float kOrangeInputGain = 3.1622777f;
// The output constant (-9 dB x -21.54 dB x -30 dB), in the speaker-load
// bank's section gains.
inline constexpr float kOrangeOutputConstant = 0.0316228f * 0.0297228f;
// The fixed gain-bleed weight (ramp lane 5).
inline constexpr float kOrangeGainBleed = 0.8175231f;

// "Lo Cut": five segments between six positions, interpolated linearly.
struct OrangeLoCut {
  float lowPole;   // lane 14: the K0 high-pass (third triode's input)
  float highPole;  // lane 7: the third triode's plate low-pass
  float gain;      // lane 3: the third triode's input weight
};
OrangeLoCut orangeLoCut(float v, float omegaScale) noexcept;
// The position's corners in hertz and its gain (for tests and read-outs).
struct OrangeLoCutPoint {
  float lowHz;
  float highHz;
  float gain;
};
OrangeLoCutPoint orangeLoCutPoint(float v) noexcept;

struct OrangeBass {
  float boost;  // lane 1
  float pole;   // lane 8: the K3 high-pass
  float poly;   // lane 11: S2's low-pass
};
OrangeBass orangeBass(float v, float omegaScale) noexcept;

// Lane 9, the Q3 low-pass, from Treble and Gain.
float orangeGainTreblePole(float treble, float gain, float omegaScale) noexcept;

struct OrangeTreble {
  float curve;  // lane 0
  float poleA;  // lane 10: S3
  float poleB;  // lane 12: E3
  float pole9;  // lane 9
};
OrangeTreble orangeTreble(float v, float gain, float omegaScale) noexcept;

struct OrangeGain {
  float curve;  // lane 4
  float pole;   // lane 13: the gain low-pass
  float pole9;  // lane 9
};
OrangeGain orangeGain(float v, float treble, float omegaScale) noexcept;

struct OrangePresence {
  float weight;  // lane 2
  float pole;    // lane 15
};
OrangePresence orangePresence(float v, float omegaScale) noexcept;

// "Bright": lane 17's target (the output low-pass) and the feedback
// low-pass's coefficient. The older brightness corner is held in hertz
// (2,217.46 Hz, where an 88.2 kHz rack put it) at every rate.
struct OrangeBrightness {
  float outputPole;    // lane 17
  float feedbackPole;  // the feedback low-pass, always the older corner
};
OrangeBrightness orangeBrightness(bool on, float omegaScale) noexcept;

// "VAC": the supply's nominal voltage, at least 5 V.
float orangeSupplyVoltage(float variac) noexcept;
// The power tubes' bias in table units: (V x -1/11 x (2 - 2 Bias) - 62) x
// the power table's input scale.
float orangePowerBias(float supplyVoltage, float biasScale, float powerScale) noexcept;

// Response r (semitones, 48 Response - 24): the E1 and D1 low-pass (note
// r - 63) and the supply node's coefficient 2 pi f / rate for note
// r + 14.5 (not clamped).
struct OrangeResponse {
  float supplyPole;
  float nodePole;
};
OrangeResponse orangeResponse(float responseSemitones, const float rate, float omegaScale) noexcept;

// The reservoir's charge and load coefficients.
struct OrangeSag {
  float charge;
  float load;
};
OrangeSag orangeSag(float responseSemitones, float sagDb, float period) noexcept;

// The fixed one-poles of the chain at an internal rate.
struct OrangeFixedPoles {
  float envelope;  // 2.575 Hz: E0 and the drive's DC state
  float e2;        // 1039.49 Hz
  float s0;        // note 0: the second triode's input high-pass
  float s1;        // note -50: the input's high-pass
  float q0;        // note 125: the second triode's plate
  float k1;        // note -17
  float k2;        // note -50
  float splitter;  // note 20: the splitter's couplings
  float cathode;   // note -29: the cathode low-passes
};
OrangeFixedPoles orangeFixedPoles(float omegaScale) noexcept;

}  // namespace VL::DSP
