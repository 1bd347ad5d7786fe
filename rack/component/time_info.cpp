#include "rack/component/time_info.h"

namespace VL::ORA::COMP {

bool TimeInfoHub::addListener(TimeInfoListener* listener) {
  if (listener == nullptr || contains(listener)) return false;
  for (auto& slot : slots_) {
    TimeInfoListener* expected = nullptr;
    if (slot.compare_exchange_strong(expected, listener)) return true;
  }
  return false;
}

void TimeInfoHub::removeListener(TimeInfoListener* listener) {
  if (listener == nullptr) return;
  for (auto& slot : slots_) {
    TimeInfoListener* expected = listener;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

bool TimeInfoHub::contains(const TimeInfoListener* listener) const {
  for (const auto& slot : slots_)
    if (slot.load() == listener) return true;
  return false;
}

size_t TimeInfoHub::listenerCount() const {
  size_t n = 0;
  for (const auto& slot : slots_)
    if (slot.load() != nullptr) ++n;
  return n;
}

void TimeInfoHub::distributeTimeInfo(const VL::AB::TransportInfo& info) noexcept {
  for (auto& slot : slots_) {
    TimeInfoListener* listener = slot.load(std::memory_order_acquire);
    if (listener != nullptr) listener->onTimeInfo(info);
  }
}

}  // namespace VL::ORA::COMP
