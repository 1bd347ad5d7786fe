#include "rack/component/value_texts.h"

#include <fmt/format.h>

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/sync_helper.h"
#include "dsp/base/value_format.h"
#include "rack/tables/tempo_division_texts.h"

namespace VL::ORA::COMP {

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
