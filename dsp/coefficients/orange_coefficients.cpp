#include "dsp/coefficients/orange_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float noteHz(float note) noexcept { return exp2Lookup(noteIndex(note)); }
float notePole(float note, float omegaScale) noexcept { return onePole(noteHz(note), omegaScale); }

// The six "Lo Cut" positions: low corner, high corner (Hz), gain.
constexpr float kLoCutLow[6] = {14.567617f, 146.83238f, 261.62558f, 554.36523f, 1046.5023f, 2093.0046f};
constexpr float kLoCutHigh[6] = {9397.2725f, 9397.2725f, 9397.2725f, 9956.0635f, 11175.304f, 12543.854f};
constexpr float kLoCutGain[6] = {1.4125376f, 1.4125376f, 1.3335215f, 1.2589254f, 1.1885022f, 0.8912509f};

}  // namespace

OrangeLoCutPoint orangeLoCutPoint(float v) noexcept {
  // The position is clamped before it is truncated.
  const float p = std::clamp(v, 0.0f, 1.0f) * 5.0f;
  const int i = int(std::min(p, 4.0f));
  const float x = p - float(i);
  return {kLoCutLow[i] + (kLoCutLow[i + 1] - kLoCutLow[i]) * x, kLoCutHigh[i] + (kLoCutHigh[i + 1] - kLoCutHigh[i]) * x,
          kLoCutGain[i] + (kLoCutGain[i + 1] - kLoCutGain[i]) * x};
}

OrangeLoCut orangeLoCut(float v, float omegaScale) noexcept {
  const OrangeLoCutPoint p = orangeLoCutPoint(v);
  return {onePole(p.lowHz, omegaScale), onePole(p.highHz, omegaScale), p.gain * 0.4216965f};
}

OrangeBass orangeBass(float v, float omegaScale) noexcept {
  OrangeBass c;
  const float a = std::max((v - 0.8f) * 5.0f, 0.0f);
  c.pole = onePole(exp2Lookup(375.0f - a * 135.0f + 1381.8816f), omegaScale);
  c.boost = exp2Lookup(v * 289.00775f + 851.1976f) * 7.0794954f - 1.0f;
  c.poly = std::min(
      1.0f, (((((v * 4352.0f - 9112.0f) * v + 6094.1f) * v - 803.5f) * v - 732.97f) * v + 349.22f) * omegaScale);
  return c;
}

float orangeGainTreblePole(float treble, float gain, float omegaScale) noexcept {
  const float b = std::max((treble - 0.8f) * 5.0f, 0.0f);
  return onePole(exp2Lookup(680.0f - (50.0f - gain * 20.0f) * b + 1381.8816f), omegaScale);
}

OrangeTreble orangeTreble(float v, float gain, float omegaScale) noexcept {
  OrangeTreble c;
  c.pole9 = orangeGainTreblePole(v, gain, omegaScale);
  c.curve = ((v * 0.41869f - 0.2245f) * v + 0.20175f) * v - 0.00135561f;
  const float k = v * 6.0f - 5.0f;
  c.poleA = std::min(1.0f, ((k > 0.0f ? k * k * 772.234f : 0.0f) + 987.766f) * omegaScale);
  const float n = k > 0.0f ? k * 70.0f + 110.0f : ((558.0f - v * 288.0f) * v - 373.0f) * v + 198.0f;
  c.poleB = notePole(n, omegaScale);
  return c;
}

OrangeGain orangeGain(float v, float treble, float omegaScale) noexcept {
  OrangeGain c;
  const float n = std::max({v * 436.36f - 309.09f, v * 2040.0f - 1886.0f, 145.5f - v * 75.447f});
  c.pole = notePole(n, omegaScale);
  const float a = exp2Lookup((v - 1.0f) * 398.63135f + 1200.0f);
  const float z = exp2Lookup(801.36865f);
  c.curve = ((a - z) / (1.0f - z) - 0.578762f) * 1.4125376f;
  c.pole9 = orangeGainTreblePole(treble, v, omegaScale);
  return c;
}

OrangePresence orangePresence(float v, float omegaScale) noexcept {
  return {v * -1500.0f / ((1.0f - v) * 1000.0f + 1500.0f), std::min(1.0f, std::max(v * 466.16376f, 1.0f) * omegaScale)};
}

OrangeBrightness orangeBrightness(bool on, float omegaScale) noexcept {
  const float bright = std::min(1.0f, exp2Lookup(1956.8816f) * omegaScale);  // note 115, 6271.9 Hz
  // Note 97: the corner the older coefficient (note 85 x 6.283 / 176400)
  // gave at an 88.2 kHz rack.
  const float older = std::min(notePole(97.0f, omegaScale), bright);
  return {on ? bright : older, older};
}

float orangeSupplyVoltage(float variac) noexcept { return std::max(5.0f, (variac - 0.5f) * 1100.0f + 550.0f); }

float orangePowerBias(float supplyVoltage, float biasScale, float powerScale) noexcept {
  return (supplyVoltage * -0.09090909f * biasScale - 62.0f) * powerScale;
}

OrangeResponse orangeResponse(float responseSemitones, const float rate, float omegaScale) noexcept {
  OrangeResponse c;
  c.supplyPole = onePole(exp2Lookup(5.0f * responseSemitones + 1066.8816f), omegaScale);
  const float s = responseSemitones + 14.5f;
  c.nodePole = rate > 0.0f ? exp2Lookup(s * 5.0f + 1381.8816f) * 6.2831855f / rate : 0.0f;
  return c;
}

OrangeSag orangeSag(float responseSemitones, float sagDb, float period) noexcept {
  const float a = responseSemitones * 4.982892f;
  return {exp2Lookup(sagDb * 9.965784f + a + 1070.4448f) * period * 1000.0f,
          exp2Lookup(a + 801.36865f) * period * -1000.0f};
}

OrangeFixedPoles orangeFixedPoles(float omegaScale) noexcept {
  OrangeFixedPoles p;
  p.envelope = notePole(-20.0f, omegaScale);
  p.e2 = onePole(1039.49f, omegaScale);
  p.s0 = notePole(0.0f, omegaScale);
  p.s1 = notePole(-50.0f, omegaScale);
  p.q0 = notePole(125.0f, omegaScale);
  p.k1 = notePole(-17.0f, omegaScale);
  p.k2 = notePole(-50.0f, omegaScale);
  p.splitter = notePole(20.0f, omegaScale);
  p.cathode = notePole(-29.0f, omegaScale);
  return p;
}

}  // namespace VL::DSP
