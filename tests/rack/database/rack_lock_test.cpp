// The rack lock: its kinds, readers and writers, and the audio thread that
// only tries.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/thread_helpers.h"
#include "rack/component/rack_lock.h"
#include "rack/component/undo.h"
#include "rack/database/rack.h"
#include "tests/rack/database/database_test_support.h"

using namespace std::chrono_literals;
using ampora_test::RackDocumentTest;
using VL::ORA::DB::RackAccessLock;
using VL::ORA::DB::RackLock;

TEST(RackLock, KindsLockWhatTheyNameAndReleaseInOrder) {
  RackLock lock;
  VL::PM::UndoBuffer undo;
  {
    RackAccessLock record;
    VL::ORA::DB::lockIfPresent(record, &undo);
    lock.acquireShared(record);
    lock.acquireShared(record);  // the same hold twice is taken once
    EXPECT_EQ(lock.sharedCount(), 1u);
    EXPECT_TRUE(record.holdsUndoBuffer());
  }
  EXPECT_EQ(lock.sharedCount(), 0u);
  RackAccessLock none;
  EXPECT_TRUE(none.empty());
}

TEST(RackLock, AWriterWaitsForTheReadersAndExcludesOthers) {
  RackLock lock;
  std::atomic<bool> writerIn{false};
  auto reader = std::make_unique<RackAccessLock>();
  lock.acquireShared(*reader);
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
    std::this_thread::sleep_for(20ms);
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(writerIn.load()) << "the writer waits for the reader";
  reader.reset();
  writer.join();
  EXPECT_TRUE(writerIn.load());
  EXPECT_EQ(lock.exclusiveCount(), 0u);
}

TEST_F(RackDocumentTest, LockKindsTakeWhatTheirTableNamesAndReleaseTheBufferFirst) {
  struct Case {
    int32_t kind;
    bool undo;
    uint32_t shared;
    uint32_t exclusive;
  };
  const Case cases[] = {{0, false, 1, 0}, {1, true, 0, 1}, {2, false, 0, 0}, {3, true, 0, 0},  {4, false, 0, 0},
                        {5, false, 1, 0}, {6, true, 1, 0}, {7, true, 0, 1},  {8, false, 0, 0}, {-1, false, 0, 0}};
  VL::ORA::DB::RackLock& engine = rack().engineLock();
  // The buffer's observers run when its outermost lock ends: the engine
  // hold must still be held then.
  // The buffer's worker posts the event too, after its passes: none may be
  // pending, and what the observer keeps is atomic.
  undo().flushWorker();
  struct HoldAtRelease : VL::PM::UndoBufferObserver {
    VL::ORA::DB::RackLock* engine = nullptr;
    std::atomic<uint32_t> holds{0};
    std::atomic<bool> seen{false};
    void undoBufferEvent(int event, void*) override {
      if (event != VL::PM::UndoEventReleased) return;
      seen = true;
      holds = engine->sharedCount() + engine->exclusiveCount();
    }
  } observer;
  observer.engine = &engine;
  undo().addObserver(&observer);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    observer.seen = false;
    {
      RackAccessLock record;
      EXPECT_TRUE(rack().lock(record, c.kind));
      EXPECT_EQ(record.holdsUndoBuffer(), c.undo);
      EXPECT_EQ(undo().nestingCount(), c.undo ? 1 : 0);
      EXPECT_EQ(engine.sharedCount(), c.shared);
      EXPECT_EQ(engine.exclusiveCount(), c.exclusive);
      EXPECT_EQ(record.empty(), !c.undo && c.shared + c.exclusive == 0);
      // Asking again on the same record takes nothing more.
      rack().lock(record, c.kind);
      EXPECT_EQ(engine.sharedCount(), c.shared);
      EXPECT_EQ(engine.exclusiveCount(), c.exclusive);
    }
    EXPECT_EQ(engine.sharedCount() + engine.exclusiveCount(), 0u);
    EXPECT_EQ(undo().nestingCount(), 0);
    EXPECT_EQ(observer.seen.load(), c.undo);
    if (c.undo) {
      EXPECT_EQ(observer.holds.load(), c.shared + c.exclusive) << "the hold outlives the buffer lock";
    }
  }
  undo().removeObserver(&observer);

  // A record keeps two holds at most; a third is not taken.
  RackLock a, b, c;
  {
    RackAccessLock record;
    a.acquireShared(record);
    b.acquireExclusive(record);
    c.acquireShared(record);
    EXPECT_EQ(record.mode1(), 1);
    EXPECT_EQ(record.mode2(), 2);
    EXPECT_EQ(c.sharedCount(), 0u);
  }
  EXPECT_EQ(a.sharedCount() + b.exclusiveCount(), 0u);
}

