#include "platform/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <thread>
#include <vector>

using VL::GP::Atomic::RegularAllocator;
using VL::GP::Atomic::TaggedWord;

namespace {

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

TEST(AtomicBlockPool, LayoutFollowsElementSizeAndAlignment) {
  struct Case {
    std::size_t elementSize;
    std::int32_t flags;
    std::size_t stride;
    std::size_t header;
  };
  const Case cases[] = {
      {64, 0, 72, 8}, {64, 4, 96, 32}, {0, 0, 8, 8}, {0, 4, 32, 32}, {1, 0, 16, 8}, {33, 4, 96, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "element " << c.elementSize << " flags " << c.flags);
    RegularAllocator pool(c.elementSize, 4, 4, c.flags);
    EXPECT_EQ(pool.stride(), c.stride);
    EXPECT_EQ(pool.blockHeader(), c.header);
    EXPECT_EQ(pool.chunkHeader(), c.header);
    std::vector<void*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(pool.take());
    std::sort(taken.begin(), taken.end());
    for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_EQ(addressOf(taken[i]) - addressOf(taken[i - 1]), c.stride);
    if (c.flags & RegularAllocator::kAligned) {
      for (void* p : taken) EXPECT_EQ(addressOf(p) % 32, 0u);
    }
    for (void* p : taken) pool.giveBack(p);
  }
}

TEST(AtomicBlockPool, GrowsByGrowCountWhenEmpty) {
  RegularAllocator pool(64, 10, 10, 0);
  EXPECT_EQ(pool.capacity(), 10u);
  std::vector<void*> taken;
  for (int i = 0; i < 11; ++i) taken.push_back(pool.take());
  EXPECT_EQ(pool.capacity(), 20u);
  EXPECT_EQ(pool.chunkCount(), 2u);
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), 11u);
  for (void* p : taken) pool.giveBack(p);

  RegularAllocator byInitial(8, 3, 0, 0);  // a grow count of 0 grows by the initial count
  EXPECT_EQ(byInitial.growCount(), 3u);
}

TEST(AtomicBlockPool, StartsEmptyWhenFirstChunkFailsAndRecovers) {
  // A first chunk larger than the address space fails like a heap refusal.
  RegularAllocator pool(64, std::numeric_limits<std::size_t>::max() / 4, 5, 0);
  EXPECT_EQ(pool.capacity(), 0u);
  EXPECT_EQ(pool.chunkCount(), 0u);
  void* p = pool.take();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool.capacity(), 5u);
  std::memset(p, 0xAB, 64);
  pool.giveBack(p);
}

TEST(AtomicBlockPool, FailedGrowthRaisesBadAlloc) {
  RegularAllocator pool(64, 0, std::numeric_limits<std::size_t>::max() / 4, 0);
  EXPECT_THROW(pool.take(), std::bad_alloc);
  EXPECT_FALSE(pool.grow(0));
}

// The ABA case: a thread reads the head (A, whose link is B); meanwhile other
// threads take A and B and give A back, so the head is A again but A now
// links past B. An exchange that compared only the pointer would install B,
// which is in use. The tag makes that exchange fail.
TEST(AtomicBlockPool, TagDefeatsStaleHeadAfterPopPopPush) {
  RegularAllocator pool(16, 3, 3, 0);
  const std::uint64_t stale = pool.freeListWord();

  void* a = pool.take();
  void* b = pool.take();
  pool.giveBack(a);
  const std::uint64_t now = pool.freeListWord();
  ASSERT_EQ(TaggedWord::pointer(now), TaggedWord::pointer(stale));  // same head address
  EXPECT_NE(TaggedWord::tag(now), TaggedWord::tag(stale));

  std::uint64_t seen = stale;
  void* block = nullptr;
  EXPECT_FALSE(pool.tryPop(seen, block));  // refused, and `seen` reloaded
  EXPECT_EQ(seen, now);

  // The list is intact: A, then the third block, then growth.
  void* first = pool.take();
  void* second = pool.take();
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a);
  EXPECT_NE(second, b);
  EXPECT_EQ(pool.capacity(), 3u);
  pool.giveBack(first);
  pool.giveBack(second);
  pool.giveBack(b);
}

TEST(AtomicBlockPool, TagRisesOnEveryChangeAndWraps) {
  RegularAllocator pool(8, 2, 2, 0);
  std::uint16_t tag = TaggedWord::tag(pool.freeListWord());
  for (int i = 0; i < 70000; ++i) {  // more changes than the tag has values
    void* p = pool.take();
    EXPECT_EQ(TaggedWord::tag(pool.freeListWord()), static_cast<std::uint16_t>(tag + 1));
    pool.giveBack(p);
    tag = static_cast<std::uint16_t>(tag + 2);
    ASSERT_EQ(TaggedWord::tag(pool.freeListWord()), tag);
  }
  EXPECT_EQ(TaggedWord::make(reinterpret_cast<void*>(0x7fffabcdef10), 0xBEEF) >> 48, 0xBEEFu);
}

