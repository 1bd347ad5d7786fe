#pragma once

// High-resolution timing and the floating-point mode of signal processing.
//
// The counter is CLOCK_MONOTONIC in 100-nanosecond ticks, so its frequency
// is 10,000,000 ticks per second and a 32-bit tick difference (elapsedTicks)
// covers about 214 seconds.

#include <cstdint>

namespace VL::GP {

// A start and a stop reading of the high-resolution counter.
struct PerfTimer {
  std::int64_t startTicks = 0;
  std::int64_t stopTicks = 0;

  // Stores the current counter value in `startTicks` and returns it.
  std::int64_t start();
  // Stores the current counter value in `stopTicks` and returns it.
  std::int64_t stop();
  // (stopTicks - startTicks) in whole milliseconds.
  std::int64_t elapsedMilliseconds() const;
};

// The current counter value.
std::int64_t currentTicks();
// Counter ticks per second, read once per process.
std::int64_t counterFrequency();

// stop - start on the low 32 bits of both readings (modulo 2^32), so a wrap
// of the low word between the readings still gives the small difference.
std::int32_t elapsedTicks(std::uint32_t start, std::uint32_t stop);

// (stop - start) x 1000 / frequency in 64-bit integer arithmetic (truncated
// towards zero, without overflowing for any difference the counter can
// produce).
std::int64_t ticksToMilliseconds(std::int64_t start, std::int64_t stop);
std::int64_t ticksToMilliseconds(std::int64_t start, std::int64_t stop, std::int64_t frequency);

// Sets the calling thread's floating-point mode for signal processing: x87
// with every exception masked, rounding to nearest, 64-bit precision; its
// pending exception flags cleared; MXCSR = 0x9FC0 (flush-to-zero,
// denormals-are-zero, every SSE exception masked, rounding to nearest).
void setProcessingFloatMode();

// The processing value of MXCSR.
constexpr std::uint32_t kProcessingMxcsr = 0x9FC0;

// The calling thread's floating-point control state.
struct FloatControlState {
  std::uint32_t mxcsr = 0;
  std::uint16_t x87Control = 0;
};
FloatControlState currentFloatControlState();
// Restores both control registers exactly as saved (MXCSR flags included).
void restoreFloatControlState(const FloatControlState& state);

// Saves the caller's floating-point control state, sets the processing
// mode, and restores the saved state when it goes out of scope.
class ScopedProcessingFloatMode {
 public:
  ScopedProcessingFloatMode() : saved_(currentFloatControlState()) { setProcessingFloatMode(); }
  ~ScopedProcessingFloatMode() { restoreFloatControlState(saved_); }
  ScopedProcessingFloatMode(const ScopedProcessingFloatMode&) = delete;
  ScopedProcessingFloatMode& operator=(const ScopedProcessingFloatMode&) = delete;

 private:
  FloatControlState saved_;
};

// A source of counter readings for code that measures the time between
// user actions (tap tempo). systemTickClock() reads the high-resolution
// counter; tests hand such code a clock of their own. Readings and the
// frequency are what ticksToMilliseconds() takes.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual std::int64_t now() const = 0;
  virtual std::int64_t frequency() const = 0;
};
const TickClock& systemTickClock();

// Names under which other parts of the system know the same operations.
inline std::int64_t readHighResolutionCounter() { return currentTicks(); }
inline std::int32_t elapsedTicks32(std::uint32_t start, std::uint32_t stop) { return elapsedTicks(start, stop); }
inline void setRealtimeFloatingPointMode() { setProcessingFloatMode(); }

}  // namespace VL::GP
