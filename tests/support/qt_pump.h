#pragma once

// Drives the UI layer's Qt runtime from a test, as a plug-in host's idle
// calls do: QtRuntime::pump about every millisecond until a condition holds
// or the time is up.

#include <chrono>
#include <thread>

#include "app/qt_runtime.h"

namespace ampora_test {

// Pumps until `condition` holds or `maxMs` milliseconds have passed; returns
// the condition's last answer.
template <typename Condition>
bool pumpQtRuntimeUntil(Condition condition, int maxMs = 2000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!condition() && std::chrono::steady_clock::now() < end) {
    VL::UIA::QtRuntime::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// Pumps for `ms` milliseconds.
inline void pumpQtRuntimeFor(int ms) {
  pumpQtRuntimeUntil([] { return false; }, ms);
}

}  // namespace ampora_test
