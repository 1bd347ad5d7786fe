#include "host/core/host_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

using VL::AB::HostEvent;
using VL::AB::HostEventList;
using VL::AB::HostEventNode;
using VL::AB::HostEventPool;
using VL::AB::HostEventQueue;
using VL::AB::MusicalPosition;

TEST(MusicalPosition, SplitsQuarterNotesIntoBeatsAndTicks) {
  const struct {
    double value;
    int32_t beats;
    uint32_t ticks;
  } cases[] = {{0.0, 0, 0},
               {1.5, 1, 120000},
               {2.9999999999, 3, 0},  // rounds to 240000 ticks: carried
               {-0.25, -1, 180000},
               {3.0e9, 2147483647, 0}};
  for (const auto& c : cases) {
    const MusicalPosition p = MusicalPosition::fromValue(c.value);
    EXPECT_EQ(p.beats, c.beats) << c.value;
    EXPECT_EQ(p.ticks, c.ticks) << c.value;
  }
  const MusicalPosition a = MusicalPosition::fromValue(1.25), b = MusicalPosition::fromValue(1.5);
  EXPECT_TRUE(a < b);
  EXPECT_EQ(b.ticksTo(a), 60000);
  EXPECT_EQ(MusicalPosition::fromTicks(-1).beats, -1);
  EXPECT_EQ(MusicalPosition::fromTicks(-1).ticks, 239999u);
}

TEST(HostEventList, KeepsFrameOrderAndArrivalOrderForEqualFrames) {
  HostEventPool pool(16, 16);
  HostEventList list(&pool);
  const int32_t positions[] = {5, 0, 5, 3, 5, 0, 9};
  for (int i = 0; i < 7; ++i) {
    HostEvent e = HostEvent::parameter(i, 0.0f);
    ASSERT_TRUE(list.insertCopy(positions[i], e));
  }
  std::vector<int32_t> order;
  for (const HostEventNode* n = list.first(); n != nullptr; n = n->next) order.push_back(n->event.source);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 5, 3, 0, 2, 4, 6}));
  EXPECT_EQ(list.count(), 7);
  list.recycle();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(pool.freeCount(), int64_t(pool.capacity()));
}

TEST(HostEventList, NextYieldsEventsWhenTheirFrameIsReached) {
  HostEventPool pool(4, 4);
  HostEventList list(&pool);
  list.insertCopy(10, HostEvent::parameter(1, 0.5f));
  list.insertCopy(10, HostEvent::parameter(2, 0.5f));
  const HostEventNode* cursor = nullptr;
  HostEvent e;
  int32_t next = 0;
  for (int32_t frame = 0; frame < 10; ++frame) {
    EXPECT_FALSE(list.next(cursor, frame, e, next));
    EXPECT_EQ(next, 10);
  }
  ASSERT_TRUE(list.next(cursor, 10, e, next));
  EXPECT_EQ(e.source, 1);
  ASSERT_TRUE(list.next(cursor, 10, e, next));
  EXPECT_EQ(e.source, 2);
  EXPECT_FALSE(list.next(cursor, 10, e, next));
  EXPECT_EQ(next, -1);
  // Asking again past the end does not start over.
  EXPECT_FALSE(list.next(cursor, 20, e, next));
  EXPECT_EQ(next, -1);
  // An event whose frame has passed is delivered instead of blocking the rest.
  const HostEventNode* late = nullptr;
  ASSERT_TRUE(list.next(late, 15, e, next));
  EXPECT_EQ(e.source, 1);
  list.recycle();
}

TEST(HostEventPool, RealtimeTakeNeverGrowsAndCountsWhatItDrops) {
  HostEventPool pool(10, 10);
  std::vector<HostEventNode*> taken;
  for (int i = 0; i < 10; ++i) taken.push_back(pool.takeRealtime());
  for (HostEventNode* n : taken) ASSERT_NE(n, nullptr);
  EXPECT_EQ(pool.takeRealtime(), nullptr);
  EXPECT_EQ(pool.droppedCount(), 1u);
  EXPECT_EQ(pool.capacity(), 10u);
  // A thread that may allocate grows the pool by a chunk.
  HostEventNode* grown = pool.take();
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(pool.capacity(), 20u);
  taken.push_back(grown);
  for (HostEventNode* n : taken) pool.giveBack(n);
  EXPECT_EQ(pool.freeCount(), 20);
}

