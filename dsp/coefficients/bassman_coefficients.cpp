#include "dsp/coefficients/bassman_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

}  // namespace

float bassmanNormalGain(float n) noexcept {
  return (exp2Lookup(821.8982f + 378.10184f * n) - 0.012676518f) * 1.0128393f;
}

float bassmanBrightGain(float b) noexcept {
  return (exp2Lookup(855.3832f + 344.61682f * b) - 0.018663798f) * 1.0190188f;
}

float bassmanBrightBoost(float b) noexcept { return (1.0f - b) * 2.5f * b; }

float bassmanMidShape(float m) noexcept { return (2.0f - m) * m * 0.2851f; }

float bassmanTrebleFactor(float t) noexcept { return exp2Lookup(1200.0f - 19.931568f * t); }

float bassmanTrebleWeight(float t) noexcept { return exp2Lookup(1161.1334f + 330.86404f * (t - 1.0f)); }

float bassmanMidWeight(float midShape, float trebleFactor) noexcept { return trebleFactor * midShape; }

float bassmanBassWeight(float bassShape, float midShape, float trebleFactor) noexcept {
  return std::max(0.0f, 0.74131f * bassShape - trebleFactor * midShape) * trebleFactor;
}

float bassmanSupplyVoltage(float v) noexcept { return std::max(1.0f, (v - 0.5f) * 940.0f + 470.0f); }

float bassmanPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept {
  return (supplyVoltage * -0.0936f * biasScale - 9.7f) * inputScale;
}

BassmanSag bassmanSag(float r, float sagDb, float period) noexcept {
  const float a = r * 4.982892f;
  BassmanSag c;
  c.load = -316.23f * exp2Lookup(881.0949f + a) * period;
  c.charge = 1000.0f * exp2Lookup(1140.2053f + sagDb * 9.965784f + a) * period;
  return c;
}

BassmanResponsePoles bassmanResponsePoles(float r, float omegaScale) noexcept {
  BassmanResponsePoles c;
  c.pole[0] = notePole(r + 2.0f, omegaScale);
  c.pole[1] = notePole(r - 27.0f, omegaScale);
  c.pole[2] = notePole(r - 24.0f, omegaScale);
  return c;
}

BassmanFixedCoefficients bassmanFixedCoefficients(float omegaScale) noexcept {
  BassmanFixedCoefficients c;
  const float plate[4] = {136.0f, 128.0f, 136.0f, 136.0f};
  for (int lane = 0; lane < 4; ++lane) c.plate[lane] = notePole(plate[lane], omegaScale);
  c.cathode = notePole(-41.0f, omegaScale);
  c.trebleHigh = notePole(100.0f, omegaScale);
  c.brightLow = notePole(128.0f, omegaScale);
  c.driveHigh = notePole(-40.0f, omegaScale);
  c.feedbackSense = onePole(kBassmanFeedbackSenseHz, omegaScale);
  return c;
}

}  // namespace VL::DSP
