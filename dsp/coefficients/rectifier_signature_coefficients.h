#pragma once

// The tone stack of the four-mode signature head ("Cindral"): a passive RC
// network of four capacitors between the second preamp stage and the
// rest, computed in closed form as a continuous-time state-space system
// from the pot positions and run by explicit (forward Euler) integration
// at the model's internal rate. The Mode picks one of two sets of parts
// (Mode 2, where Presence is part of the network, and the other modes).
//
// Pure functions; nothing here allocates, locks or throws.

#include <cstdint>

#include "dsp/coefficients/high_gain_coefficients.h"

namespace VL::DSP {

// One discretised system: per internal sample with input u,
//   y = outputVector . state + directGain u
//   state[j] += sum_k stateMatrix[j][k] state[k] + inputVector[j] u.
struct StateSpaceToneStack {
  float stateMatrix[4][4] = {};
  float inputVector[4] = {};
  float outputVector[4] = {};
  float directGain = 0.0f;
  float state[4] = {};
};

// The network's continuous-time system in double precision: ds/dt =
// a s + b u, y = c . s + d u (a and b already divided by the capacitors).
struct ToneNetworkSystem {
  double a[4][4] = {};
  double b[4] = {};
  double c[4] = {};
  double d = 0.0;
};

// The continuous system for knob values 0..1 (clamped) in `mode` (0..3).
ToneNetworkSystem signatureToneNetwork(float bass, float middle, float treble, float presence, int32_t mode) noexcept;

// Whether every eigenvalue of the step matrix I + stateMatrix lies strictly
// inside the unit circle (the discretised system decays).
bool stepMatrixStable(const StateSpaceToneStack& s) noexcept;

// The system discretised at `internalRate` into `out` (state cleared).
// Refused (false, `out` as it was) when a value is not finite or the step
// matrix is not stable.
bool signatureToneStack(float bass, float middle, float treble, float presence, int32_t mode, float internalRate,
                        StateSpaceToneStack& out) noexcept;

// The Mode's output level (ramp lane 4): -27 dB in Modes 0 and 1, -29 dB in
// Modes 2 and 3.
inline constexpr float kSignatureModeLevelLow = 0.044668358f;
inline constexpr float kSignatureModeLevelHigh = 0.035481337f;
float signatureModeLevel(int32_t mode) noexcept;

// The gain stage's voicing (ramp lanes 5 to 15) for "Gain" g and the Mode,
// from the eleven-point tables at 10 g: lane 5 the bright weight, 6 and 7
// the weights of the gain node's two high-passes, 8 the direct input
// (6 in Mode 0, the first stage left out), 9 the first stage, 10 and 11
// the plain weights, 12 the first stage's plate low-pass, 13 to 15 the
// high-pass coefficients (14 and 15 bilinear one-poles).
struct SignatureGainVoicing {
  float lane[16] = {};
  float g5 = 0.0f;  // the table value the weights are formed from
};
SignatureGainVoicing signatureGainVoicing(float gain, int32_t mode, float internalRate, float omegaScale) noexcept;

// The presence network (ramp lanes 0 to 3, 17, 18) for "Presence",
// "Master" and the Mode: lane 0 the master taper, 2 the taper times the
// presence polynomial, 1 and 3 the feedback weights (0 in Modes 2 and 3:
// no feedback), 17 and 18 the feedback and tone low-pass coefficients.
struct SignaturePresence {
  float lane[19] = {};
};
SignaturePresence signaturePresence(float presence, float master, int32_t mode, float omegaScale) noexcept;

// The head's two clamped network banks (NetworkBank): the first takes the
// stage inputs (input, stage 2's plate, the tone mix twice), four
// first-order sections D(s) = 1 + ta s, N(s) = 1 + tb s with a conducting
// grid from the knee on; the second follows the gain node and the first
// stage group: lane 0 of second order, lanes 1 to 3 of first order.
// Sections in s; `bank` 0 or 1, `lane` 0..3 (anything else answers a
// section at rest).
NetworkSection signatureNetworkSection(int bank, int lane) noexcept;

// Both banks' lane constants at K = 2 x the internal rate.
void signatureNetworkBanks(double K, NetworkBank& first, NetworkBank& second) noexcept;

}  // namespace VL::DSP
