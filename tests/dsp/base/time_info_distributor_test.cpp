#include "dsp/base/time_info_distributor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "support/alloc_counter.h"

using VL::DSP::TimeInfo;
using VL::DSP::TimeInfoDistributor;
using VL::DSP::TimeInfoListener;

namespace {

// Records every call it receives.
class Listener : public TimeInfoListener {
 public:
  explicit Listener(int32_t needs) : needs_(needs) {}
  int32_t timeInfoNeeds() const override { return needs_.load(); }
  void tempoChanged(double bpm) noexcept override { tempos.push_back(bpm); }
  void positionChanged(double quarterNotes, bool isPlaying) noexcept override {
    positions.push_back(quarterNotes);
    playing.push_back(isPlaying);
  }
  void timeInfoChanged(const TimeInfo* info) noexcept override {
    records.push_back(info);
    if (info != nullptr) lastRecord = *info;
  }
  void setNeeds(int32_t needs) { needs_.store(needs); }

  std::vector<double> tempos;
  std::vector<double> positions;
  std::vector<bool> playing;
  std::vector<const TimeInfo*> records;
  TimeInfo lastRecord;

 private:
  std::atomic<int32_t> needs_;
};

TimeInfo record(float tempo, double position, bool isPlaying = false) {
  TimeInfo info;
  info.tempo = tempo;
  info.position = VL::DSP::MusicalTime::fromValue(position);
  info.position.value = position;
  info.flags = TimeInfo::kCycleValid | TimeInfo::kTimeSignatureValid | (isPlaying ? TimeInfo::kPlaying : 0);
  return info;
}

TEST(TimeInfoDistributorTest, ListenersGetWhatTheirNeedsAsk) {
  struct Case {
    int32_t needs;
    size_t tempoCalls, positionCalls, recordCalls;  // registration, then three records
  } cases[] = {
      {0, 0, 0, 0},     {1, 1 + 2, 0, 0}, {2, 0, 1 + 2, 0}, {3, 3, 3, 0},
      {4, 0, 0, 1 + 3}, {5, 3, 0, 4},     {6, 0, 3, 4},     {7, 3, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needs);
    TimeInfoDistributor distributor;
    Listener listener(c.needs);
    EXPECT_EQ(distributor.addListener(&listener), c.needs);
    // Registration gives the current values (120 BPM, position 0).
    if (c.needs & 1) {
      EXPECT_EQ(listener.tempos.front(), 120.0);
    }
    if (c.needs & 2) {
      EXPECT_EQ(listener.positions.front(), 0.0);
    }
    if (c.needs & 4) {
      EXPECT_EQ(listener.records.front(), nullptr);
    }
    // Tempo changes, then stays; the position moves twice.
    const TimeInfo a = record(100.0f, 1.0), b = record(100.0f, 2.0), e = record(90.0f, 2.0);
    distributor.distributeTimeInfo(&a);
    distributor.distributeTimeInfo(&b);
    distributor.distributeTimeInfo(&e);
    EXPECT_EQ(listener.tempos.size(), c.tempoCalls);
    EXPECT_EQ(listener.positions.size(), c.positionCalls);
    EXPECT_EQ(listener.records.size(), c.recordCalls);
    if (c.needs & 1) {
      EXPECT_EQ(listener.tempos, (std::vector<double>{120.0, 100.0, 90.0}));
    }
    if (c.needs & 2) {
      EXPECT_EQ(listener.positions, (std::vector<double>{0.0, 1.0, 2.0}));
    }
    if (c.needs & 4) {
      EXPECT_EQ(listener.records.back(), &e);
    }
  }
}

TEST(TimeInfoDistributorTest, ChangesUpToTheThresholdAreNotPassedOn) {
  // The position is a double; the tempo a float (tiny tempos show the same
  // threshold).
  struct Step {
    float tempo;
    double position;
    bool tempoSent, positionSent;
  } steps[] = {
      {1e-15f, 1e-15, true, false},    // tempo from 120; position moves by less than the threshold
      {2e-15f, 2e-15, false, true},    // the tempo moves by exactly the (float) threshold
      {3e-15f, 3e-15, true, false},    // 2e-15 beyond the last tempo passed on; 1e-15 position
      {3e-15f, 4.1e-15, false, true},  // unchanged tempo; 2.1e-15
  };
  TimeInfoDistributor distributor;
  Listener listener(3);
  distributor.addListener(&listener);
  size_t tempos = listener.tempos.size(), positions = listener.positions.size();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.position);
    const TimeInfo info = record(s.tempo, s.position);
    distributor.distributeTimeInfo(&info);
    EXPECT_EQ(listener.tempos.size(), tempos + (s.tempoSent ? 1 : 0));
    EXPECT_EQ(listener.positions.size(), positions + (s.positionSent ? 1 : 0));
    tempos = listener.tempos.size();
    positions = listener.positions.size();
  }
}

