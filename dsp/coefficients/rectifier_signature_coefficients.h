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

}  // namespace VL::DSP