TEST(RackLock, AWriterWaitsOutTheReadersThenRunsBeforeNewReaders) {
  RackLock lock;
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> guard(orderMutex);
    order.push_back(what);
  };
  std::vector<std::unique_ptr<RackAccessLock>> readers;
  for (int i = 0; i < 3; ++i) {
    readers.push_back(std::make_unique<RackAccessLock>());
    lock.acquireShared(*readers.back());
  }
  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
    note("writer");
    std::this_thread::sleep_for(20ms);
  });
  while (!lock.writerWaiting()) std::this_thread::yield();
  readers[0].reset();
  readers[1].reset();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(writerIn.load()) << "one reader is still in";
  readers[2].reset();
  // A reader arriving right after the last one left comes after the writer.
  {
    RackAccessLock late;
    lock.acquireShared(late);
    note("late reader");
  }
  writer.join();
  EXPECT_EQ(order, (std::vector<std::string>{"writer", "late reader"}));

  // A second writer of another thread waits for the first record to go.
  auto first = std::make_unique<RackAccessLock>();
  lock.acquireExclusive(*first);
  std::atomic<bool> secondIn{false};
  std::thread second([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    secondIn.store(true);
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(secondIn.load());
  first.reset();
  second.join();
  EXPECT_TRUE(secondIn.load());
}

TEST(RackLock, AWaitingWriterHoldsBackNewReaderThreadsButNotTheNestedHoldsOfAReader) {
  RackLock lock;
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> guard(orderMutex);
    order.push_back(what);
  };
  auto reader = std::make_unique<RackAccessLock>();
  lock.acquireShared(*reader);
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    note("writer");
  });
  while (!lock.writerWaiting()) std::this_thread::yield();
  std::atomic<bool> newReaderIn{false};
  std::thread newReader([&] {
    RackAccessLock record;
    lock.acquireShared(record);
    newReaderIn.store(true);
    note("new reader");
  });
  // The audio thread only tries: refused at once while the writer waits.
  auto audioTry = std::async(std::launch::async, [&] {
    VL::AB::AudioContextScope audio;
    RackAccessLock record;
    return lock.tryAcquireShared(record);
  });
  ASSERT_EQ(audioTry.wait_for(2s), std::future_status::ready) << "the audio thread waited";
  EXPECT_FALSE(audioTry.get());
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(newReaderIn.load()) << "a thread that holds nothing queues behind the waiting writer";
  // The reader's own thread nests further holds at once, waiting or trying.
  {
    RackAccessLock nested;
    lock.acquireShared(nested);
    RackAccessLock tried;
    EXPECT_TRUE(lock.tryAcquireShared(tried));
    EXPECT_EQ(lock.sharedCount(), 3u);
  }
  EXPECT_TRUE(lock.writerWaiting());
  reader.reset();
  writer.join();
  newReader.join();
  EXPECT_EQ(order, (std::vector<std::string>{"writer", "new reader"}));
  EXPECT_EQ(lock.sharedCount() + lock.exclusiveCount(), 0u);
}