TEST(TimeInfoDistributorTest, ThePlayingBitTravelsWithTheNextPositionChange) {
  TimeInfoDistributor distributor;
  Listener listener(2);
  distributor.addListener(&listener);
  const TimeInfo stopped = record(120.0f, 4.0, false), started = record(120.0f, 4.0, true),
                 moved = record(120.0f, 4.5, true);
  distributor.distributeTimeInfo(&stopped);
  ASSERT_EQ(listener.positions.size(), 2u);
  distributor.distributeTimeInfo(&started);
  EXPECT_EQ(listener.positions.size(), 2u);
  EXPECT_TRUE(distributor.playing());
  distributor.distributeTimeInfo(&moved);
  ASSERT_EQ(listener.positions.size(), 3u);
  EXPECT_TRUE(listener.playing.back());
  EXPECT_FALSE(listener.playing[1]);
}

TEST(TimeInfoDistributorTest, BadRecordsAndTemposChangeNothing) {
  TimeInfoDistributor distributor;
  Listener listener(7);
  distributor.addListener(&listener);
  const TimeInfo first = record(100.0f, 8.0, true);
  distributor.distributeTimeInfo(&first);
  const size_t calls = listener.tempos.size() + listener.positions.size() + listener.records.size();
  distributor.distributeTimeInfo(nullptr);
  EXPECT_EQ(listener.tempos.size() + listener.positions.size() + listener.records.size(), calls);
  for (float tempo : {0.0f, -50.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    TimeInfo bad = record(tempo, std::numeric_limits<double>::quiet_NaN(), true);
    distributor.distributeTimeInfo(&bad);
  }
  EXPECT_EQ(distributor.tempo(), 100.0);
  EXPECT_EQ(distributor.position(), 8.0);
  EXPECT_EQ(listener.tempos.back(), 100.0);
  EXPECT_FALSE(distributor.setTempo(0.0));
  EXPECT_FALSE(distributor.setTempo(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(distributor.tempo(), 100.0);
}

TEST(TimeInfoDistributorTest, ABroadcastPassesAStoredTempoOn) {
  TimeInfoDistributor distributor;
  Listener listener(1);
  distributor.addListener(&listener);
  ASSERT_TRUE(distributor.setTempo(133.0));
  distributor.broadcastTempo();
  EXPECT_EQ(listener.tempos, (std::vector<double>{120.0, 133.0}));
  // Delivered once: the next block with the same tempo sends nothing.
  const TimeInfo same = record(133.0f, 0.0);
  distributor.distributeTimeInfo(&same);
  EXPECT_EQ(listener.tempos.size(), 2u);
}

TEST(TimeInfoDistributorTest, RemovalTakesAListenerOutOfEveryList) {
  TimeInfoDistributor distributor;
  Listener listener(7);
  Listener other(1);
  distributor.addListener(&listener);
  distributor.addListener(&other);
  distributor.addListener(&listener);  // registered twice
  // Its needs change while registered: it still leaves every list.
  listener.setNeeds(0);
  distributor.removeListener(&listener);
  const size_t calls = listener.tempos.size() + listener.positions.size() + listener.records.size();
  const TimeInfo info = record(77.0f, 3.0, true);
  distributor.distributeTimeInfo(&info);
  EXPECT_EQ(listener.tempos.size() + listener.positions.size() + listener.records.size(), calls);
  EXPECT_EQ(other.tempos.back(), 77.0);
  distributor.removeListener(nullptr);
  EXPECT_EQ(distributor.addListener(nullptr), 0);
}

TEST(TimeInfoDistributorTest, ANewListenerGetsACopyOfTheLastRecordNeverAStaleOne) {
  TimeInfoDistributor distributor;
  {
    TimeInfo onTheStack = record(111.0f, 16.0, true);
    onTheStack.numerator = 7;
    distributor.distributeTimeInfo(&onTheStack);
  }
  Listener late(4);
  distributor.addListener(&late);
  ASSERT_EQ(late.records.size(), 1u);
  ASSERT_NE(late.records[0], nullptr);
  EXPECT_EQ(late.lastRecord.numerator, 7);
  EXPECT_EQ(late.lastRecord.tempo, 111.0f);
}

// Blocks inside its first tempo call (made while it registers) until
// released, so the registering thread holds the tempo list's mutex.
class BlockingListener : public Listener {
 public:
  BlockingListener() : Listener(1) {}
  void tempoChanged(double bpm) noexcept override {
    Listener::tempoChanged(bpm);
    if (tempos.size() != 1) return;
    std::unique_lock<std::mutex> lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
  }
  void waitUntilEntered() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};

TEST(TimeInfoDistributorTest, ABusyTempoListReturnsAtOnceAndTheChangeArrivesLater) {
  TimeInfoDistributor distributor;
  Listener early(1);
  distributor.addListener(&early);
  BlockingListener registering;
  std::thread editor([&] { distributor.addListener(&registering); });
  registering.waitUntilEntered();

  // The tempo list is held by the registering thread: every distribution
  // returns without waiting and without passing the change on.
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 5; ++i) {
    const TimeInfo info = record(140.0f + float(i), 0.0);
    const auto start = std::chrono::steady_clock::now();
    distributor.distributeTimeInfo(&info);
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(1));
  EXPECT_EQ(early.tempos, (std::vector<double>{120.0}));
  EXPECT_EQ(distributor.tempo(), 144.0);
  {
    std::lock_guard<std::mutex> lock(registering.mutex);
    EXPECT_FALSE(registering.released);  // all of them ran while the list was held
  }
  registering.release();
  editor.join();

  // The next block, with no further change, delivers the tempo to both.
  const TimeInfo same = record(144.0f, 0.0);
  distributor.distributeTimeInfo(&same);
  EXPECT_EQ(early.tempos.back(), 144.0);
  EXPECT_EQ(registering.tempos.back(), 144.0);
}

TEST(TimeInfoDistributorTest, DistributionNeverAllocates) {
  TimeInfoDistributor distributor;
  Listener a(7), b(3), c(4);
  distributor.addListener(&a);
  distributor.addListener(&b);
  distributor.addListener(&c);
  a.tempos.reserve(64);
  a.positions.reserve(64);
  a.playing.reserve(64);
  a.records.reserve(64);
  b.tempos.reserve(64);
  b.positions.reserve(64);
  b.playing.reserve(64);
  c.records.reserve(64);
  ampora::test::ScopedAllocationCounter counter;
  for (int i = 0; i < 20; ++i) {
    const TimeInfo info = record(100.0f + float(i), double(i) * 0.25, true);
    distributor.distributeTimeInfo(&info);
  }
  distributor.setTempo(90.0);
  distributor.broadcastTempo();
  EXPECT_EQ(counter.allocations(), 0u);
}

TEST(TimeInfoDistributorTest, ListenersComeAndGoWhileTheAudioThreadDistributes) {
  TimeInfoDistributor distributor;
  std::atomic<bool> stop{false};
  std::atomic<int> badRecords{0};

  // Checks that every record it sees is whole (the producer's marks).
  class Checking : public TimeInfoListener {
   public:
    explicit Checking(std::atomic<int>& bad) : bad_(bad) {}
    int32_t timeInfoNeeds() const override { return 7; }
    void timeInfoChanged(const TimeInfo* info) noexcept override {
      if (info != nullptr && (info->numerator != 5 || info->denominator != 8)) bad_.fetch_add(1);
    }

   private:
    std::atomic<int>& bad_;
  };

  std::thread audio([&] {
    int block = 0;
    while (!stop.load()) {
      TimeInfo info = record(100.0f + float(block % 50), double(block) * 0.01, true);
      info.numerator = 5;
      info.denominator = 8;
      distributor.distributeTimeInfo(&info);
      ++block;
    }
  });
  for (int round = 0; round < 2000; ++round) {
    Checking listener(badRecords);
    distributor.addListener(&listener);
    distributor.removeListener(&listener);
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(badRecords.load(), 0);
}

}  // namespace
