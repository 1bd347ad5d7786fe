#include "rack/component/readout_texts.h"

#include <cmath>
#include <iterator>

#include "dsp/base/value_format.h"
#include "rack/component/value_texts.h"
#include "rack/tables/tempo_division_texts.h"

namespace VL::ORA::COMP {

namespace {

using VL::DSP::formatValueText;

std::string hz(const char* format, float pitch) { return formatValueText(format, double(pitchFrequency(pitch))); }

// Nearest integer, halves to even, NaN as 0.
int roundedInt(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::nearbyint(v);
  if (r > 2.0e9f) return 2000000000;
  if (r < -2.0e9f) return -2000000000;
  return int(r);
}

const char* const kCabinetNames[] = {
    "1x12 TWEED ALNICO", "1x12 CUSTOM",      "2x12 TWEED BLUE", "2x12 TWEED GREEN", "2x12 TWEED CERAM",
    "2x12 BRIT 60s",     "2x12 CHIEF V-30",  "2x12 CUSTOM",     "2x12 JAZZ",        "4x10 TWEED ALNICO",
    "4x12 UK 60s TALL",  "4x12 UK 60s",      "4x12 UK 80s",     "4x12 UK 70s",      "4x12 ROVO DOROR",
    "4x12 DEVAVIVAZ",    "4x12 VOROVORARO",  "1x15 BASS-VUZ",   "1x15 BASS-WR",     "4x10 BASS-VUZ",
    "4x10 BASS-WR",      "8x10 BASS-VUZ",    "8x10 BASS-WR",    "ROTATOR HORN CLS", "ROTATOR HORN OPN",
    "ROTATOR BASS CLS",  "ROTATOR BASS OPN", "D.I.-BOX",
};

}  // namespace

std::string frequencyLabel(float f) {
  if (f >= 1000.0f) return formatValueText("%4.1fk", double(f * 0.001f));
  return formatValueText("%4.0f", double(f));
}

std::string shelfLowFrequencyText(float x) { return hz("%4.0f Hz", x * 338.63153f + 1519.3156f); }
std::string shelfHighFrequencyText(float x) { return hz("%4.0f Hz", x * 338.63153f + 1658.6316f); }
std::string parametricFrequencyText(float x) { return hz("%4.0f Hz", x * 597.947f + 1459.3156f); }
std::string synthFrequencyText(float x) { return hz("%4.0f Hz", x * 390.0f + 1591.8816f); }
std::string toneEqFrequencyText(float x) { return hz("%.0f Hz", x * 350.0f + 1581.8816f); }
std::string peakFilterFrequencyText(float x) { return formatValueText("%5.0f Hz", double(x * 19930.0f + 70.0f)); }
std::string ringModPitchText(float x) {
  return formatValueText("%3.2f Hz", double(x) * 517.0180101394653 + 6.231989860534668);
}
std::string graphicMaxFrequencyText(float x) { return frequencyLabel(pitchFrequency(x * 225.0f + 1806.8816f)); }
std::string graphicMinFrequencyText(float x) { return frequencyLabel(pitchFrequency(x * 275.0f + 1481.8816f)); }
std::string gain20DbText(float x) { return formatValueText("%+5.1fdB", double(x * 40.0f - 20.0f)); }
std::string gain15DbText(float x) { return formatValueText("%+5.1fdB", double(x * 30.0f - 15.0f)); }
std::string gainRangeDbText(float x, float low, float high) {
  return formatValueText("%+5.1fdB", double(low + (high - low) * x));
}
std::string graphicRangeText(float x) { return formatValueText("%5.1fdB", double(x * 29.0f + 1.0f)); }
std::string distanceText(float x) { return formatValueText("%4.2f m", double(x * x * 5.0f)); }
std::string cabinetSizeText(float x) {
  return formatValueText("%+4.1f%%", double((pitchFrequency(x * 61.74878f + 1169.1256f) - 1.0f) * 100.0f));
}
std::string mixPercentText(float x) { return formatValueText("%3.0f%%", double(x * 100.0f)); }
std::string grainPitchText(float x) { return formatValueText("%3.0f %%", double(x * 90.0f + 10.0f)); }
std::string dryWetSplitText(float x) {
  return formatValueText("%3.0f %% / %3.0f %%", double((1.0f - x) * 100.0f), double(x * 100.0f));
}
std::string amRmText(float x) {
  return formatValueText("%3.0f %% AM / %3.0f %% RM", double((1.0f - x) * 100.0f), double(x * 100.0f));
}
std::string gateText(float x) {
  if (x <= 0.5f) return formatValueText("%3.0f", double(x * 200.0f));
  return formatValueText("G%3.0f", double((1.0f - x) * 200.0f));
}
std::string detuneCentsText(float x) {
  const int n = roundedInt((x - 0.5f) * 100.0f);
  return n != 0 ? formatValueText("%+2d ct", n) : formatValueText("%2d ct", n);
}
std::string semitoneText(float x) {
  const int n = roundedInt(x * 24.0f - 12.0f);
  return n != 0 ? formatValueText("%+2d", n) : formatValueText("%2d", n);
}
std::string transposeKeyText(float x) {
  if (x >= 0.5f) return formatValueText("+%2.0f", double((x - 0.5f) * 24.0f));
  return formatValueText("%2.0f", double(x * 120.0f - 60.0f));
}
std::string rotateText(float x) { return formatValueText("%+3.0f deg", double((x - 0.5f) * 360.0f)); }
std::string synthDelayText(float x) { return formatValueText("%4.0f ms", double(x * 1299.0f + 1.0f)); }
std::string synthRateText(float x) { return formatValueText("%5.3f s", double(x * 3.92f + 0.08f)); }
std::string synthThresholdText(float x) { return formatValueText("%6.4f", double(x * 0.01f)); }
std::string stereoTimeText(float x) { return formatValueText("%1.2f", double(1.0f - x * 0.5f)); }
std::string notchCountText(float x) {
  const float v = x * 4.0f + 1.0f;
  return formatValueText("%d", std::isfinite(v) ? int(std::trunc(std::fmax(std::fmin(v, 1e9f), -1e9f))) : 0);
}
std::string notchStepText(float x) {
  static const float kThresholds[] = {0.14285715f, 0.2857143f, 0.42857143f, 0.5714286f, 0.71428573f, 0.85714287f};
  int n = 2;
  for (float t : kThresholds)
    if (!(x < t)) ++n;
  return std::to_string(n);
}
std::string cabinetModelText(float x) {
  const int i = roundedInt(x * 27.0f);
  if (i < 0 || i >= int(std::size(kCabinetNames))) return std::string();
  return kCabinetNames[i];
}
std::string gaterRateText(float x, bool free) {
  if (free) return formatValueText("%3.0f BPM", double(x * 380.0f + 20.0f));
  return VL::ORA::syncedGateRateTexts().at(x);
}

}  // namespace VL::ORA::COMP
