#include "dsp/coefficients/fender_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float noteHz(float note) noexcept { return exp2Lookup(noteIndex(note)); }

}  // namespace

FenderVolume fenderVolume(float v, float omegaScale) noexcept {
  FenderVolume c;
  c.gain = (exp2Lookup(v * 199.31567f + 1000.6843f) - 0.1f) * 1.1111112f;
  c.pole = onePole(exp2Lookup((((v * 2489.5f - 4734.5f) * v + 3372.5f) * v - 1302.7001f) * v + 2220.3816f), omegaScale);
  c.shape = (((v * 106.84f - 280.18f) * v + 248.81f) * v - 93.14f) * v + 17.67f;
  return c;
}

float fenderBrightGain(float shape, bool bright) noexcept { return shape * (bright ? 0.5f : 0.0f); }

float fenderTrebleGain(float t) noexcept { return (exp2Lookup(t * 119.58941f + 1080.4106f) - 0.233f) * 0.7009f; }

float fenderMidGain(float m) noexcept {
  return (exp2Lookup(m * 348.80243f + 851.1976f) - exp2Lookup(851.1976f)) * 0.0989f;
}

FenderBass fenderBass(float b, float omegaScale) noexcept {
  const float c = (exp2Lookup(b * 219.24725f + 980.75275f) - 0.0794f) * 1.0863f;
  FenderBass r;
  r.gain = c * 0.5623f;
  r.pole = std::min(1.0f, exp2Lookup(1571.8816f) / (c + 0.0001f) * omegaScale);
  return r;
}

float fenderBiasScale(float bias) noexcept { return 1.5f - bias; }

float fenderPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept {
  return (supplyVoltage * -0.099f * biasScale - 9.7f) * inputScale;
}

FenderSag fenderSag(float r, float sagDb, float period) noexcept {
  const float a = r * 4.982892f;
  FenderSag s;
  s.load = exp2Lookup(a + 791.40283f) * -476.4f * period;
  s.charge = period * exp2Lookup(sagDb * 9.965784f + a + 940.8896f) * 1000.0f;
  return s;
}

FenderResponsePoles fenderResponsePoles(float r, float omegaScale) noexcept {
  FenderResponsePoles p;
  p.pole[0] = onePole(exp2Lookup(5.0f * r + 1376.8816f), omegaScale);
  p.pole[1] = onePole(exp2Lookup(5.0f * r + 1371.8816f), omegaScale);
  p.pole[2] = onePole(exp2Lookup(5.0f * r + 1236.8816f), omegaScale);
  return p;
}

float fenderVibratoHz(float speed) noexcept { return noteHz(20.0f * speed - 13.0f); }

float fenderVibratoPole(bool on, float omegaScale) noexcept {
  return onePole(exp2Lookup(on ? 1656.8816f : 1281.8816f), omegaScale);
}

float fenderReverbSeconds(float time) noexcept { return exp2Lookup(1000.6843f + 597.947f * time); }

FenderFixedCoefficients fenderFixedCoefficients(float w) noexcept {
  FenderFixedCoefficients c;
  const float coupling[4] = {-20.0f, 14.0f, 35.0f, 37.0f};
  const float plate[4] = {133.0f, 136.0f, 126.0f, 128.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.coupling[lane] = onePole(noteHz(coupling[lane]), w);
    c.plate[lane] = onePole(noteHz(plate[lane]), w);
  }
  c.cathode[0] = c.cathode[1] = onePole(noteHz(-9.0f), w);
  c.cathode[2] = c.cathode[3] = 1.0f;
  c.powerCoupling = onePole(noteHz(14.0f), w);
  c.midSplit = onePole(noteHz(37.0f), w);
  c.feedbackHigh = onePole(noteHz(14.0f), w);
  c.feedbackBand = onePole(noteHz(117.0f), w);
  c.trebleSplit = onePole(noteHz(91.0f), w);
  c.volumeLow = onePole(noteHz(124.0f), w);
  c.cellOff = onePole(noteHz(4.0f), w);
  c.cellOn = onePole(noteHz(22.0f), w);
  c.feedbackSense = onePole(kFenderFeedbackSenseHz, w);
  return c;
}

}  // namespace VL::DSP
