#include "platform/timing.h"

#include <ctime>
#include <xmmintrin.h>

namespace VL::GP {

namespace {

// The counter ticks in 100-nanosecond units (10 MHz), the rate the Windows
// performance counter commonly runs at and its callers were written for: the
// 32-bit tick differences of elapsedTicks then span about 214 seconds, where
// nanoseconds would wrap after about 2 seconds.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kNanosecondsPerTick = 1000000000 / kTicksPerSecond;

// x87 control word fields: exception masks (bits 0-5), precision control
// (bits 8-9), rounding control (bits 10-11).
constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
constexpr std::uint16_t kX87Precision64 = 0x0300;
constexpr std::uint16_t kX87RoundingMask = 0x0C00;

inline std::uint16_t readX87Control() {
  std::uint16_t control;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  return control;
}

inline void writeX87Control(std::uint16_t control) { __asm__ __volatile__("fldcw %0" : : "m"(control)); }

}  // namespace

std::int64_t currentTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / kNanosecondsPerTick;
}

std::int64_t counterFrequency() {
  static const std::int64_t frequency = kTicksPerSecond;
  return frequency;
}

std::int64_t PerfTimer::start() { return startTicks = currentTicks(); }

std::int64_t PerfTimer::stop() { return stopTicks = currentTicks(); }

std::int64_t PerfTimer::elapsedMilliseconds() const { return ticksToMilliseconds(startTicks, stopTicks); }

std::int32_t elapsedTicks(std::uint32_t start, std::uint32_t stop) { return static_cast<std::int32_t>(stop - start); }

std::int64_t ticksToMilliseconds(std::int64_t start, std::int64_t stop, std::int64_t frequency) {
  if (frequency <= 0) return 0;
  const std::int64_t difference = stop - start;
  // Split into whole seconds and the rest, so difference x 1000 cannot overflow.
  return difference / frequency * 1000 + difference % frequency * 1000 / frequency;
}

std::int64_t ticksToMilliseconds(std::int64_t start, std::int64_t stop) {
  return ticksToMilliseconds(start, stop, counterFrequency());
}

namespace {

class SystemTickClock final : public TickClock {
 public:
  std::int64_t now() const override { return currentTicks(); }
  std::int64_t frequency() const override { return counterFrequency(); }
};

}  // namespace

const TickClock& systemTickClock() {
  static const SystemTickClock clock;
  return clock;
}

FloatControlState currentFloatControlState() {
  FloatControlState state;
  state.mxcsr = _mm_getcsr();
  state.x87Control = readX87Control();
  return state;
}

void restoreFloatControlState(const FloatControlState& state) {
  writeX87Control(state.x87Control);
  _mm_setcsr(state.mxcsr);
}

void setProcessingFloatMode() {
  std::uint16_t control = readX87Control();
  control = static_cast<std::uint16_t>((control & ~kX87RoundingMask) | kX87ExceptionMasks | kX87Precision64);
  writeX87Control(control);
  __asm__ __volatile__("fnclex");
  _mm_setcsr(kProcessingMxcsr);
}

}  // namespace VL::GP
