#pragma once

// What the stage-table drive pedals share beside their clipper: the
// frequency of a MIDI note from the exponential table, the one-pole
// coefficient c(f) = min(cap, k x f) with the pedals' scale k = 6.283 /
// rate, the copy of a positioned stage table into a clipper, and the
// per-lane filter states their kernels use. Inline; nothing allocates.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/base/exp2_table.h"
#include "dsp/base/unit_parameter.h"
#include "dsp/kernels/pedal_clipper.h"
#include "dsp/models/shared/stage_lookup.h"

namespace VL::DSP::pedal {

// The coefficient scale of a pedal at `rate` (0 below an audio rate, so
// every coefficient is 0 rather than unstable).
inline float omegaScale(float rate) noexcept {
  if (!(rate >= 1000.0f) || !std::isfinite(rate)) return 0.0f;
  return 6.283f / rate;
}

// exp2Lookup of the note's index: the frequency of MIDI note `note`.
inline float noteHz(float note) noexcept { return exp2Lookup(1381.8816f + 5.0f * note); }

// min(cap, k x f); a NaN product gives the cap's side of 0 (0).
inline float coefficient(float hz, float k, float cap = 1.0f) noexcept {
  const float c = hz * k;
  if (!(c >= 0.0f)) return 0.0f;
  return std::min(cap, c);
}

// The stability bound of a state-variable section of damping parameter q.
inline float sectionLimit(float q) noexcept { return 0.293f * q * (q + 1.3075f) + 0.7352f; }

// Copies a positioned table into a clipper (data pointer, fraction and
// bounds) and builds its weights.
inline void attach(PedalClipper& clipper, const WaveShapingTables::TableBase& table) noexcept {
  const WaveShapingTables::StageLookup s = WaveShapingTables::StageLookup::of(table);
  clipper.table = s.table;
  clipper.fraction = s.fraction;
  clipper.lower = s.lower;
  clipper.upper = s.upper;
  clipper.buildWeights();
}

// The drive lamp: 0 unless the model runs; else clamp(level x k - 0.25,
// 0, 1). A level that is not a number reads 0.
inline float lamp(bool running, float level, float k) noexcept {
  if (!running) return 0.0f;
  const float v = level * k - 0.25f;
  if (!(v > 0.0f)) return 0.0f;
  return v < 1.0f ? v : 1.0f;
}

// One block of a mono model on a channel pair (in place allowed): `frame`
// takes the mean of the pair's two inputs and answers the sample both
// outputs carry. A missing pair or channel does nothing.
template <class Frame>
inline void runOnMean(const float* const* inputs, float* const* outputs, int32_t frames, Frame&& frame) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  for (int32_t i = 0; i < frames; ++i) {
    const float y = frame(0.5f * (inL[i] + inR[i]));
    outL[i] = y;
    outR[i] = y;
  }
}

// A setter's input by the models' one rule (clampUnit): NaN refused
// (false, `out` kept), anything else clamped to 0..1 into `out`.
inline bool knob(float value, float& out) noexcept {
  if (!clampUnit(value)) return false;
  out = value;
  return true;
}

}  // namespace VL::DSP::pedal
