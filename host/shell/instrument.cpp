#include "host/shell/instrument.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/shell/interface_base.h"

namespace VL::AB {

namespace {

std::atomic<int32_t> g_liveInstruments{0};

}  // namespace

IInstrument::IInstrument(InterfaceBase* host, int32_t parameterCount) : m_host(host), m_parameterCount(parameterCount) {
  g_liveInstruments.fetch_add(1, std::memory_order_relaxed);
}

IInstrument::~IInstrument() { g_liveInstruments.fetch_sub(1, std::memory_order_relaxed); }

int32_t IInstrument::instanceCount() { return g_liveInstruments.load(std::memory_order_relaxed); }

bool IInstrument::getInputProperties(int32_t group, ChannelInfo& info) {
  info.arrangement = (m_host != nullptr && m_host->inputs() == 1) ? 1 : 2;
  const std::string k = std::to_string(int64_t(group) + 1);
  const int32_t n = info.maxNameLength;
  if (n <= 0)
    info.name.clear();
  else if (n >= 4)
    info.name = "In " + k;
  else if (n == 3)
    info.name = "In" + k;
  else if (n == 2)
    info.name = "I" + k;
  else
    info.name = k;
  return true;
}

bool IInstrument::getOutputProperties(int32_t group, ChannelInfo& info) {
  info.arrangement = (m_host != nullptr && m_host->outputs() == 1) ? 1 : 2;
  const std::string k = std::to_string(int64_t(group) + 1);
  const int32_t n = info.maxNameLength;
  if (n <= 0)
    info.name.clear();
  else if (n >= 5)
    info.name = "Out " + k;
  else if (n == 4)
    info.name = "Out" + k;
  else if (n >= 2)
    info.name = "O" + k;
  else
    info.name = k;
  return true;
}

void IInstrument::getProgramName(int32_t program, std::string& name) {
  (void)program;
  name = "<empty>";
}

void IInstrument::getParameterName(int32_t index, std::string& name) {
  name = "Param " + std::to_string(int64_t(index) + 1);
}

void IInstrument::getParameterProperties(int32_t index, ParameterInfo& info) {
  if (info.nameLength != 0) getParameterName(index, info.name);
  info.label.clear();
  info.flags = 1;
  info.minimum = 0.0f;
  info.maximum = 1.0f;
  info.defaultValue = 0.5f;
  info.step = 0.0f;
  info.reserved = 0;
}

float IInstrument::denormalise(int32_t index, float x) {
  ParameterInfo info;
  getParameterProperties(index, info);
  return info.minimum + x * (info.maximum - info.minimum);
}

float IInstrument::normalise(int32_t index, float value) {
  ParameterInfo info;
  getParameterProperties(index, info);
  const float range = info.maximum - info.minimum;
  if (!(range != 0.0f)) return 0.0f;
  const float x = (value - info.minimum) / range;
  if (!(x > 0.0f)) return 0.0f;
  return std::min(x, 1.0f);
}

bool IInstrument::getParameterDisplay(int32_t index, float value, std::string& text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", double(denormalise(index, value)));
  text = buffer;
  return true;
}

bool IInstrument::parseParameter(int32_t index, const std::string& text, float& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) return false;
  value = normalise(index, float(v));
  return true;
}

}  // namespace VL::AB
