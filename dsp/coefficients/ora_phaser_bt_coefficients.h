#pragma once

// The "Voduzi Vevove" phaser's feedback network. N sections (the notch
// count, 1 to 5) stand for a chain of 2N first-order allpasses
// (1 - p) / (1 + p), p = s / corner, closed by a feedback of F (|F| up to
// 0.85) without a delay: the closed loop's denominator
// (1 + p)^2N - F (1 - p)^2N has the roots w = (r - 1) / (r + 1) of the 2N
// roots r of x^2N = F, and section i holds one conjugate pair (for F >= 0
// section 0 the real pair +-|F|^(1/2N)) as c0 p^2 - c1 p + c2 =
// m (p - w1)(p - w2), m = (1 - F)^(1/N). The kernel discretises each
// section at the sweep's corner every sample (its numerator is (1 - p)^2)
// as a topology-preserving state-variable filter, which stays calm while
// the corner moves.
//
// The colour section is a second-order filter of the wet path's input,
// flat at F = 0 and a low resonance that grows with |F|; its slow root is
// kept at or above 50 Hz. Pure functions, no state; nothing allocates.

#include <cstdint>

namespace VL::DSP {

struct PhaserBtNetwork {
  static constexpr int32_t kMaxSections = 5;
  int32_t sections = 2;
  double c[kMaxSections][3] = {};  // c0, c1, c2 of each section
  // Each section as a state-variable filter: its corner as a ratio r of
  // the sweep's corner (sqrt(c2 / c0)), its damping -c1 / (c0 r) and the
  // output scale 1 / c2; the output is (low - 2 r band + r^2 high) / c2.
  double ratio[kMaxSections] = {};
  double damping[kMaxSections] = {};
  double scale[kMaxSections] = {};
  float gain = 1.0f;                    // the wet path's level: 1 - 0.9 |F|
  double colourB[3] = {1.0, 0.0, 0.0};  // both numerators summed, over a0
  double colourA[2] = {};               // -a1 / a0 and -a2 / a0 as stored
  // The two numerators apart (direct and resonance parts).
  double direct[3] = {};
  double resonance[3] = {};
};

// The network for feedback F (limited to +-0.85; NaN counts as 0), N
// sections (limited to 1..5) at sample rate fs.
PhaserBtNetwork phaserBtNetwork(double feedback, int32_t sections, double sampleRate) noexcept;

}  // namespace VL::DSP
