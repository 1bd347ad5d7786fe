#include "dsp/coefficients/svt_coefficients.h"

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

// Per graphic band: centre note, largest cut or boost (dB), bandwidth at
// full cut or boost and what the middle position adds (semitones).
struct GraphicBandRow {
  float note;
  float maxDb;
  float fullBandwidth;
  float addedAtCentre;
};
constexpr GraphicBandRow kGraphicBands[kSVTGraphicBands] = {
    {28.0f, 11.3f, 28.400002f, 14.860272f},  {42.0f, 10.6f, 9.0f, 15.564555f},
    {53.0f, 10.7f, 28.0f, 40.659996f},       {63.0f, 10.7f, 17.199997f, 31.961044f},
    {71.0f, 10.6f, 19.5f, 35.197437f},       {84.0f, 10.3f, 16.100006f, 33.541016f},
    {97.0f, 10.8f, 15.399994f, 23.240505f},  {109.0f, 11.4f, 14.199997f, 18.47089f},
    {127.0f, 12.4f, 26.799995f, 14.696295f},
};

constexpr float kPi = 3.14159265f;

float noteHz(float note) noexcept { return exp2Lookup(noteIndex(note)); }

}  // namespace

SVTPeak svtPeak(float db, float bandwidthSemitones) noexcept {
  SVTPeak p;
  p.gain = exp2Lookup(9.965784f * db + 1200.0f);
  const float e = exp2Lookup(2.5f * bandwidthSemitones + 1200.0f);
  p.damping = p.gain > 0.0f && e > 0.0f ? (e - 1.0f / e) / std::sqrt(p.gain) : 0.0f;
  return p;
}

float svtBassGain(float v) noexcept { return exp2Lookup(298.9735f * v + 1050.5132f); }
float svtTrebleGain(float v) noexcept { return exp2Lookup(378.6998f * v + 1010.6501f); }

SVTMid svtMid(float v) noexcept {
  const float y = 2.0f * v - 1.0f;
  SVTMid m;
  m.db = 13.35f * y - 2.65f * y * y;
  m.bandwidth = 30.0f - (std::fabs(y) - 1.0f) * 26.26506f;
  m.peak = svtPeak(m.db, m.bandwidth);
  return m;
}

float svtMidFrequency(float v) noexcept { return exp2Lookup(240.0f * v + 1658.6316f); }

float svtBandTerm(float hz, float hostRate) noexcept {
  return hostRate > 0.0f && std::isfinite(hostRate) ? kPi / hostRate * hz : 0.0f;
}

SVTGraphicBand svtGraphicBand(int band, float v) noexcept {
  SVTGraphicBand b;
  if (band < 0 || band >= kSVTGraphicBands) return b;
  const GraphicBandRow& row = kGraphicBands[band];
  const float a1 = 1.6f * v * (2.0f * v - 1.0f);
  const float a = a1 * (2.0f * v - 1.0f) - (a1 - (1.6f * v - 0.8f)) + (0.4f * v - 0.2f);
  b.db = a * row.maxDb;
  b.bandwidth = row.fullBandwidth - (std::fabs(a) - 1.0f) * row.addedAtCentre;
  return b;
}

float svtGraphicNote(int band) noexcept {
  return band >= 0 && band < kSVTGraphicBands ? kGraphicBands[band].note : 0.0f;
}

float svtGraphicFrequency(int band) noexcept { return exp2Lookup(1381.8815918f + 5.0f * svtGraphicNote(band)); }

float svtGraphicVolume(float v) noexcept { return exp2Lookup((219.24725f - 39.863136f * v) * v + 1100.3422f); }

// The subtracted constant is the table's own value at the law's index for
// 0 (0.0396278 and 0.027070733 to seven digits), so 0 gives exactly 0.
float svtGainLinear(float v) noexcept {
  return (exp2Lookup(279.44058f * v + 920.5594f) - exp2Lookup(920.5594f)) * 0.5855022f;
}

float svtVolume(float v) noexcept {
  return (exp2Lookup(312.42734f * v + 887.5727f) - exp2Lookup(887.5727f)) * 0.3104028f;
}

SVTDrive svtDrive(float v, float omegaScale) noexcept {
  SVTDrive d;
  d.plateCorner = onePole(exp2Lookup(675.0f - 130.0f * v + 1381.8816f), omegaScale);
  d.gain = exp2Lookup(24.91446f * v + 1005.66724f);
  d.shaping = exp2Lookup(183.86873f * v + 1169.1061f);
  d.level = 0.0354813f - 0.01664073f * v * v * v;
  return d;
}

float svtOutputLevel(float volume, float driveLevel, bool aq4Mode, bool graphicOn, float graphicVolume) noexcept {
  const float m = aq4Mode ? 1.0f : exp2Lookup(1339.521f);
  return kSVTOutputTrim * volume * driveLevel * m * (graphicOn ? graphicVolume : 1.0f);
}

SVTFixedCoefficients svtFixedCoefficients(float omegaScale) noexcept {
  const auto pole = [omegaScale](float note) { return onePole(noteHz(note), omegaScale); };
  SVTFixedCoefficients c;
  c.coupling[0] = c.coupling[1] = c.coupling[2] = pole(-20.0f);
  c.coupling[3] = pole(-9.0f);
  c.voicing.outputHigh = pole(-9.0f);
  c.inputPlate = pole(123.0f);
  c.secondPlate = pole(120.0f);
  c.cathode[0] = pole(72.0f);
  c.cathode[1] = c.cathode[2] = pole(-30.0f);
  c.voicing.scoopSplit = pole(66.0f);
  c.voicing.scoopCoupling = pole(-18.0f);
  c.voicing.driveSplit = pole(60.0f);
  c.voicing.ultraLoLow = pole(58.0f);
  c.voicing.ultraLoCoupling = pole(0.0f);
  c.voicing.ultraHiSplit = pole(104.0f);
  c.voicing.brightSplit = pole(97.0f);
  return c;
}

}  // namespace VL::DSP
