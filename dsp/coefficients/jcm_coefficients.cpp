#include "dsp/coefficients/jcm_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

}  // namespace

float jcmMidShape(float mid) noexcept { return (0.7576169f - mid * 0.32110104f) * mid; }

float jcmMasterGain(float master) noexcept {
  return (exp2Lookup(master * 434.50818f + 765.4918f) - 0.0066069346f) * 1.0066509f * 2.0f;
}

JCMBass jcmBass(float bass, float omegaScale) noexcept {
  JCMBass c;
  c.pole = onePole(exp2Lookup(190.0f - bass * 100.0f + 1381.8816f), omegaScale);
  const float x = bass - 1.0f;
  c.bandPole = onePole(exp2Lookup(x * 105.0f * x + 1696.8816f), omegaScale);
  c.gain = exp2Lookup(1200.0f - (x * 104.64073f * x + 34.880245f));
  return c;
}

JCMPreVolume jcmPreVolume(float v, float omegaScale) noexcept {
  JCMPreVolume c;
  c.pole = onePole(exp2Lookup(620.0f - v * 170.0f + 1381.8816f), omegaScale);
  const float g = exp2Lookup(v * 346.80927f + 853.19073f);
  c.gain = (g - 0.018197f) * 0.6652359f;
  const float k = exp2Lookup(323.88797f - v * 302.95984f + 1200.0f);
  c.boost = c.gain * k - c.gain;
  return c;
}

JCMToneStack jcmToneStack(float masterGain, float midShape, float bassGain, float treble) noexcept {
  JCMToneStack c;
  c.mid = masterGain * midShape;
  c.bass = (bassGain - midShape) * masterGain;
  c.treble = treble * masterGain * (0.89125f - midShape);
  return c;
}

float jcmHiGainFactor(bool on) noexcept { return on ? 10.0f : 1.0f; }

float jcmHiGainPole(bool on, float omegaScale) noexcept { return onePole(on ? 117.0f : 4.86f, omegaScale); }

float jcmBiasScale(float bias) noexcept { return 2.0f - (bias * 1.16f + bias * 1.16f); }

float jcmSupplyVoltage(float variac) noexcept { return std::max(5.0f, (variac - 0.5f) * 790.0f + 395.0f); }

float jcmPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept {
  return (supplyVoltage * -0.07848f * biasScale - 14.6f) * inputScale;
}

float jcmRippleStep(bool sixtyHz, float period) noexcept { return (sixtyHz ? 120.0f : 100.0f) * period; }

float jcmSagDb(float sag) noexcept { return (sag - 0.5f) * -40.0f; }

float jcmResponseSemitones(float response) noexcept { return response * 48.0f - 24.0f; }

JCMSag jcmSag(float responseSemitones, float sagDb, float period) noexcept {
  const float a = responseSemitones * 4.982892f;
  JCMSag c;
  c.load = period * exp2Lookup(a + 801.36865f) * -476.4f;
  c.charge = period * exp2Lookup(sagDb * 9.965784f + a + 1070.4448f) * 1000.0f;
  return c;
}

JCMResponsePoles jcmResponsePoles(float responseSemitones, float omegaScale) noexcept {
  JCMResponsePoles c;
  c.pole[0] = onePole(exp2Lookup(5.0f * responseSemitones + 1356.8816f), omegaScale);
  const float ladder = onePole(exp2Lookup(5.0f * responseSemitones + 1101.8816f), omegaScale);
  c.pole[1] = c.pole[2] = c.pole[3] = ladder;
  return c;
}

JCMFixedCoefficients jcmFixedCoefficients(float omegaScale) noexcept {
  JCMFixedCoefficients c;
  c.inputHigh = notePole(-20.0f, omegaScale);
  c.inputCathode = notePole(41.0f, omegaScale);
  c.inputPlate = notePole(117.0f, omegaScale);
  c.feedbackHigh = notePole(-28.0f, omegaScale);
  c.feedbackBand = notePole(68.0f, omegaScale);
  c.trebleLow = notePole(101.0f, omegaScale);
  c.stageBLow = notePole(78.0f, omegaScale);
  c.volumeHigh = notePole(0.0f, omegaScale);
  c.coupling[1] = notePole(0.0f, omegaScale);
  c.coupling[2] = notePole(30.0f, omegaScale);
  c.coupling[3] = notePole(30.0f, omegaScale);
  const float plate[4] = {129.0f, 136.0f, 136.0f, 136.0f};
  for (int lane = 0; lane < 4; ++lane) c.plate[lane] = notePole(plate[lane], omegaScale);
  c.powerCoupling = notePole(43.0f, omegaScale);
  c.feedbackSense = onePole(kJCMFeedbackSenseHz, omegaScale);
  return c;
}

}  // namespace VL::DSP
