#include "host/core/synced_clock.h"

#include <gtest/gtest.h>

#include <vector>

using VL::AB::ClockHost;
using VL::AB::HostEvent;
using VL::AB::HostEventList;
using VL::AB::HostEventNode;
using VL::AB::HostEventPool;
using VL::AB::MusicalPosition;
using VL::AB::SyncedClock;
using VL::AB::TransportInfo;

namespace {

constexpr uint32_t kAllEvents = ClockHost::kWantsTransportEvents | ClockHost::kWantsMidiClock;

TransportInfo playingAt(int64_t ticks, float tempo = 120.0f) {
  TransportInfo info;
  info.flags = TransportInfo::kPlaying;
  info.position = MusicalPosition::fromTicks(ticks);
  info.tempo = tempo;
  return info;
}

struct Seen {
  uint32_t type;
  int32_t frame;
  uint8_t status;
  int32_t sixteenths;
};

std::vector<Seen> take(HostEventList& list) {
  std::vector<Seen> seen;
  for (const HostEventNode* n = list.first(); n != nullptr; n = n->next) {
    const HostEvent& e = n->event;
    seen.push_back({e.type, e.position, e.type == HostEvent::kMidi ? e.status() : uint8_t(0),
                    e.type == HostEvent::kMidi ? int32_t(e.data1()) | (int32_t(e.data2()) << 7) : 0});
  }
  list.recycle();
  return seen;
}

// A host interface running the instrument at the host's rate.
class FixedRateHost : public ClockHost {
 public:
  explicit FixedRateHost(uint32_t rate) : rate_(rate) {}
  uint32_t internalRate() const override { return rate_; }
  int32_t midiSourceId() const override { return -1; }
  int32_t internalFrameCount(int32_t hostFrames) const override { return hostFrames; }

 private:
  uint32_t rate_;
};

// The clock of an interface running at 48 kHz.
class SyncedClockTest : public testing::Test {
 protected:
  SyncedClockTest() : host(48000), pool(64, 64), list(&pool), clock(&host, 120.0f) {}
  FixedRateHost host;
  HostEventPool pool;
  HostEventList list;
  SyncedClock clock;
};

}  // namespace

TEST_F(SyncedClockTest, StartsAtFortyEightKilohertzWithFourFourAndTempo) {
  EXPECT_EQ(clock.tempo, 120.0f);
  EXPECT_EQ(clock.numerator, 4u);
  EXPECT_EQ(clock.denominator, 4u);
  EXPECT_FALSE(clock.running);
  EXPECT_EQ(host.internalRate(), 48000u);
}

TEST_F(SyncedClockTest, HostJitterBelowTheThresholdIsNoJump) {
  clock.update(playingAt(0), 480);
  clock.emitTransportEvents(list, 0);
  EXPECT_EQ(clock.blockEnd.totalTicks() - clock.position.totalTicks(), 4800);  // 0.02 quarter notes
  EXPECT_EQ(clock.expectedNext.totalTicks(), 4800);

  clock.update(playingAt(4800 + SyncedClock::kJumpThresholdTicks - 1), 480);
  EXPECT_EQ(clock.changeFlags & SyncedClock::kPositionJumped, 0);
  EXPECT_EQ(clock.position.totalTicks(), 4800);  // runs on from where it expected
  clock.emitTransportEvents(list, 0);

  const int64_t expected = clock.expectedNext.totalTicks();
  clock.update(playingAt(expected - SyncedClock::kJumpThresholdTicks), 480);
  EXPECT_NE(clock.changeFlags & SyncedClock::kPositionJumped, 0);
  EXPECT_EQ(clock.position.totalTicks(), expected - SyncedClock::kJumpThresholdTicks);
}

TEST_F(SyncedClockTest, StartingAtOneQuarterSendsSongPositionThenClock) {
  clock.update(playingAt(240000), 480);
  EXPECT_EQ(clock.changeFlags, SyncedClock::kStartedOrStopped | SyncedClock::kPositionJumped);
  clock.emitTransportEvents(list, kAllEvents);
  const std::vector<Seen> seen = take(list);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, 0xF2);
  EXPECT_EQ(seen[0].frame, 0);
  EXPECT_EQ(seen[0].sixteenths, 4);
  EXPECT_EQ(seen[1].status, 0xF8);
  EXPECT_EQ(seen[1].frame, 0);
  EXPECT_EQ(clock.changeFlags, 0);
}

