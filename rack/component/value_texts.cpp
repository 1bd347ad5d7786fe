#include "rack/component/value_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/sync_helper.h"
#include "dsp/base/value_format.h"
#include "rack/component/value_converter.h"
#include "rack/tables/tempo_division_texts.h"

namespace VL::ORA::COMP {

namespace {

// What a bool parameter hands its model for n (halves to even, NaN off).
bool switchIsOn(float n) { return !std::isnan(n) && roundHalfEven(n) != 0.0f; }

}  // namespace

void onOffValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = n >= 0.5f ? "on" : "off";
}

void knobValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f}", n * 10.0f);
}

void variacValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:3.0f} VAC", n * 220.0f);
}

void mainsFrequencyValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = n >= 0.5f ? "60 Hz" : "50 Hz";
}

float pitchFrequency(float p) { return VL::DSP::exp2Lookup(p); }

void percentValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%4.1f %%", double(n * 100.0f));
}

void hundredValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%3.0f", double(n * 100.0f));
}

void unitValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%1.2f", double(n));
}

void stereoWidthValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%+1.2f", double(n * 2.0f - 1.0f));
}

void quadDelayBassValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%4.0f Hz", double(pitchFrequency((1.0f - n) * 400.0f + 1581.8816f)));
}

void quadDelayTrebleValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%4.0f Hz", double(pitchFrequency(1381.8816f + 600.0f * n)));
}

void quadDelayRateValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%2.2f Hz", double(pitchFrequency(n * 400.0f + 1081.8816f)));
}

void decklaneFilterValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  if (n == 0.5f || std::isnan(n)) {
    out = "Off";
    return;
  }
  const float distance = n > 0.5f ? (n - 0.5f) * 200.0f : 100.0f - n * 200.0f;
  out = VL::DSP::formatValueText("%3.0f %%", double(distance));
}

std::string decklaneTimeText(float n, bool free, float freeSeconds) {
  if (free) return VL::DSP::formatValueText("%4.0f ms", double(freeSeconds * 1000.0f));
  return VL::ORA::syncedDelayTimeTexts().at(n);
}

std::string syncOrPeriodText(const VL::DSP::SyncHelper& helper, float n) {
  return helper.syncOrPeriodTextAt(double(n));
}

std::string noteValueText(const VL::DSP::SyncHelper& helper, float n) { return helper.noteValueTextAt(double(n)); }

void panValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  if (n == 0.5f) {
    out = "Center";
  } else if (n == 0.0f) {
    out = "Left";
  } else if (n == 1.0f) {
    out = "Right";
  } else {
    out = fmt::format("{:3.0f} {}", std::fabs(n * 200.0f - 100.0f), n >= 0.5f ? "Right" : "Left");
  }
}

float volumeTextGain(float n) {
  // 81^x = 2^(x log2 81): the table's index 1200 + 60 x 6.3398500 x.
  return (VL::DSP::exp2Lookup(1200.0f + 380.391f * n) - 1.0f) * 0.125f;
}

std::string decibelGainText(float gain, float offsetDb) {
  if (!(gain >= 1e-5f)) return "-Inf dB";
  return fmt::format("{:+5.1f}dB", 20.0f * std::log10(gain) + offsetDb);
}

void volumeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float g = volumeTextGain(n);
  if (!(g >= 1e-5f)) {
    out = "-Inf dB";
    return;
  }
  out = fmt::format("{:+5.1f}dB", std::log(g) * 8.685889f);
}

}  // namespace VL::ORA::COMP

namespace VL::ORA::COMP {

void oneToTwelveValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f}", n * 11.0f + 1.0f);
}

void oneToSixValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:4.2f}", n * 5.0f + 1.0f);
}

std::string intRangeText(float n, int lo, int hi) {
  // As LinearValueConverter<int32_t>::fromNormalized.
  const float flo = float(lo);
  const int32_t v = std::isnan(n) ? lo : std::clamp(roundToInt(flo + (float(hi) - flo) * n), int32_t(lo), int32_t(hi));
  return fmt::format("{}", v);
}

void panSwitchValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = switchIsOn(n) ? "Right" : "Left";
}

std::string gridNoteValueText(double gridHz) {
  if (!(gridHz > 0.0) || !std::isfinite(gridHz)) return std::string();
  // A period of q whole notes (two seconds each at 120 BPM) is a plain
  // note 1/v, a dotted one (1.5/v) or a triplet ((2/3)/v).
  const double q = 0.5 / gridHz;
  struct Form {
    double factor;
    const char* suffix;
  };
  for (const Form form : {Form{1.0, ""}, Form{1.5, "."}, Form{2.0 / 3.0, "T"}}) {
    const double v = form.factor / q;
    const double octave = std::log2(v);
    if (std::fabs(octave - std::round(octave)) > 1e-3) continue;
    const double whole = std::exp2(std::round(octave));
    if (whole >= 0.8) return VL::DSP::formatValueText("%.0f/%.0f", 1.0, whole) + form.suffix;
    return VL::DSP::formatValueText("%.0f/%.0f", 1.0 / whole, 1.0) + form.suffix;
  }
  return std::string();
}

}  // namespace VL::ORA::COMP
