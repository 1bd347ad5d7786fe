#include "rack/component/value_texts.h"

#include <fmt/format.h>

#include <cmath>

#include "dsp/base/exp2_table.h"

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

void percentValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:4.1f} %", n * 100.0f);
}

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
