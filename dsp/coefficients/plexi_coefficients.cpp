#include "dsp/coefficients/plexi_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

}  // namespace

float plexiVolumeGain(float v) noexcept { return (exp2Lookup(v * 298.9735f + 901.0265f) - 0.031622775f) * 1.0326555f; }

PlexiBass plexiBass(float b, float omegaScale) noexcept {
  PlexiBass c;
  c.pole = onePole(exp2Lookup(150.0f - b * 150.0f + 1381.8816f), omegaScale);
  c.shape = (1.1957f - b * 0.3862f) * b + 0.19f;
  c.shapePole = onePole(exp2Lookup(250.0f - std::log(c.shape) * 95.54479f + 1381.8816f), omegaScale);
  return c;
}

float plexiMidWeight(float m) noexcept { return m * 0.14255f; }

float plexiBassWeight(float shape, float midWeight) noexcept { return (shape * 0.74131f - midWeight) * 0.5f; }

float plexiTrebleWeight(float t) noexcept { return 0.5f * exp2Lookup((t - 1.0f) * 330.86404f + 1161.1334f); }

float plexiBiasScale(float v) noexcept { return 2.0f - (v + v); }

float plexiSupplyVoltage(float v) noexcept { return std::max(1.0f, (v - 0.5f) * 970.0f + 485.0f); }

float plexiPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept {
  return (supplyVoltage * -0.0742f * biasScale - 14.6f) * inputScale;
}

PlexiSag plexiSag(float r, float sagDb, float period) noexcept {
  const float a = r * 4.982892f;
  PlexiSag c;
  c.load = exp2Lookup(a + 801.36865f) * -476.4f * period;
  c.charge = period * exp2Lookup(sagDb * 9.965784f + a + 901.0265f) * 1000.0f;
  return c;
}

PlexiResponsePoles plexiResponsePoles(float r, float omegaScale) noexcept {
  PlexiResponsePoles c;
  c.pole[0] = onePole(exp2Lookup(5.0f * r + 1391.8816f), omegaScale);
  c.pole[1] = onePole(exp2Lookup(5.0f * r + 1041.8816f), omegaScale);
  c.pole[2] = c.pole[3] = onePole(exp2Lookup(5.0f * r + 1101.8816f), omegaScale);
  return c;
}

PlexiFixedCoefficients plexiFixedCoefficients(float omegaScale) noexcept {
  PlexiFixedCoefficients c;
  const float coupling[4] = {-20.0f, 0.0f, 30.0f, 30.0f};
  const float plate[4] = {120.0f, 130.0f, 136.0f, 136.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.coupling[lane] = notePole(coupling[lane], omegaScale);
    c.plate[lane] = notePole(plate[lane], omegaScale);
  }
  c.cathode = notePole(-45.0f, omegaScale);
  c.feedbackHigh = notePole(-28.0f, omegaScale);
  c.feedbackBand = notePole(66.0f, omegaScale);
  c.trebleHigh = notePole(97.0f, omegaScale);
  c.volumeLow = notePole(83.0f, omegaScale);
  c.darkLow = notePole(102.0f, omegaScale);
  c.volumeHigh = notePole(0.0f, omegaScale);
  c.powerCoupling = notePole(33.0f, omegaScale);
  c.feedbackSense = onePole(kPlexiFeedbackSenseHz, omegaScale);
  return c;
}

float plexiRippleStep(bool sixtyHz, float period) noexcept { return (sixtyHz ? 120.0f : 100.0f) * period; }

float plexiSagDb(float sag) noexcept { return (sag - 0.5f) * -40.0f; }

float plexiResponseSemitones(float response) noexcept { return response * 48.0f - 24.0f; }

}  // namespace VL::DSP