// Four threads take and give back 10^6 nodes in total. Every node carries the
// id of the thread holding it; a node handed out twice shows up as a changed
// id. Afterwards every block is free exactly once.
TEST(AtomicBlockPool, ConcurrentTakeAndGiveBackLosesAndDuplicatesNothing) {
  constexpr int kThreads = 4;
  constexpr int kNodesPerThread = 250000;
  constexpr int kHeld = 32;
  RegularAllocator pool(64, 64, 64, 0);

  std::atomic<int> duplicates{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      std::uint64_t held[kHeld];
      void* nodes[kHeld];
      int count = 0;
      std::uint64_t serial = 0;
      for (int i = 0; i < kNodesPerThread; ++i) {
        void* node = pool.take();
        const std::uint64_t stamp = (static_cast<std::uint64_t>(t) << 56) | ++serial;
        std::memcpy(node, &stamp, sizeof stamp);
        nodes[count] = node;
        held[count++] = stamp;
        // Give back a varying number at a time, so the list is both
        // nearly empty and long while the other threads work on it.
        if (count == kHeld || (i % 7 == 0 && count > 3)) {
          while (count > 0) {
            --count;
            std::uint64_t seen;
            std::memcpy(&seen, nodes[count], sizeof seen);
            if (seen != held[count]) duplicates.fetch_add(1);
            pool.giveBack(nodes[count]);
          }
        }
      }
      while (count > 0) {
        --count;
        pool.giveBack(nodes[count]);
      }
    });
  }
  go.store(true);
  for (auto& th : threads) th.join();
  EXPECT_EQ(duplicates.load(), 0);

  // Nothing lost: exactly `capacity` distinct blocks come out before the
  // pool has to grow.
  const std::size_t capacity = pool.capacity();
  const std::size_t chunks = pool.chunkCount();
  std::vector<void*> all;
  all.reserve(capacity);
  for (std::size_t i = 0; i < capacity; ++i) all.push_back(pool.take());
  EXPECT_EQ(pool.chunkCount(), chunks);
  EXPECT_EQ(std::set<void*>(all.begin(), all.end()).size(), capacity);
  void* extra = pool.take();
  EXPECT_EQ(pool.chunkCount(), chunks + 1);
  pool.giveBack(extra);
  for (void* p : all) pool.giveBack(p);
}

// ---------------------------------------------------------------------------
// The mutex-guarded pool.

namespace {

using Guarded = VL::GP::DA::RegularAllocator;

}  // namespace

TEST(GuardedBlockPool, ReleasingLastBlockOfLaterChunkFreesIt) {
  Guarded pool(32, 2, 4);
  void* a = pool.take();
  void* b = pool.take();
  const auto* first = Guarded::chunkOf(a);
  EXPECT_EQ(first, Guarded::chunkOf(b));
  EXPECT_EQ(pool.firstChunkWithFree(), nullptr);  // the first chunk is full

  void* c = pool.take();  // a second chunk of 4 blocks
  const auto* second = Guarded::chunkOf(c);
  ASSERT_NE(second, first);
  EXPECT_EQ(pool.lastChunk(), second);
  const std::size_t chunkBytes = pool.blockSize() * 4 + pool.chunkOverhead();
  EXPECT_EQ(pool.bytesInUse(), pool.blockSize() * 2 + pool.chunkOverhead() + chunkBytes);

  pool.release(c);  // last used block of a chunk other than the first
  EXPECT_EQ(pool.lastChunk(), first);
  EXPECT_EQ(pool.firstChunkWithFree(), nullptr);
  EXPECT_EQ(pool.bytesInUse(), pool.blockSize() * 2 + pool.chunkOverhead());
  EXPECT_EQ(pool.nextChunkCapacity(), 4u);  // capacity 4 reached the limit of 4

  // A full chunk goes to the front of the chunks with free blocks.
  pool.release(a);
  EXPECT_EQ(pool.firstChunkWithFree(), first);
  // The first chunk stays even when it is entirely free.
  pool.release(b);
  EXPECT_EQ(pool.firstChunk(), first);
  EXPECT_EQ(pool.firstChunkWithFree(), first);
  EXPECT_EQ(pool.bytesInUse(), pool.blockSize() * 2 + pool.chunkOverhead());
  pool.release(nullptr);  // harmless
  EXPECT_EQ(pool.tracker().allocations(), 2u);
  EXPECT_EQ(pool.tracker().frees(), 1u);
}

TEST(GuardedBlockPool, BlocksAreDistinctAlignedAndReused) {
  Guarded pool(48, 4, 16);
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) {
    void* p = pool.take();
    EXPECT_EQ(addressOf(p) % 16, 0u);
    std::memset(p, i, 48);
    blocks.push_back(p);
  }
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (void* p : blocks) pool.release(p);
  EXPECT_EQ(pool.firstChunk(), pool.lastChunk());  // only the first chunk remains
  void* again = pool.take();
  EXPECT_EQ(Guarded::chunkOf(again), pool.firstChunk());
  pool.release(again);
}
