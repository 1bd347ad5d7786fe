#pragma once

// The block loop of the rack's preset volume stage (PresetVolume), in groups
// of four frames with four-lane gain ramps (dsp/kernels/gain_lanes.h):
//   left  = D x dry left  + Fd x W x wet left    (right likewise)
//   wet out = G x left, G x right
// with G the preset volume, W the wet gain, D the dry gain and Fd the
// pre-mix fade; the dry part is never faded. While learning, the largest
// |learned x sample| of each group pulls the learned gain down so that it
// would have peaked at -6 dB (never below 0.1). The meters keep signed
// maxima (from 0 up) of the wet and dry inputs and of the output.
//
// A block whose length is not a multiple of four ends with a short group
// that touches only its own frames, and the ramps move on by exactly the
// frames processed. Nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/kernels/gain_lanes.h"

namespace VL::DSP {

// Signed maxima since the meters were last read (0 when nothing rose above 0).
struct PresetVolumePeaks {
  float outLeft = 0.0f;
  float outRight = 0.0f;
  float wetLeft = 0.0f;
  float wetRight = 0.0f;
  float dryLeft = 0.0f;
  float dryRight = 0.0f;
};

// Volume learning over the processed frames.
struct PresetVolumeLearner {
  static constexpr float kTargetPeak = 0.5011872f;  // -6 dB
  static constexpr float kMinimumGain = 0.1f;       // -20 dB
  static constexpr float kStartGain = 10.0f;        // +20 dB

  bool active = false;
  int32_t remaining = 0;  // frames left
  float learned = kStartGain;

  // One group of `used` frames whose larger |sample| is `peak`. Answers true
  // when the learning time ran out with this group.
  bool group(float peak, int32_t used) noexcept {
    const float p = learned * peak;
    if (p > kTargetPeak) learned = std::max(kTargetPeak / p * learned, kMinimumGain);
    remaining -= used;
    return remaining < 0;
  }
};

struct PresetVolumeRamps {
  LaneRamp preset;  // G
  LaneRamp wet;     // W
  LaneRamp dry;     // D
  LaneRamp fade;    // Fd
};

// One block in place on the wet pair `wetLeft`/`wetRight` (the rack's
// signal) with the dry pair (the copy taken at the rack's start). Answers
// true when learning ended in this block (the learner is then inactive).
inline bool presetVolumeBlock(PresetVolumeRamps& r, PresetVolumeLearner& learner, PresetVolumePeaks& peaks,
                              float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight,
                              int32_t frames) noexcept {
  bool ended = false;
  PresetVolumePeaks p = peaks;
  for (int32_t i = 0; i < frames; i += 4) {
    const int32_t used = std::min<int32_t>(4, frames - i);
    float groupPeak = 0.0f;
    for (int32_t l = 0; l < used; ++l) {
      const float w0 = wetLeft[i + l];
      const float w1 = wetRight[i + l];
      const float d0 = dryLeft[i + l];
      const float d1 = dryRight[i + l];
      p.wetLeft = std::max(p.wetLeft, w0);
      p.wetRight = std::max(p.wetRight, w1);
      p.dryLeft = std::max(p.dryLeft, d0);
      p.dryRight = std::max(p.dryRight, d1);
      const float fw = r.fade.gain.lanes[l] * r.wet.gain.lanes[l];
      const float left = r.dry.gain.lanes[l] * d0 + fw * w0;
      const float right = r.dry.gain.lanes[l] * d1 + fw * w1;
      groupPeak = std::max(groupPeak, std::max(std::fabs(left), std::fabs(right)));
      const float outLeft = r.preset.gain.lanes[l] * left;
      const float outRight = r.preset.gain.lanes[l] * right;
      wetLeft[i + l] = outLeft;
      wetRight[i + l] = outRight;
      p.outLeft = std::max(p.outLeft, outLeft);
      p.outRight = std::max(p.outRight, outRight);
    }
    if (learner.active && learner.group(groupPeak, used)) {
      learner.active = false;
      ended = true;
    }
    if (used == 4) {
      r.preset.gain.step();
      r.wet.gain.step();
      r.dry.gain.step();
      r.fade.gain.step();
    } else {
      r.preset.gain.partialStep(used);
      r.wet.gain.partialStep(used);
      r.dry.gain.partialStep(used);
      r.fade.gain.partialStep(used);
    }
  }
  peaks = p;
  return ended;
}

}  // namespace VL::DSP