TEST(RackLock, ReadersThatTakeTurnsCannotKeepAWriterOut) {
  RackLock lock;
  // A reader leaves only while another one stays inside (or after a pause
  // no reader that is let in needs), so the readers are never all out at
  // once unless new ones are held back.
  std::atomic<bool> stop{false};
  std::atomic<bool> writerIn{false};
  std::atomic<int> inside{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        RackAccessLock record;
        lock.acquireShared(record);
        inside.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + 50ms;
        for (;;) {
          int now = inside.load();
          if (now >= 2 && inside.compare_exchange_weak(now, now - 1)) break;
          if (stop.load() || std::chrono::steady_clock::now() >= until) {
            inside.fetch_sub(1);
            break;
          }
          std::this_thread::yield();
        }
      }
    });
  }
  while (inside.load() < 2) std::this_thread::yield();
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
  });
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!writerIn.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(writerIn.load()) << "the writer starved";
  stop.store(true);
  writer.join();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(lock.sharedCount() + lock.exclusiveCount(), 0u);
}

TEST_F(RackDocumentTest, TheAudioThreadOnlyTriesAndNeverTakesTheUndoBuffer) {
  // Another thread edits the rack alone.
  auto edit = std::make_unique<RackAccessLock>();
  rack().lock(*edit, 1);
  for (int32_t kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    auto answer = std::async(std::launch::async, [this, kind] {
      VL::AB::AudioContextScope audio;
      RackAccessLock record;
      const bool got = rack().lock(record, kind);
      return std::make_pair(got, record.empty());
    });
    ASSERT_EQ(answer.wait_for(2s), std::future_status::ready) << "the audio thread waited";
    const auto result = answer.get();
    const bool locksNothing = kind == 2 || kind == 4 || kind == 8;
    EXPECT_EQ(result.first, locksNothing);
    EXPECT_TRUE(result.second);
  }
  // With the rack free the audio thread gets its engine holds, never the
  // undo buffer.
  edit.reset();
  auto shared = std::async(std::launch::async, [this] {
    VL::AB::AudioContextScope audio;
    RackAccessLock record;
    const bool engine = rack().lock(record, 0);
    RackAccessLock withBuffer;
    const bool buffer = rack().lock(withBuffer, 6);
    return std::make_pair(engine, buffer);
  });
  EXPECT_EQ(shared.get(), std::make_pair(true, false));
}

TEST(RackLock, EightThreadsOfReadersAndWritersKeepTheLockConsistent) {
  RackLock lock;
  // Plain data: written only under an exclusive hold, read under a shared
  // one, so a broken lock is a data race ThreadSanitizer reports.
  int64_t total = 0;
  std::vector<int64_t> cells(64, 0);
  std::atomic<int> readersInside{0};
  std::atomic<int> writersInside{0};
  std::atomic<int> violations{0};
  constexpr int kThreads = 8;
  constexpr int kRounds = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(uint32_t(t) * 7919u + 1u);
      for (int round = 0; round < kRounds; ++round) {
        const int choice = int(random() % 10);
        RackAccessLock record;
        if (choice < 3) {
          lock.acquireExclusive(record);
          if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
          ++total;
          for (int64_t& cell : cells) ++cell;
          {
            // The writer's own thread may read inside its hold.
            RackAccessLock nested;
            lock.acquireShared(nested);
            if (cells.front() != total) ++violations;
          }
          writersInside.fetch_sub(1);
        } else {
          lock.acquireShared(record);
          readersInside.fetch_add(1);
          if (writersInside.load() != 0) ++violations;
          const int64_t seen = total;
          for (int64_t cell : cells)
            if (cell != seen) ++violations;
          if (choice == 9) {
            // A reader nests another shared hold (composite edits do).
            RackAccessLock nested;
            lock.acquireShared(nested);
          }
          readersInside.fetch_sub(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(lock.sharedCount(), 0u);
  EXPECT_EQ(lock.exclusiveCount(), 0u);
  EXPECT_FALSE(lock.writerWaiting());
  EXPECT_EQ(cells.front(), total);
}
