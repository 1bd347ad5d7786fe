#pragma once

// The tone equaliser ("Custom EQ"): a low-pass and a high-pass split whose
// corners sit around MIDI note 70 Freq + 40, Scoop x 50 semitones apart
// each way, as one-pole coefficients min(1, 6.283 f / fs); and its level,
// the gain of 40 Level - 20 dB. Pure functions; no state.

namespace VL::DSP {

struct CustomEqCorners {
  float low = 0.0f;   // coefficient of note 70 pitch + 40 - 50 notch
  float high = 0.0f;  // coefficient of note 70 pitch + 40 + 50 notch
};

// `omegaScale` is 6.283 / fs.
CustomEqCorners customEqCorners(float pitch, float notch, float omegaScale) noexcept;
float customEqLevel(float level) noexcept;

}  // namespace VL::DSP
