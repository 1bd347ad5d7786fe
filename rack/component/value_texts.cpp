#include "rack/component/value_texts.h"

#include <fmt/format.h>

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

}  // namespace VL::ORA::COMP

namespace VL::ORA::COMP {

void oneToTwelveValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f}", n * 11.0f + 1.0f);
}

}  // namespace VL::ORA::COMP
