#include "platform/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace VL::GP {

namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<DebugOutputFunction>& sinkSlot() {
  static std::shared_ptr<DebugOutputFunction> slot;
  return slot;
}

void emit(const std::string& text) {
  std::shared_ptr<DebugOutputFunction> sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) {
    (*sink)(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool debugChannelEnabled(const char* channel) { return channel == nullptr || channel[0] == '\0' || channel[0] == '+'; }

void debugLog(const char* channel, std::string_view message) {
  if (!debugChannelEnabled(channel)) return;
  std::string line;
  if (channel) {
    const char* name = (channel[0] == '+' || channel[0] == '-') ? channel + 1 : channel;
    if (*name) {
      line += name;
      line += ": ";
    }
  }
  line.append(message.data(), message.size());
  line += '\n';
  emit(line);
}

void debugPrintf(const char* format, ...) {
  if (!format) return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  emit(buffer);
}

void setDebugOutputFunction(DebugOutputFunction function) {
  auto holder = function ? std::make_shared<DebugOutputFunction>(std::move(function)) : nullptr;
  std::lock_guard<std::mutex> lock(sinkMutex());
  sinkSlot() = std::move(holder);
}

}  // namespace VL::GP
