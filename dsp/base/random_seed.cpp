#include "dsp/base/random_seed.h"

#include <atomic>
#include <chrono>
#include <random>

namespace VL::DSP {

namespace {

// One value of the system's random device; the clock when the device cannot
// be opened, so that loading the module never fails for it.
uint32_t drawStartValue() {
  try {
    std::random_device device;
    return device();
  } catch (...) {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

// Unsigned, so that the increment wraps without overflow; the value is read
// as a signed 32-bit number.
std::atomic<uint32_t> g_counter{drawStartValue()};

}  // namespace

uint32_t takeRandomSeed() noexcept {
  const uint32_t before = g_counter.fetch_add(1, std::memory_order_relaxed);
  return seedForCounterValue(static_cast<int32_t>(before));
}

int32_t randomSeedCounter() noexcept { return static_cast<int32_t>(g_counter.load(std::memory_order_relaxed)); }

}  // namespace VL::DSP
