#include "platform/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <xmmintrin.h>

using namespace VL::GP;

TEST(Timing, TicksToMilliseconds) {
  struct Case {
    std::int64_t start, stop, frequency, expected;
  };
  const Case cases[] = {
      {0, 25000, 10000000, 2},  // 2.5 ms truncated
      {1000, 1000, 10000000, 0},
      {25000, 0, 10000000, -2},  // truncated towards zero
      {0, 1000000000, 1000000000, 1000},
      {0, INT64_C(4611686018427387904), 1000000000, INT64_C(4611686018427)},  // no overflow of x 1000
      {0, 999999, 1000000000, 0},
      {0, 5, 0, 0},  // no frequency: no division
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " .. " << c.stop << " at " << c.frequency);
    EXPECT_EQ(ticksToMilliseconds(c.start, c.stop, c.frequency), c.expected);
  }
  EXPECT_EQ(ticksToMilliseconds(0, 3 * counterFrequency()), 3000);
}

TEST(Timing, ElapsedTicksWrapsOnLow32Bits) {
  EXPECT_EQ(elapsedTicks(0xFFFFFFF0u, 0x10u), 32);
  EXPECT_EQ(elapsedTicks(10u, 25u), 15);
  EXPECT_EQ(elapsedTicks32(25u, 10u), -15);
  const std::int64_t start = INT64_C(0x1FFFFFFF0);
  const std::int64_t stop = INT64_C(0x200000010);
  EXPECT_EQ(elapsedTicks(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop)), 32);
}

TEST(Timing, ElapsedTicksSpansMinutesOfTheRealCounter) {
  // Durations measured with the low 32 bits of the counter stay right up to
  // about 214 seconds, as on the counter the callers were written for.
  const std::int64_t now = currentTicks();
  for (const std::int64_t seconds : {1, 60, 200, 214}) {
    SCOPED_TRACE(seconds);
    const std::int64_t later = now + seconds * counterFrequency();
    const std::int32_t ticks = elapsedTicks(static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(later));
    EXPECT_EQ(ticksToMilliseconds(0, ticks), seconds * 1000);
  }
  EXPECT_GE(counterFrequency(), 1000000);  // still fine enough for block timing
}

TEST(Timing, CounterIsMonotonicAndPerfTimerMeasures) {
  const std::int64_t a = currentTicks();
  const std::int64_t b = readHighResolutionCounter();
  EXPECT_LE(a, b);
  PerfTimer timer;
  const std::int64_t started = timer.start();
  EXPECT_EQ(started, timer.startTicks);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  timer.stop();
  EXPECT_GE(timer.stopTicks - timer.startTicks, counterFrequency() / 200);
  EXPECT_GE(timer.elapsedMilliseconds(), 5);
}

namespace {

float multiply(float a, float b) {
  volatile float va = a, vb = b;
  return _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(va), _mm_set_ss(vb)));
}

std::uint16_t x87Control() {
  std::uint16_t control;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  return control;
}

void setX87Control(std::uint16_t control) { __asm__ __volatile__("fldcw %0" : : "m"(control)); }

constexpr float kDenormal = 1e-40f;

}  // namespace

TEST(ProcessingFloatMode, FlushesDenormalsAndRestoresCallerModeExactly) {
  const FloatControlState original = currentFloatControlState();

  // A caller mode unlike the processing one: SSE rounding towards zero with
  // the precision flag raised; x87 rounding down.
  const std::uint32_t callerMxcsr = 0x1F80 | 0x6000 | 0x0020;
  const std::uint16_t callerX87 = static_cast<std::uint16_t>((original.x87Control & ~0x0F00) | 0x0400);
  _mm_setcsr(callerMxcsr);
  setX87Control(callerX87);
  EXPECT_NE(multiply(kDenormal, 1.0f), 0.0f);          // denormals live in the caller's mode
  const std::uint32_t callerWithFlags = _mm_getcsr();  // the multiplication raised the denormal flag
  EXPECT_EQ(callerWithFlags & ~0x3Fu, callerMxcsr & ~0x3Fu);

  {
    ScopedProcessingFloatMode mode;
    EXPECT_EQ(_mm_getcsr() & 0xFFC0u, kProcessingMxcsr);  // status flags may be raised by now
    EXPECT_EQ(x87Control() & 0x0F3F, 0x033F);
    EXPECT_EQ(multiply(kDenormal, 1.0f), 0.0f);  // denormal input reads as zero
    EXPECT_EQ(multiply(1e-20f, 1e-20f), 0.0f);   // denormal result flushed
    EXPECT_EQ(multiply(0.5f, 0.25f), 0.125f);    // normal numbers untouched
  }
  EXPECT_EQ(_mm_getcsr(), callerWithFlags);  // exactly, sticky flags included
  EXPECT_EQ(x87Control(), callerX87);

  setRealtimeFloatingPointMode();
  EXPECT_EQ(_mm_getcsr(), kProcessingMxcsr);
  restoreFloatControlState(original);
  EXPECT_EQ(_mm_getcsr(), original.mxcsr);
  EXPECT_EQ(x87Control(), original.x87Control);
}
