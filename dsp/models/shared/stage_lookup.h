#pragma once

// A model's copy of one stage table: what its kernel needs to evaluate the
// stage, copied from the table when the model is initialised. The kernels
// of the oversampled amplifiers keep four of these side by side in vector
// lanes; evaluate() is the same computation for one lane, used by the
// simpler models and as the reference the vector kernels are tested
// against.
//
// Evaluation never branches on the data and never converts a value that
// could be out of range: the position is clamped into the table before its
// integer part is taken (a NaN position clamps to the first point), and
// the fraction uses the unclamped position, so beyond either end the curve
// continues as a straight line with the end segment's slope. At the zero
// input with no feedback the output is the curve minus the table's
// operating point: 0 at rest for a searched stage.
//
// Trivially copyable; the table data it points to is owned elsewhere and
// must outlive it.

#include <cstdint>

#include "dsp/base/wave_shaping_table.h"
#include "dsp/kernels/amp_frame.h"

namespace VL::DSP::WaveShapingTables {

struct StageLookup {
  const float* table = nullptr;  // value, slope pairs
  float scale = 0.0f;            // table positions per input unit
  float fraction = 0.0f;         // zero-input fraction
  float lower = 0.0f;            // -(zero-input index)
  float upper = 0.0f;            // points - 1 - (zero-input index)
  float feedback = 0.0f;         // table positions per unit of fed-back output

  static StageLookup of(const TableBase& t) noexcept {
    StageLookup s;
    s.table = t.values();
    s.scale = t.inputGain();
    s.fraction = t.fractionOffset();
    s.lower = -float(t.indexOffset());
    s.upper = float(t.pointCount() - 1) - float(t.indexOffset());
    s.feedback = t.feedbackGain();
    return s;
  }

  // Output at position p, relative to the zero-input index (the position a
  // kernel forms from its input, the fraction and the feedback).
  float at(float p) const noexcept {
    float c = p > lower ? p : lower;
    c = c < upper ? c : upper;
    const int32_t i = int32_t(c - lower);
    return table[2 * i] + table[2 * i + 1] * (p - (float(i) + lower));
  }

  // Output for input x with the stage's feedback state s (0 where the stage
  // has no feedback path).
  float evaluate(float x, float s = 0.0f) const noexcept { return at(x * scale + fraction + feedback * s); }
};

// Puts `table` into lane `lane` of an oversampled kernel's table group.
inline void setGroupLane(amp_frame::StageTableGroup& group, int lane, const TableBase& table) noexcept {
  const StageLookup s = StageLookup::of(table);
  group.tables[lane] = s.table;
  group.scale[lane] = s.scale;
  group.fraction[lane] = s.fraction;
  group.lower[lane] = s.lower;
  group.upper[lane] = s.upper;
  group.cathode[lane] = s.feedback;
}

}  // namespace VL::DSP::WaveShapingTables
