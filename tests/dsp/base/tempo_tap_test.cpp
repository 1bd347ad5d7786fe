#include "dsp/base/tempo_tap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using VL::DSP::TempoTap;

namespace {

// A counter at 1 GHz (like the system's) whose time the test sets.
class FakeClock : public VL::GP::TickClock {
 public:
  std::int64_t now() const override { return ticks; }
  std::int64_t frequency() const override { return 1000000000; }
  void setMs(double ms) { ticks = std::int64_t(std::llround(ms * 1e6)) + kStart; }

  // Any start, so that only differences count.
  static constexpr std::int64_t kStart = 987654321012345;
  std::int64_t ticks = kStart;
};

struct TapCase {
  const char* name;
  int32_t minTempo;
  std::vector<double> tapsMs;
  uint32_t count;     // taps in the sequence afterwards
  uint32_t interval;  // intervalMs (0 without a tempo)
  double bpm;
  double timeout;
};

const TapCase kCases[] = {
    {"three even taps", 20, {0, 500, 1000}, 3, 500, 120.0, 525.0},
    {"a late tap within the tolerance continues", 20, {0, 500, 1030}, 3, 515, 60000.0 / 515.0, 540.75},
    {"an average of 1.05 times the interval restarts", 20, {0, 500, 1050}, 1, 0, 0.0, 0.0},
    {"a tap beyond the tolerance restarts", 20, {0, 500, 1060}, 1, 0, 0.0, 0.0},
    {"after a restart the late tap counts as the first", 20, {0, 500, 1060, 1560}, 2, 500, 120.0, 525.0},
    {"second tap at the slowest tempo", 20, {0, 3000}, 2, 3000, 20.0, 3150.0},
    {"second tap slower than the slowest tempo", 20, {0, 3001}, 1, 0, 0.0, 0.0},
    {"minimum tempo 1", 1, {0, 60000}, 2, 60000, 1.0, 63000.0},
    {"minimum tempo 1, too slow", 1, {0, 60001}, 1, 0, 0.0, 0.0},
    {"an early tap is accepted", 20, {0, 500, 700}, 3, 350, 60000.0 / 350.0, 367.5},
    {"a tap lengthening the average restarts", 20, {0, 200, 700}, 1, 0, 0.0, 0.0},
    // Accepted, but the tempo stays within the minimum tempo and 400 BPM.
    {"the minimum tempo is checked only on the second tap", 20, {0, 2990, 6100}, 3, 3050, 20.0, 3202.5},
    {"taps 1 ms apart give the fastest tempo", 20, {0, 1, 2}, 3, 1, 400.0, 1.05},
    {"taps 150 ms apart give 400 BPM", 20, {0, 150, 300}, 3, 150, 400.0, 157.5},
    {"taps 160 ms apart are within the range", 20, {0, 160, 320}, 3, 160, 375.0, 168.0},
    {"one tap has no tempo", 20, {0}, 1, 0, 0.0, 0.0},
    // Bounces: a tap in the same millisecond as the latest one is ignored.
    {"two taps in one millisecond", 20, {0, 0.4}, 1, 0, 0.0, 0.0},
    {"a bounce then a tap", 20, {0, 0, 500}, 2, 500, 120.0, 525.0},
    {"a bounce after a tap", 20, {0, 500, 500.9, 1000}, 3, 500, 120.0, 525.0},
};

TEST(TempoTapTest, TapSequencesGiveTheAverageTempo) {
  for (const TapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    TempoTap tap(c.minTempo, clock);
    for (double ms : c.tapsMs) {
      clock.setMs(ms);
      tap.tap();
    }
    EXPECT_EQ(tap.tapCount(), c.count);
    EXPECT_EQ(tap.hasTempo(), c.count >= 2);
    EXPECT_EQ(tap.intervalMs(), c.interval);
    EXPECT_DOUBLE_EQ(tap.tempoBpm(), c.bpm);
    EXPECT_NEAR(tap.timeoutMs(), c.timeout, 1e-9);
    EXPECT_TRUE(std::isfinite(tap.tempoBpm()));
    EXPECT_TRUE(std::isfinite(tap.timeoutMs()));
  }
}

TEST(TempoTapTest, ARejectedTapStartsTheNextSequenceAtItsOwnTime) {
  FakeClock clock;
  TempoTap tap(20, clock);
  for (double ms : {0.0, 500.0, 1000.0}) {
    clock.setMs(ms);
    tap.tap();
  }
  EXPECT_DOUBLE_EQ(tap.timeoutMs(), 525.0);
  // 4 s later: a new sequence starting at this tap.
  clock.setMs(5000);
  tap.tap();
  EXPECT_EQ(tap.tapCount(), 1u);
  clock.setMs(5400);
  tap.tap();
  EXPECT_EQ(tap.intervalMs(), 400u);
  EXPECT_DOUBLE_EQ(tap.tempoBpm(), 150.0);
  EXPECT_EQ(TempoTap::tolerance(), 1.05);
}

TEST(TempoTapTest, RapidTapsNeverGiveAnInfiniteTempo) {
  FakeClock clock;
  TempoTap tap(20, clock);
  // Taps 0.3 ms apart: within one millisecond they count once; across a
  // millisecond boundary they form sequences of at least 1 ms per interval.
  for (int i = 0; i < 200; ++i) {
    clock.setMs(i * 0.3);
    tap.tap();
    if (tap.hasTempo()) {
      ASSERT_GE(tap.intervalMs(), 1u);
      ASSERT_TRUE(std::isfinite(tap.tempoBpm()));
      ASSERT_LE(tap.tempoBpm(), TempoTap::kMaxTempoBpm);
    }
  }
}

TEST(TempoTapTest, TheSystemClockIsTheDefault) {
  TempoTap tap;
  EXPECT_EQ(tap.minTempo(), 20);
  tap.tap();
  EXPECT_EQ(tap.tapCount(), 1u);
  EXPECT_FALSE(tap.hasTempo());
}

}  // namespace
