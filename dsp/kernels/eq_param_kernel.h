#pragma once

// The peak-band cascade of the equalisers (EQ_Param: one stage of two
// bands; EQ_Graphic: four stages of two bands). Both channels run in four
// vector lanes and the bands are pipelined: lanes 2 and 3 carry the
// current left and right input through the first band of every stage
// (the odd bands), lanes 0 and 1 carry the previous frame's result of
// lanes 2 and 3 through the second (the even bands), so the wet output is
// one frame late.
//
// A band of frequency term K, damping c and gain A is
//   (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x N / D,
//   N = 1 + K^2 + K c A, D = 1 + K^2 + K c,
//   b1 = 2 (K^2 - 1) / N, b2 = (1 + K^2 - K c A) / N,
//   a1 = 2 (K^2 - 1) / D, a2 = (1 + K^2 - K c) / D,
// a peak of gain A at the band's centre (bilinear, no prewarping); the
// N / D of every band goes into one overall gain with the output gain.
// Each stage reads eight ramp lanes: (K even, K odd, c even, c odd) and
// (-, -, A even, A odd). Inline, allocation-free.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <int Stages>
struct PeakCascade {
  alignas(16) float b1[Stages][4] = {};
  alignas(16) float b2[Stages][4] = {};
  alignas(16) float a1[Stages][4] = {};
  alignas(16) float a2[Stages][4] = {};
  alignas(16) float s1[Stages][4] = {};
  alignas(16) float s2[Stages][4] = {};
  float held[2] = {};  // lanes 2 and 3 of the last stage, one frame ago
  float gainLeft = 1.0f, gainRight = 1.0f;

  void reset() noexcept {
    for (int k = 0; k < Stages; ++k)
      for (int l = 0; l < 4; ++l) s1[k][l] = s2[k][l] = 0.0f;
    held[0] = held[1] = 0.0f;
  }

  // Coefficients from the ramp's current lanes: stage k reads
  // lanes[8k .. 8k + 7]; the output gains are outLeft and outRight.
  void design(const float* lanes, float outLeft, float outRight) noexcept {
    float product = 1.0f;
    for (int k = 0; k < Stages; ++k) {
      const float* g = lanes + 8 * k;
      for (int band = 0; band < 2; ++band) {
        const float K = g[band], c = g[2 + band], A = g[6 + band];
        const float kk = K * K;
        const float n = 1.0f + kk + K * c * A, d = 1.0f + kk + K * c;
        const float nb1 = 2.0f * (kk - 1.0f) / n, nb2 = (1.0f + kk - K * c * A) / n;
        const float da1 = 2.0f * (kk - 1.0f) / d, da2 = (1.0f + kk - K * c) / d;
        // The even band runs in lanes 0 and 1, the odd band in 2 and 3.
        const int lane = band == 0 ? 0 : 2;
        for (int l = lane; l < lane + 2; ++l) {
          b1[k][l] = nb1;
          b2[k][l] = nb2;
          a1[k][l] = da1;
          a2[k][l] = da2;
        }
        product *= n / d;
      }
    }
    gainLeft = product * outLeft;
    gainRight = product * outRight;
  }

  // One frame: the wet pair (one frame late) faded against the input.
  void frame(float left, float right, float fade, float& outLeft, float& outRight) noexcept {
    float v[4] = {held[0], held[1], left, right};
    for (int k = 0; k < Stages; ++k) {
      for (int l = 0; l < 4; ++l) {
        const float y = v[l] + s1[k][l];
        s1[k][l] = b1[k][l] * v[l] - a1[k][l] * y + s2[k][l];
        s2[k][l] = b2[k][l] * v[l] - a2[k][l] * y;
        v[l] = y;
      }
    }
    held[0] = v[2];
    held[1] = v[3];
    outLeft = (v[0] * gainLeft - left) * fade + left;
    outRight = (v[1] * gainRight - right) * fade + right;
  }
};

// Whether a peak model must redesign its bands after its per-block step: a
// ramp started, or landed (its last frames must use the exact targets).
template <int N>
bool peakRampNeedsDesign(const ParameterRamp<N>& ramp) noexcept {
  return ramp.rampState == ParameterRamp<N>::kStarted || ramp.rampState == ParameterRamp<N>::kFinished;
}

// The block loop of a peak model over the channel pair: the ramp moves per
// frame, the bands are redesigned from its current lanes while `design` is
// set (which then follows whether the ramp still runs), and each frame is
// faded by the ramp's `fadeLane` against the input. The output gains are
// the lanes `outputLane` and `outputLane` + 1.
template <int Stages, int N>
void processPeakBlock(ParameterRamp<N>& ramp, PeakCascade<Stages>& bands, bool& design, int outputLane, int fadeLane,
                      const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const float* lane = ramp.current;
  for (int32_t i = 0; i < frames; ++i) {
    ramp.addIncrements();
    if (design) {
      bands.design(lane, lane[outputLane], lane[outputLane + 1]);
      design = ramp.ramping;
    }
    const float l = inL[i], r = inR[i];
    bands.frame(l, r, lane[fadeLane], outL[i], outR[i]);
  }
}

}  // namespace VL::DSP
