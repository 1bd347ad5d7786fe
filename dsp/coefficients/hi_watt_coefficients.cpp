#include "dsp/coefficients/hi_watt_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

float gainOf(float db) noexcept { return exp2Lookup(db * 9.965784f + 1200.0f); }
float hzOf(float note) noexcept { return exp2Lookup(noteIndex(note)); }

// The presence network's feedback gain (0.14962357) over the output
// constant it is applied behind.
constexpr float kPresenceFeedback = 0.14962357f / kHiWattOutputGainB;

}  // namespace

float hiWattNormalVolume(float v) noexcept {
  return (((v * 4.3045745f - 0.5759918f) * v - 0.2484413f) * v + 0.07643401f) * v;
}

float hiWattBrilliantVolume(float v) noexcept { return (v * 3.9244814f - 1.0994062f) * v * v; }

HiWattToneStack hiWattToneStack(float g, float m, float w, float master, float Z) noexcept {
  HiWattToneStack c;
  const float X = master * 0.56234133f;
  const float A = 0.9f * m + 0.1f;
  // 1. The low path's level.
  const float r = 0.9f * g + 0.1f;
  const float t = ((((654.43f - 108.97f * r) * r - 1161.7f) * r + 779.05f) * r - 132.69f) * r - 38.367f;
  const float p7 =
      ((((((6902.2f - 1958.3f * r) * r - 9161.4f) * r + 5552.3f) * r - 1476.6f) * r + 178.29f) * r - 47.667f);
  const float f = gainOf(t + m * (p7 - t));
  // 2. The low corner; below half Bass and up to Mid 0.778513 corrected.
  float q = std::min(67.0f, std::max(60.0f, 95.0f - 70.0f * g));
  if (!(g >= 0.5f) && !(m > 0.778513f))
    q += (((166.52069f * m * A + 18.5023f * A - (429.45837f * m + 47.7176f)) * A + (410.75638f * m + 45.6396f)) * A -
          (182.3265f * m + 20.258501f) + 38.5833f) *
         std::min(23.0f, std::max(0.0f, 61.0f - 190.0f * g)) * 0.04347826f;
  c.cornerNote = q;
  const float e = hzOf(q);
  // 3. The first section's mix.
  const float F = std::min(0.8f, std::max(0.4f, g));
  const float E = (16.726f * g - 31.732f) * g + 3.4685f;
  const float d =
      gainOf(std::max(0.0f, 4.0f - 20.0f * m) * std::min(1.0f, std::max(0.0f, 4.0f - 10.0f * g)) + std::min(E, -5.0f) +
             (((85.8221f - 21.8553f * F) * F - 97.8825f) * F + 34.5698f) * (2.0f - m) * m);
  // 4, 5. The first and third sections' frequencies.
  const float H = (((38.869f - 23.601f * m) * m + 20.889f) * m - 68.323f) * m + 86.133f;
  const float cHz = hzOf(H + g * (((((100.23f * m - 247.94f) * m + 231.1f) * m - 109.31f) * m + 80.55f) - H));
  const float b = hzOf(123.5f - 27.5f * m);
  // 6, 7. The third section's mix and the first one's damping.
  const float L = (((((1.7775f * A + 4.9036f) * A - 27.579f) * A + 38.587f) * A - 23.578f) * A + 6.711f) * A + 0.52788f;
  const float M = std::min(0.335f, m / 3.0f + 0.135f) + 0.05f * (1.0f - g);
  // 8, 9. The treble path's level and the treble mix's corner.
  const float P = std::max(0.2f, g);
  const float Q = (((110.14f * P - 254.91f) * P + 122.91f) * P + 75.481f) * P - 65.672f;
  const float a = gainOf(Q + m * (((((246.79f * P - 647.11f) * P + 534.12f) * P - 111.02f) * P - 36.483f) - Q));
  const float o = hzOf(std::min(65.0f, std::max(58.0f, 86.0f - 35.0f * g)));
  // 10. The second low-pass gain and the treble high-pass level.
  const float V = ((7.3856f - 5.3957f * m) * m + 0.54609f) * m + 0.62327f;
  const float N = gainOf(-5.5f) - a / V;
  const float h = gainOf(-16.2f);
  // 11. The second section's mix.
  const float Y = 0.901376f * m + 0.0986244f;
  const float G = std::max(g, 0.262019f);
  const float Yp = ((0.29168728f * Y * m + 0.028767483f * m + 0.003147605f - (1.8099468f * m + 0.19803602f)) * Y +
                    2.668694f * m + 0.015683504f) *
                       (((16.489f - 6.1019f * g) * g - 14.748f) * g + 4.5552f) +
                   (((((359.055f - 79.4465f * G) * G - 651.312f) * G + 598.662f) * G - 286.465f) * G + 63.6587f) * G -
                   4.12977f;
  // 12. The second section's frequency, already scaled.
  const float B = (310.995f * m * A + 31.099499f * m + 3.4555f - (624.618f * m + 69.402f) + 544.24f) * Z;
  // 13. The second section's damping terms.
  const float gb = std::max(g, 0.4f);
  const float aa = std::max(0.115f, (5.85f - 7.5f * gb) * gb - 0.655f);
  const float gg = std::min(0.7f, std::max(0.5f, g));

  c.treblePath = (a / V) * w * X;
  c.lowPath = (1.0f - w) * h * X;
  c.trebleHighPath = w * N * X;
  c.differencePath = (1.0f - w) * (f - h) * X;
  c.secondLowGain = V - 1.0f;
  c.mix[0] = d;
  c.mix[1] = std::min(1.0f, Yp);
  c.mix[2] = L;
  c.pole[0] = onePole(e, Z);
  c.pole[1] = onePole(o, Z);
  c.frequency[0] = onePole(cHz, Z);
  c.frequency[1] = std::min(1.0f, B);
  c.frequency[2] = onePole(b, Z);
  c.damping[0] = 1.0f / M;
  c.damping[1] =
      1.0f / (((1.25236f - 1.12896f * m) * m + 0.876602f) * m * ((4.75f * gg - 6.65f) * gg + 2.6225f - aa) + aa);
  c.damping[2] = 1.0f / (0.45f - 0.125f * m);
  return c;
}

