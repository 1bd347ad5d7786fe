#include "dsp/coefficients/rectifier_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

float rectifierNotePole(float note, float omegaScale) noexcept {
  return onePole(exp2Lookup(noteIndex(note)), omegaScale);
}

RectifierGain rectifierGain(float gain) noexcept {
  const float x = 1.37f * gain;
  RectifierGain g;
  g.level = exp2Lookup(545.1284f * x + 635.93665f);
  g.drive = 5.0f * (1.0f - std::min(x, 1.0f));
  return g;
}

float rectifierMasterGain(float master) noexcept {
  return exp2Lookup(338.83667f * master + 861.1633f) - exp2Lookup(861.1633f);
}

float rectifierMidFactor(float mid) noexcept {
  const float d = mid - 1.0f;
  return (1.0f - d * d) * 0.32f;
}

RectifierTreble rectifierTreble(float treble) noexcept {
  const float x = 1.2f * treble;
  return {x * 0.53f * (x + 0.5f), 1.0f - 0.45f * x};
}

RectifierPresence rectifierPresence(float presence) noexcept {
  RectifierPresence p;
  const float q = 1.0f - presence;
  p.mix = q * 0.55f * q;
  p.norm = 1.0f / (1.0f - p.mix);
  p.high = presence * presence * presence;
  p.low = 1.0f - p.high;
  return p;
}

int32_t rectifierModeControl(int32_t control) noexcept { return std::clamp<int32_t>(control, 0, 3); }

RectifierMode rectifierMode(int32_t control, float omegaScale) noexcept {
  static constexpr int32_t kInternal[4] = {3, 1, 2, 0};
  static constexpr float kLevel[4] = {0.224f, 0.22371086f, 0.281f, 0.55595005f};
  const int32_t c = rectifierModeControl(control);
  RectifierMode m;
  m.internal = kInternal[c];
  m.cathode = m.internal == 0 ? 1.0f : onePole(exp2Lookup(1586.8815918f), omegaScale);
  m.cornerH3 = rectifierNotePole(m.internal == 3 ? 106.0f : 112.0f, omegaScale);
  m.cornerH2 = rectifierNotePole(m.internal == 3 || m.internal == 1 ? 63.0f : 119.0f, omegaScale);
  m.level = exp2Lookup(decibelIndex(m.internal == 3 || m.internal == 1 ? -9.8f : -19.8f));
  m.feedback = m.internal == 3 ? -0.00027212079f : -0.0056223301f;
  m.output = kRectifierLevelBase * kLevel[c];
  return m;
}

RectifierToneLanes rectifierToneStack(const RectifierGain& gain, float masterGain, float midFactor, float trebleFactor,
                                      const RectifierPresence& presence, const RectifierMode& mode) noexcept {
  RectifierToneLanes t;
  t.lane[0] = gain.level * mode.level;
  t.lane[1] = midFactor * trebleFactor;
  t.lane[2] = (1.0f - mode.level) * (1.0f / mode.level);
  t.lane[4] = gain.level * mode.level * gain.drive;
  t.lane[5] = trebleFactor * 1.7378f;
  if (mode.internal == 3) {
    t.lane[6] = presence.mix * masterGain * presence.norm;
    t.lane[7] = (1.0f - presence.mix) * masterGain;
  } else {
    t.lane[6] = 0.0f;
    t.lane[7] = masterGain;
  }
  return t;
}

float rectifierSupplyVolts(float variac) noexcept { return std::max((variac - 0.5f) * 808.0f + 404.0f, 20.0f); }

float rectifierPowerBias(float supplyVolts, float bias, float inputScale) noexcept {
  return (supplyVolts * -0.1089f * (2.0f - 2.0f * bias) - 9.7f) * inputScale;
}

float rectifierCharge(float sag, float period) noexcept {
  return exp2Lookup(960.82117f - (sag - 0.5f) * 398.63135f) * 1000.0f * period;
}

RectifierResponse rectifierResponse(float response, float rate, float omegaScale) noexcept {
  RectifierResponse r;
  r.load = rate > 0.0f ? exp2Lookup(239.17882f * response + 671.8134f) * -1066.4f / rate : 0.0f;
  const float y = 240.0f * response;
  r.pole[0] = onePole(exp2Lookup(y + 1256.8816f), omegaScale);
  r.pole[1] = onePole(exp2Lookup(y + 1141.8816f), omegaScale);
  r.pole[2] = onePole(exp2Lookup(y + 1026.8816f), omegaScale);
  return r;
}

RectifierFixedCoefficients rectifierFixedCoefficients(float omegaScale) noexcept {
  const auto pole = [omegaScale](float note) { return rectifierNotePole(note, omegaScale); };
  RectifierFixedCoefficients c;
  const float coupling[4] = {0.0f, 9.0f, -7.0f, 19.0f};
  const float plate[4] = {95.0f, 117.0f, 84.0f, 120.0f};
  const float low[4] = {102.0f, 30.0f, 88.0f, 106.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.coupling[lane] = pole(coupling[lane]);
    c.plate[lane] = pole(plate[lane]);
    c.toneLow[lane] = pole(low[lane]);
  }
  c.toneHigh0 = pole(9.0f);
  c.feedbackHigh = pole(24.0f);
  c.presenceLow = pole(66.0f);
  c.feedbackSense = onePole(kRectifierFeedbackSenseHz, omegaScale);
  c.inverterCoupling[0] = pole(0.0f);
  c.inverterCoupling[1] = pole(-28.0f);
  c.inverterPlate = pole(124.0f);
  c.inverterOutput = pole(16.0f);
  c.dcHigh = pole(-40.0f);
  return c;
}

}  // namespace VL::DSP
