#pragma once

// The room kernel behind the cabinets ("Air"): a stereo room of two delay
// lines with four taps each and feedback, added to the dry signal in place.
//
// Lanes are (left, left, right, right). Per sample: the four level lanes
// advance by their increments; SL and SR are the weighted sums of the left
// and the right line's taps read at (write position + tap length) & mask;
// the write position moves one sample back; in every lane
//   t = (SL + SR) x feedback + x - high-pass state,
//   high-pass state += high-pass coefficient x t,
//   low-pass state  += low-pass coefficient x (t - low-pass state),
// and lane 1's low-passed value is written into the left line, lane 3's into
// the right line at the new write position (a tap of length t delays by
// t + 1 samples). The feedback lanes are (0, 0.16, 0, 0.16), so lanes 0 and 2
// carry no room signal and are not written anywhere. Output: left + level
// lane 0 x SL, right + level lane 2 x SR.
//
// State only; the lines belong to the owner (prepared off the audio thread).
// Nothing here allocates, locks or throws.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct AirRoomState {
  int32_t mask = 0;      // line length - 1 (a power of two - 1)
  int32_t write = 0;     // write position
  int32_t taps[8] = {};  // left line 0..3, right line 4..7, in samples
  // Tap weights: the powers 0 to 3 of -0.73051363, the same for both lines.
  alignas(16) float weightsLeft[4] = {1.0f, -0.73051363f, 0.53365016f, -0.38983873f};
  alignas(16) float weightsRight[4] = {1.0f, -0.73051363f, 0.53365016f, -0.38983873f};
  alignas(16) float feedback[4] = {0.0f, 0.16f, 0.0f, 0.16f};
  alignas(16) float highPass[4] = {};  // coefficients
  alignas(16) float lowPass[4] = {};
  alignas(16) float highState[4] = {};  // filter states
  alignas(16) float lowState[4] = {};

  void clearSignal() noexcept {
    write = 0;
    for (int l = 0; l < 4; ++l) highState[l] = lowState[l] = 0.0f;
  }
};

// Adds the room to `left` and `right` (in place, `frames` samples) with the
// level lanes of `level` (lanes 0 and 2). `lineLeft` and `lineRight` hold
// mask + 1 floats each.
inline void processAirRoom(AirRoomState& s, ParameterRamp<4>& level, float* lineLeft, float* lineRight, float* left,
                           float* right, int32_t frames) noexcept {
  const int32_t mask = s.mask;
  int32_t w = s.write;
  for (int32_t i = 0; i < frames; ++i) {
    level.addIncrements();
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (int k = 0; k < 4; ++k) {
      sumLeft += s.weightsLeft[k] * lineLeft[(w + s.taps[k]) & mask];
      sumRight += s.weightsRight[k] * lineRight[(w + s.taps[4 + k]) & mask];
    }
    w = (w - 1) & mask;
    const float x[4] = {left[i], left[i], right[i], right[i]};
    const float fed = sumLeft + sumRight;
    for (int l = 0; l < 4; ++l) {
      const float t = fed * s.feedback[l] + x[l] - s.highState[l];
      s.highState[l] += s.highPass[l] * t;
      s.lowState[l] += s.lowPass[l] * (t - s.lowState[l]);
    }
    lineLeft[w] = s.lowState[1];
    lineRight[w] = s.lowState[3];
    left[i] = x[0] + level.current[0] * sumLeft;
    right[i] = x[2] + level.current[2] * sumRight;
  }
  s.write = w;
}

}  // namespace VL::DSP