TEST_F(SyncedClockTest, ClockMessagesFallWhereBlocksCrossTwentyFourthsOfAQuarter) {
  // 480 frames at 120 bpm and 48 kHz are 4800 ticks; clocks every 10000.
  std::vector<std::vector<Seen>> blocks;
  for (int b = 0; b < 5; ++b) {
    clock.update(playingAt(int64_t(b) * 4800), 480);
    clock.emitTransportEvents(list, ClockHost::kWantsMidiClock);
    blocks.push_back(take(list));
  }
  ASSERT_EQ(blocks[0].size(), 2u);  // song position and the clock at 0
  EXPECT_TRUE(blocks[1].empty());   // 4800 .. 9600
  ASSERT_EQ(blocks[2].size(), 1u);  // 9600 .. 14400 holds 10000
  EXPECT_EQ(blocks[2][0].status, 0xF8);
  EXPECT_EQ(blocks[2][0].frame, 40);  // 400 ticks at 24000 frames per quarter
  EXPECT_TRUE(blocks[3].empty());
  ASSERT_EQ(blocks[4].size(), 1u);  // 19200 .. 24000 holds 20000
  EXPECT_EQ(blocks[4][0].frame, 80);
}

TEST_F(SyncedClockTest, StoppingSetsTheFlagAndSendsNothing) {
  clock.update(playingAt(0), 480);
  clock.emitTransportEvents(list, kAllEvents);
  take(list);
  TransportInfo stopped;
  stopped.position = clock.position;
  clock.update(stopped, 480);
  EXPECT_FALSE(clock.running);
  EXPECT_EQ(clock.changeFlags, SyncedClock::kStartedOrStopped);
  clock.emitTransportEvents(list, kAllEvents);
  EXPECT_TRUE(take(list).empty());
}

TEST_F(SyncedClockTest, TempoAndSignatureChangesBecomeATransportEvent) {
  clock.update(playingAt(0), 480);
  clock.emitTransportEvents(list, kAllEvents);
  take(list);
  TransportInfo info = playingAt(clock.expectedNext.totalTicks(), 90.0f);
  info.flags |= TransportInfo::kTimeSignatureValid;
  info.numerator = 3;
  info.denominator = 8;
  clock.update(info, 480);
  EXPECT_EQ(clock.changeFlags, SyncedClock::kTempoChanged | SyncedClock::kSignatureChanged);
  clock.emitTransportEvents(list, ClockHost::kWantsTransportEvents);
  ASSERT_EQ(list.count(), 1);
  const HostEvent e = list.first()->event;
  EXPECT_EQ(e.type, HostEvent::kTransport);
  EXPECT_EQ(e.numerator(), 3u);
  EXPECT_EQ(e.denominator(), 8u);
  EXPECT_EQ(e.tempo(), 90.0f);
  list.recycle();
}

TEST_F(SyncedClockTest, ACycleFoldsTheExpectedPositionAndTheClockWraps) {
  TransportInfo info = playingAt(240000 - 2400);  // 0.01 quarter before the cycle's end
  info.flags |= TransportInfo::kCycleValid | TransportInfo::kCycleActive;
  info.cycleStart = MusicalPosition::fromTicks(0);
  info.cycleEnd = MusicalPosition::fromTicks(240000);
  clock.update(info, 480);  // 4800 ticks: crosses the end by 2400
  EXPECT_TRUE(clock.cycleActive);
  EXPECT_EQ(clock.expectedNext.totalTicks(), 2400);
  clock.emitTransportEvents(list, ClockHost::kWantsMidiClock);
  const std::vector<Seen> seen = take(list);
  // The sixteenth after the start lies at the cycle's end, which the
  // transport never plays: no song position. The clock goes on from the
  // cycle's start, half-way through the block.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].status, 0xF8);
  EXPECT_EQ(seen[0].sixteenths, 0);
  EXPECT_EQ(seen[0].frame, 240);

  // The host follows the cycle: no jump.
  info.position = MusicalPosition::fromTicks(2400);
  clock.update(info, 480);
  EXPECT_EQ(clock.changeFlags & SyncedClock::kPositionJumped, 0);
}

TEST(SyncedClock, FrameOfAPositionIsRoundedAndKeptInsideTheBlock) {
  EXPECT_EQ(SyncedClock::frameOf(0.5, 0.0, 1.0, 100), 50);
  EXPECT_EQ(SyncedClock::frameOf(2.0, 0.0, 1.0, 100), 99);
  EXPECT_EQ(SyncedClock::frameOf(-1.0, 0.0, 1.0, 100), 0);
  EXPECT_EQ(SyncedClock::frameOf(0.5, 1.0, 1.0, 100), 0);  // empty block
  EXPECT_EQ(SyncedClock::frameOf(0.5, 0.0, 1.0, 0), 0);
}

TEST(SyncedClock, WithoutAnInterfaceCountsAt44100AndTakesBadTempoAs120) {
  SyncedClock clock(nullptr, 120.0f);
  TransportInfo info = playingAt(0, -5.0f);
  clock.update(info, 441);
  EXPECT_EQ(clock.tempo, 120.0f);
  EXPECT_EQ(clock.blockEnd.totalTicks(), 4800);  // 0.01 s at 2 quarters per second
}
