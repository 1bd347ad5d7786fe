#pragma once

// The speaker-load bank of the amplifier kernels: four recursive sections in
// parallel on one input, lane k holding section k + 1 (lane 3 carried to
// fill the vector, always 0), each in transposed direct form II:
//   y = b0 x + s1;  s1 = b1 x - a1 y + s2;  s2 = b2 x - a2 y
// and the output is the sum of the four lanes' y. The coefficients come from
// speakerLoadCoefficients (dsp/coefficients/speaker_load_coefficients.h);
// setting them leaves the states alone. State and coefficients only;
// nothing here allocates, locks or throws.

namespace VL::DSP {

// The bank's coefficients, lane k holding section k + 1 (lane 3 is always
// 0), and the factor the kernel multiplies the bank's summed output with.
// Transposed direct form II per lane, denominator 1 + a1 z^-1 + a2 z^-2.
struct SpeakerLoadCoefficients {
  alignas(16) float b0[4] = {};
  alignas(16) float b1[4] = {};
  alignas(16) float b2[4] = {};
  alignas(16) float a1[4] = {};
  alignas(16) float a2[4] = {};
  float outputFactor = 0.0f;
};

struct SpeakerLoadBank {
  alignas(16) float b0[4] = {};
  alignas(16) float b1[4] = {};
  alignas(16) float b2[4] = {};
  alignas(16) float a1[4] = {};
  alignas(16) float a2[4] = {};
  alignas(16) float s1[4] = {};
  alignas(16) float s2[4] = {};

  // The coefficients of `c` (its output factor belongs to the kernel that
  // runs the bank); the states are untouched.
  void setCoefficients(const SpeakerLoadCoefficients& c) noexcept {
    for (int lane = 0; lane < 4; ++lane) {
      b0[lane] = c.b0[lane];
      b1[lane] = c.b1[lane];
      b2[lane] = c.b2[lane];
      a1[lane] = c.a1[lane];
      a2[lane] = c.a2[lane];
    }
  }

  void clearState() noexcept {
    for (int lane = 0; lane < 4; ++lane) {
      s1[lane] = 0.0f;
      s2[lane] = 0.0f;
    }
  }

  // One step with input x: the sum of the four sections' outputs, lanes
  // added as ((0 + 2) + (1 + 3)), the order of the amplifier kernels'
  // vector sum.
  float step(float x) noexcept {
    float y[4];
    for (int lane = 0; lane < 4; ++lane) {
      y[lane] = b0[lane] * x + s1[lane];
      s1[lane] = b1[lane] * x - a1[lane] * y[lane] + s2[lane];
      s2[lane] = b2[lane] * x - a2[lane] * y[lane];
    }
    return (y[0] + y[2]) + (y[1] + y[3]);
  }
};

// The second form of the bank, for the heads whose kernel runs a section
// per lane with unit feed-forward and its gain at the output: per lane
//   u = x + s1;  s1 = P u - Q x + s2;  s2 = -PP u + QQ x
// and the output is g0 u0 + g1 u1 + g2 u2. Lanes 0 to 2 hold sections 1 to
// 3; lane 3 belongs to the kernel that runs the bank (it carries a value of
// its own through the same vector), so a set-up only ever clears its P and
// -Q and sets its gain to 1. Fields in this order: s1, P, -Q, s2, -PP, QQ,
// g.
struct SpeakerLoadOrangeCoefficients {
  alignas(16) float P[4] = {};
  alignas(16) float negQ[4] = {};
  alignas(16) float negPP[4] = {};
  alignas(16) float QQ[4] = {};
  alignas(16) float g[4] = {};
};

struct SpeakerLoadBankOrange {
  alignas(16) float s1[4] = {};
  alignas(16) float P[4] = {};
  alignas(16) float negQ[4] = {};
  alignas(16) float s2[4] = {};
  alignas(16) float negPP[4] = {};
  alignas(16) float QQ[4] = {};
  alignas(16) float g[4] = {};

  // The coefficients of lanes 0 to 2 and lane 3's P, -Q and gain; the
  // states and the rest of lane 3 are untouched.
  void setCoefficients(const SpeakerLoadOrangeCoefficients& c) noexcept {
    for (int lane = 0; lane < 3; ++lane) {
      P[lane] = c.P[lane];
      negQ[lane] = c.negQ[lane];
      negPP[lane] = c.negPP[lane];
      QQ[lane] = c.QQ[lane];
      g[lane] = c.g[lane];
    }
    P[3] = 0.0f;
    negQ[3] = 0.0f;
    g[3] = 1.0f;
  }

  void clearState() noexcept {
    for (int lane = 0; lane < 4; ++lane) {
      s1[lane] = 0.0f;
      s2[lane] = 0.0f;
    }
  }

  // One step of lanes 0 to 2 with input x (lane 3 is the kernel's): the
  // gain-weighted sum of the sections' outputs.
  float step(float x) noexcept {
    float y = 0.0f;
    for (int lane = 0; lane < 3; ++lane) {
      const float u = x + s1[lane];
      s1[lane] = P[lane] * u + negQ[lane] * x + s2[lane];
      s2[lane] = negPP[lane] * u + QQ[lane] * x;
      y += g[lane] * u;
    }
    return y;
  }
};

}  // namespace VL::DSP
