#include "dsp/coefficients/eq_graphic_coefficients.h"

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float graphicLowestNote(float x) noexcept { return 20.0f + 55.0f * x; }
float graphicHighestNote(float x) noexcept { return 85.0f + 45.0f * x; }
float graphicGainRange(float x) noexcept { return 1.0f + 29.0f * x; }

GraphicBandLayout graphicBandLayout(float lowestNote, float highestNote) noexcept {
  GraphicBandLayout l;
  l.step = (highestNote - lowestNote) * 0.14285715f;
  for (int i = 0; i < 8; ++i) l.hz[i] = exp2Lookup((lowestNote + float(i) * l.step) * 5.0f + 1381.8816f);
  l.ratio = exp2Lookup(l.step * 2.5f + 1200.0f);
  return l;
}

float graphicBandGain(float value, float rangeDb) noexcept { return exp2Lookup(value * rangeDb * 9.965784f + 1200.0f); }

}  // namespace VL::DSP
