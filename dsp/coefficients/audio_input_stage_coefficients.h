#pragma once

// The rack's audio input stage (AudioInputStage): the input gain law and the
// channel matrix. Pure functions; no state.

namespace VL::DSP {

// The input gain of the "Input Gain" control x (0..1): E(398.63135 x +
// 1000.6843) with the exponential table, -20 dB at 0, 0 dB at 0.5, +20 dB at
// 1 (0.1, 1, 10).
float inputStageGain(float amp) noexcept;

// The channel matrix [m0, m1, m2, m3] (left out = m0 left + m2 right, right
// out = m1 left + m3 right) for gain g: linked to the loop recorder or both
// channels on, stereo [g, 0, 0, g]; only left, the left input on both
// outputs [g, g, 0, 0]; only right [0, 0, g, g]; none, silence.
struct InputMatrix {
  float m[4] = {};
};
InputMatrix inputStageMatrix(float gain, bool linked, bool leftOn, bool rightOn) noexcept;

}  // namespace VL::DSP