HiWattPresence hiWattPresence(float a, float omega) noexcept {
  HiWattPresence c;
  const float db = a < 0.3f ? a * 8.333333f + 1.0f : std::min(a * 3.75f + 2.375f, 5.0f);
  c.boost = exp2Lookup(db * 9.965784f + 1200.0f);
  const float p = std::min(std::max(140.0f - a * 40.0f, 120.0f), 128.0f);
  c.poleMid = std::min(1.0f, exp2Lookup(p * 5.0f + 1381.8816f) * omega);
  const float q = std::min(a * 53.333332f + 126.0f, 142.0f);
  c.poleHigh = std::min(1.0f, exp2Lookup(q * 5.0f + 1381.8816f) * omega);
  c.poleLow = std::min(1.0f, exp2Lookup(a * 500.0f + 1281.8816f) * omega);
  const float k = std::min(5.0f - a * 5.0f, 1.0f);
  c.blendA = (1.0f - k) * kPresenceFeedback;
  c.blendB = kPresenceFeedback * k;
  return c;
}

float hiWattMasterPresence(float presence, float master) noexcept {
  return std::max(presence * 5.0f - 4.0f, 0.2f) * 0.220472f * master;
}

float hiWattBiasScale(float bias) noexcept { return 2.0f - (bias + bias); }

float hiWattSupplyVoltage(float variac) noexcept { return std::max(5.0f, (variac - 0.5f) * 978.0f + 489.0f); }

float hiWattPowerBias(float supplyVoltage, float biasScale, float stageInputScale) noexcept {
  return (supplyVoltage * -0.08793456f * biasScale - 56.0f) * stageInputScale;
}

HiWattResponse hiWattResponse(float r, float omega) noexcept {
  HiWattResponse c;
  const float index[4] = {1521.8816f, 1231.8816f, 1071.8816f, 1141.8816f};
  for (int lane = 0; lane < 4; ++lane) c.pole[lane] = onePole(exp2Lookup(5.0f * r + index[lane]), omega);
  return c;
}

HiWattSag hiWattSag(float r, float sagDb, float period) noexcept {
  const float a = r * 4.982892f;
  HiWattSag c;
  c.load = exp2Lookup(a + 741.5739f) * period * -1000.0f * 1.566929f;
  c.charge = exp2Lookup(sagDb * 9.965784f + a + 1010.6501f) * period * 1000.0f;
  return c;
}

HiWattFixedCoefficients hiWattFixedCoefficients(float omega) noexcept {
  HiWattFixedCoefficients c;
  const auto pole = [omega](float note) { return onePole(hzOf(note), omega); };
  c.pair1[0] = c.pair1[1] = pole(-50.0f);
  const float bank1[4] = {6.0f, 58.0f, 0.0f, 20.0f};
  const float bank3[4] = {91.0f, 97.0f, 105.0f, 105.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.bank1[lane] = pole(bank1[lane]);
    c.bank3[lane] = pole(bank3[lane]);
  }
  c.bank2[0] = pole(125.0f);
  c.bank2[1] = pole(130.0f);
  c.bank2[2] = pole(118.0f);
  c.bank2[3] = 0.0f;
  c.pair2[0] = c.pair2[1] = pole(28.0f);
  const float top = onePole(hzOf(120.0f), omega);
  c.bank4[0] = 0.0f;
  c.bank4[1] = std::min(onePole(kHiWattBank4Corner, omega), top);
  c.bank4[2] = c.bank4[3] = pole(115.0f);
  c.bank5[0] = std::min(1.0f, omega * hzOf(120.0f) * 0.794328f);
  for (int lane = 0; lane < 3; ++lane) c.bank6[lane] = 1.0f;
  return c;
}

}  // namespace VL::DSP