// Growth stops at the upper capacity, the last chunk cut to fit. Beyond it
// tryTake drops and counts, take throws, and a node given back is there to
// be taken again.
TEST(HostEventPool, GrowsNoFurtherThanItsUpperCapacity) {
  HostEventPool pool(4, 4, 10);
  std::vector<HostEventNode*> taken;
  for (int i = 0; i < 10; ++i) {
    HostEventNode* n = pool.tryTake();
    ASSERT_NE(n, nullptr) << i;
    taken.push_back(n);
  }
  EXPECT_EQ(pool.capacity(), 10u);
  EXPECT_EQ(pool.tryTake(), nullptr);
  EXPECT_EQ(pool.droppedCount(), 1u);
  EXPECT_THROW(pool.take(), std::bad_alloc);
  EXPECT_EQ(pool.capacity(), 10u);
  pool.giveBack(taken.back());
  taken.back() = pool.tryTake();
  ASSERT_NE(taken.back(), nullptr);
  EXPECT_EQ(pool.capacity(), 10u);
  for (HostEventNode* n : taken) pool.giveBack(n);
  EXPECT_EQ(pool.freeCount(), 10);
  EXPECT_EQ(pool.droppedCount(), 1u);
}

TEST(HostEventQueue, TakesPendingEventsInArrivalOrderWithScaledPositions) {
  HostEventQueue q(8, 8);
  for (int i = 0; i < 5; ++i) {
    HostEvent e = HostEvent::parameter(i, float(i));
    e.position = 3 - (i % 2);  // 3, 2, 3, 2, 3
    q.post(e);
  }
  q.list.insertCopy(4, HostEvent::midi(4, -1, HostEvent::kChannelMessage, 0x90, 60, 100));
  q.takePending(true, 2.0);
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (const HostEventNode* n = q.list.first(); n != nullptr; n = n->next)
    seen.emplace_back(n->event.position, n->event.type == HostEvent::kMidi ? -1 : n->event.source);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{4, -1}, {4, 1}, {4, 3}, {6, 0}, {6, 2}, {6, 4}};
  EXPECT_EQ(seen, expected);
  q.recycle();
}

// Four producers push 100,000 parameter changes each while a consumer
// takes the pending stack block after block: every change arrives once, and
// each producer's changes in the order it sent them.
TEST(HostEventQueue, ConcurrentProducersDeliverEveryEventExactlyOnce) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 100000;
  HostEventQueue q(1000, 1000);
  std::atomic<int> done{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&q, &done, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        q.post(HostEvent::parameter(p, float(i)));  // the value is the sequence number
      }
      done.fetch_add(1);
    });
  }
  std::vector<int32_t> last(kProducers, -1);
  std::vector<int> count(kProducers, 0);
  bool ordered = true;
  int total = 0;
  while (total < kProducers * kPerProducer) {
    const bool finished = done.load() == kProducers;
    q.takePending(false, 1.0);
    // All at frame 0: the list keeps them in arrival order.
    for (const HostEventNode* n = q.list.first(); n != nullptr; n = n->next) {
      const int p = n->event.source;
      const int32_t seq = int32_t(n->event.parameterValue());
      if (seq <= last[size_t(p)]) ordered = false;
      last[size_t(p)] = seq;
      ++count[size_t(p)];
      ++total;
    }
    q.recycle();
    if (finished && q.pending.empty() && total < kProducers * kPerProducer) break;
  }
  for (auto& t : producers) t.join();
  q.takePending(false, 1.0);
  EXPECT_TRUE(q.list.empty());
  EXPECT_TRUE(ordered);
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(count[size_t(p)], kPerProducer) << p;
  EXPECT_EQ(q.pool.droppedCount(), 0u);
  EXPECT_EQ(q.pool.freeCount(), int64_t(q.pool.capacity()));
}

// The same with a pool of bounded capacity that the producers may outrun:
// the pool never exceeds its cap, every event is either delivered once or
// counted as dropped, and each producer's delivered events keep their order.
TEST(HostEventQueue, BoundedProducersDeliverOrDropEveryEventAndNeverOutgrowTheCap) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 50000;
  constexpr size_t kCap = 256;
  HostEventQueue q(10, 10, kCap);
  std::atomic<int> done{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&q, &done, p] {
      for (int i = 0; i < kPerProducer; ++i) q.tryPost(HostEvent::parameter(p, float(i)));
      done.fetch_add(1);
    });
  }
  std::vector<int32_t> last(kProducers, -1);
  bool ordered = true;
  uint64_t total = 0;
  size_t largest = 0;
  for (;;) {
    const bool finished = done.load() == kProducers;
    q.takePending(false, 1.0);
    largest = std::max(largest, q.pool.capacity());
    for (const HostEventNode* n = q.list.first(); n != nullptr; n = n->next) {
      const int p = n->event.source;
      const int32_t seq = int32_t(n->event.parameterValue());
      if (seq <= last[size_t(p)]) ordered = false;
      last[size_t(p)] = seq;
      ++total;
    }
    q.recycle();
    if (finished && q.pending.empty()) break;
  }
  for (auto& t : producers) t.join();
  EXPECT_TRUE(ordered);
  EXPECT_LE(largest, kCap);
  EXPECT_EQ(total + q.pool.droppedCount(), uint64_t(kProducers) * kPerProducer);
  EXPECT_EQ(q.pool.freeCount(), int64_t(q.pool.capacity()));
}
