#include "dsp/coefficients/audio_input_stage_coefficients.h"

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float inputStageGain(float amp) noexcept { return exp2Lookup(398.63135f * amp + 1000.6843f); }

InputMatrix inputStageMatrix(float gain, bool linked, bool leftOn, bool rightOn) noexcept {
  InputMatrix matrix;
  if (linked || (leftOn && rightOn)) {
    matrix.m[0] = gain;
    matrix.m[3] = gain;
  } else if (leftOn) {
    matrix.m[0] = gain;
    matrix.m[1] = gain;
  } else if (rightOn) {
    matrix.m[2] = gain;
    matrix.m[3] = gain;
  }
  return matrix;
}

}  // namespace VL::DSP
