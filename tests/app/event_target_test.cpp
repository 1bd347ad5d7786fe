#include "app/event_target.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "app/qt_runtime.h"
#include "support/qt_pump.h"

namespace {

using namespace VL::UIA;
using ampora_test::pumpQtRuntimeFor;
using ampora_test::pumpQtRuntimeUntil;

// Counts the starts and stops of the operating-system timer.
class FakeBridge : public AbstractEventTimerManagerOsBridge {
 public:
  struct Counters {
    int starts = 0;
    int stops = 0;
    int lastInterval = 0;
    bool running = false;
  };
  explicit FakeBridge(Counters& c) : counters_(c) {}
  void startOsTimer(int intervalMs) override {
    if (counters_.running) return;
    counters_.running = true;
    ++counters_.starts;
    counters_.lastInterval = intervalMs;
  }
  void stopOsTimer() override {
    if (!counters_.running) return;
    counters_.running = false;
    ++counters_.stops;
  }

 private:
  Counters& counters_;
};

// A target that records its timer events and runs an optional action.
class RecordingTarget : public EventTarget {
 public:
  RecordingTarget(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

  bool handleEvent(int id, void* data, int extra) override {
    if (id != kEventTimer) return false;
    const auto* timerData = static_cast<TimerEventData*>(data);
    ++events;
    lastPeriod = timerData->period;
    lastExtra = extra;
    lastTimer = timerData->timer;
    if (log_) log_->push_back(name_);
    if (onEvent) onEvent(timerData->timer);
    return true;
  }

  int events = 0;
  int lastPeriod = 0;
  int lastExtra = 0;
  EventTimer* lastTimer = nullptr;
  std::function<void(EventTimer*)> onEvent;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class EventTimerManagerTest : public ::testing::Test {
 protected:
  EventTimerManagerTest() : manager([this](EventTimerManager&) { return std::make_unique<FakeBridge>(counters); }) {}

  FakeBridge::Counters counters;
  EventTimerManager manager;
};

TEST(EventTimerPeriods, AreFittedToTheBaseTick) {
  const std::pair<int, int> cases[] = {{0, 40},  {1, 40},   {40, 40},   {60, 40}, {61, 80},
                                       {80, 80}, {100, 80}, {101, 120}, {-5, 40}, {20, 40}};
  for (const auto& c : cases) EXPECT_EQ(EventTimerManager::fitPeriod(c.first, 40), c.second) << c.first;
  // Halves go down.
  EXPECT_EQ(EventTimerManager::fitPeriod(30, 20), 20);
  EXPECT_EQ(EventTimerManager::fitPeriod(31, 20), 40);
  EXPECT_GT(EventTimerManager::fitPeriod(std::numeric_limits<int>::max(), 40), 0);
}

TEST_F(EventTimerManagerTest, TimersFireAtTheirFittedPeriods) {
  // Requested period -> cycles between events with a 40 ms tick.
  const std::pair<int, int> cases[] = {{0, 1}, {40, 1}, {60, 1}, {61, 2}, {100, 2}, {101, 3}};
  std::vector<std::unique_ptr<RecordingTarget>> targets;
  for (const auto& c : cases) {
    targets.push_back(std::make_unique<RecordingTarget>(nullptr, ""));
    manager.add(targets.back().get(), c.first, 0);
  }
  for (int cycle = 0; cycle < 12; ++cycle) manager.tickAll();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i]->events, 12 / cases[i].second) << cases[i].first;
    EXPECT_EQ(targets[i]->lastPeriod, 40 * cases[i].second);
    EXPECT_EQ(targets[i]->lastExtra, 40);
  }
  EXPECT_GT(manager.lastTickTime(), 0);
}

TEST_F(EventTimerManagerTest, HigherPrioritiesTickFirstAndEqualOnesKeepTheirOrder) {
  std::vector<std::string> log;
  RecordingTarget a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
  manager.add(&a, 40, 0);
  manager.add(&b, 40, 0);
  manager.add(&c, 40, 5);
  manager.add(&d, 40, -10);
  manager.tickAll();
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(EventTimerManagerTest, TheOsTimerRunsExactlyWhileATimerExists) {
  RecordingTarget a(nullptr, ""), b(nullptr, "");
  EXPECT_FALSE(counters.running);
  EventTimer* ta = manager.add(&a, 40, 0);
  EventTimer* tb = manager.add(&b, 40, 0);
  EXPECT_TRUE(counters.running);
  EXPECT_EQ(counters.starts, 1);
  EXPECT_EQ(counters.lastInterval, 40);

  // Foreign and null handles change nothing.
  manager.remove(&a, tb);
  manager.remove(&a, nullptr);
  RecordingTarget stranger(nullptr, "");
  manager.remove(&stranger, ta);
  manager.tickAll();
  EXPECT_EQ(a.events, 1);
  EXPECT_EQ(b.events, 1);

  manager.remove(&a, ta);
  EXPECT_TRUE(counters.running);
  manager.remove(&b, tb);
  EXPECT_FALSE(counters.running);
  EXPECT_EQ(counters.stops, 1);
  EXPECT_FALSE(manager.hasTimers());
}

TEST_F(EventTimerManagerTest, ATimerRemovedInItsOwnEventGetsNoFurtherEvent) {
  RecordingTarget a(nullptr, "");
  EventTimer* handle = manager.add(&a, 40, 0);
  a.onEvent = [&](EventTimer* timer) {
    manager.remove(&a, timer);
    // Still listed while its handler runs, but marked.
    EXPECT_TRUE(timer->removePending);
    EXPECT_EQ(manager.firstTimer(), handle);
  };
  manager.tickAll();
  EXPECT_EQ(a.events, 1);
  EXPECT_FALSE(manager.hasTimers());
  EXPECT_FALSE(counters.running);
  manager.tickAll();
  EXPECT_EQ(a.events, 1);
}

TEST_F(EventTimerManagerTest, ALaterTimerRemovedByAnEarlierOneIsNotTickedInThatCycle) {
  RecordingTarget first(nullptr, ""), second(nullptr, "");
  manager.add(&first, 40, 1);
  EventTimer* secondTimer = manager.add(&second, 40, 0);
  first.onEvent = [&](EventTimer*) { manager.remove(&second, secondTimer); };
  manager.tickAll();
  EXPECT_EQ(first.events, 1);
  EXPECT_EQ(second.events, 0);
  EXPECT_EQ(manager.firstTimer()->next, nullptr);
}

TEST_F(EventTimerManagerTest, ATimerAddedBehindTheCurrentOneTicksInTheSameCycle) {
  RecordingTarget first(nullptr, ""), added(nullptr, ""), slow(nullptr, "");
  manager.add(&first, 40, 1);
  first.onEvent = [&](EventTimer*) {
    if (first.events == 1) {
      manager.add(&added, 40, 0);
      manager.add(&slow, 80, 0);
    }
  };
  manager.tickAll();
  EXPECT_EQ(added.events, 1);
  EXPECT_EQ(slow.events, 0);
  manager.tickAll();
  EXPECT_EQ(added.events, 2);
  EXPECT_EQ(slow.events, 1);
}

TEST_F(EventTimerManagerTest, TheTickIntervalChangesOnlyWithoutTimers) {
  RecordingTarget a(nullptr, "");
  EventTimer* t = manager.add(&a, 40, 0);
  manager.setTickInterval(20);
  EXPECT_EQ(manager.tickInterval(), 40);
  manager.remove(&a, t);
  manager.setTickInterval(0);
  EXPECT_EQ(manager.tickInterval(), 40);
  manager.setTickInterval(20);
  EXPECT_EQ(manager.tickInterval(), 20);
  EventTimer* fast = manager.add(&a, 20, 0);
  EXPECT_EQ(fast->period, 20);
  EXPECT_EQ(counters.lastInterval, 20);
}

TEST(EventTimerManagerCurrent, StaticCallsWorkOnTheCurrentManager) {
  RecordingTarget a(nullptr, "");
  EXPECT_EQ(EventTimerManager::current(), nullptr);
  EXPECT_EQ(EventTimerManager::addTimer(&a, 40, 0), nullptr);
  FakeBridge::Counters counters;
  {
    EventTimerManager manager([&](EventTimerManager&) { return std::make_unique<FakeBridge>(counters); });
    EXPECT_EQ(EventTimerManager::current(), &manager);
    EventTimer* t = EventTimerManager::addTimer(&a, 40, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(EventTimerManager::addTimer(nullptr, 40, 0), nullptr);
    manager.tickAll();
    EXPECT_EQ(a.events, 1);
    EXPECT_EQ(a.lastTimer, t);
    EventTimerManager::addTimer(&a, 40, 0);
  }
  // The manager went with timers still registered: the OS timer stopped,
  // nothing was sent, and there is no current manager any more.
  EXPECT_EQ(counters.stops, 1);
  EXPECT_EQ(a.events, 1);
  EXPECT_EQ(EventTimerManager::current(), nullptr);
}

// ---------------------------------------------------------------------------
// With Qt: the real bridge under the pump, and asynchronous events.

class QtEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QtRuntimeSettings settings;
    settings.applicationName = QStringLiteral("Ampora 6");
    runtime = std::make_unique<QtRuntime>(settings);
  }
  void TearDown() override {
    stopAsyncEvents();
    runtime.reset();
  }

  std::unique_ptr<QtRuntime> runtime;
};

TEST_F(QtEventTest, PeriodicTimersTickAtTheirPeriodsUnderThePump) {
  EventTimerManager manager;
  RecordingTarget t40(nullptr, ""), t80(nullptr, ""), t120(nullptr, "");
  Qt::HANDLE uiThread = QThread::currentThreadId();
  bool allOnUiThread = true;
  t40.onEvent = [&](EventTimer*) { allOnUiThread = allOnUiThread && QThread::currentThreadId() == uiThread; };
  manager.add(&t40, 40, 0);
  manager.add(&t80, 80, 0);
  manager.add(&t120, 120, 0);
  auto& bridge = static_cast<EventTimerManagerQtBridge&>(manager.bridge());
  EXPECT_TRUE(bridge.isRunning());

  const auto start = std::chrono::steady_clock::now();
  pumpQtRuntimeFor(800);
  const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  // Never faster than the period; late ticks on a loaded machine are
  // tolerated down to 60 percent.
  const std::pair<RecordingTarget*, double> expectations[] = {{&t40, 40}, {&t80, 80}, {&t120, 120}};
  for (const auto& e : expectations) {
    const double expected = elapsedMs / e.second;
    EXPECT_LE(e.first->events, expected + 1) << e.second;
    EXPECT_GE(e.first->events, expected * 0.6 - 1) << e.second;
  }
  EXPECT_TRUE(allOnUiThread);

  manager.remove(&t40, t40.lastTimer);
  manager.remove(&t80, t80.lastTimer);
  manager.remove(&t120, t120.lastTimer);
  EXPECT_FALSE(bridge.isRunning());
  const int before = t40.events;
  pumpQtRuntimeFor(100);
  EXPECT_EQ(t40.events, before);
}

TEST_F(QtEventTest, RemovingTheLastTimerInsideItsTickStopsTheQtTimerSafely) {
  EventTimerManager manager;
  RecordingTarget a(nullptr, "");
  manager.add(&a, 40, 0);
  a.onEvent = [&](EventTimer* t) { manager.remove(&a, t); };
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return a.events == 1; }));
  EXPECT_FALSE(static_cast<EventTimerManagerQtBridge&>(manager.bridge()).isRunning());
  // A new timer starts it again.
  a.onEvent = nullptr;
  manager.add(&a, 40, 0);
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return a.events == 3; }));
}

class AsyncTarget : public EventTarget {
 public:
  bool handleEvent(int id, void* data, int) override {
    ids.push_back(id);
    threads.push_back(std::this_thread::get_id());
    dataWasNull = dataWasNull && data == nullptr;
    if (onEvent) onEvent(id);
    return true;
  }
  std::vector<int> ids;
  std::vector<std::thread::id> threads;
  bool dataWasNull = true;
  std::function<void(int)> onEvent;
};

TEST_F(QtEventTest, EventsPostedFromOtherThreadsArriveOnTheUiThread) {
  ASSERT_TRUE(startAsyncEvents(false));
  EXPECT_NE(asyncEventType(), -1);
  AsyncTarget target;
  const unsigned key = registerAsyncEventTarget(&target);
  ASSERT_NE(key, 0u);

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([key, w] {
      for (int i = 0; i < 25; ++i) postEvent(key, 10997 + (w % 3), 0);
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_TRUE(target.ids.empty());  // nothing before the UI thread runs
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return target.ids.size() == 100; }));
  for (std::thread::id id : target.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(target.dataWasNull);

  // Mode 1 delivers at once on the calling thread.
  std::thread::id deliveredOn;
  target.onEvent = [&](int) { deliveredOn = std::this_thread::get_id(); };
  std::thread sync([&] { postEvent(key, 15710, 1); });
  const std::thread::id syncId = sync.get_id();
  sync.join();
  EXPECT_EQ(deliveredOn, syncId);
  EXPECT_EQ(target.ids.back(), 15710);
  unregisterAsyncEventTarget(key);
}

TEST_F(QtEventTest, UnregisteredKeysAndAStoppedServiceDeliverNothing) {
  ASSERT_TRUE(startAsyncEvents(false));
  AsyncTarget target;
  const unsigned key = registerAsyncEventTarget(&target);
  postAsyncEvent(key + 1000, 1);
  EXPECT_FALSE(dispatchAsyncEvent(1, key + 1000));
  pumpQtRuntimeFor(30);
  EXPECT_TRUE(target.ids.empty());

  // Events still queued when the service stops are dropped with the
  // receiver; posts and synchronous deliveries while stopped do nothing.
  postAsyncEvent(key, 7);
  stopAsyncEvents();
  EXPECT_EQ(asyncEventType(), -1);
  postAsyncEvent(key, 8);
  postEvent(key, 9, 1);
  EXPECT_FALSE(dispatchAsyncEvent(9, key));
  EXPECT_EQ(registerAsyncEventTarget(&target), 0u);
  pumpQtRuntimeFor(30);
  EXPECT_TRUE(target.ids.empty());
}

TEST_F(QtEventTest, ARestartReplacesRegistryAndEventType) {
  ASSERT_TRUE(startAsyncEvents(false));
  const int firstType = asyncEventType();
  AsyncTarget target;
  const unsigned firstKey = registerAsyncEventTarget(&target);
  ASSERT_TRUE(startAsyncEvents(false));
  EXPECT_NE(asyncEventType(), firstType);
  // The new registry is empty, and keys are never handed out twice.
  EXPECT_FALSE(dispatchAsyncEvent(1, firstKey));
  const unsigned secondKey = registerAsyncEventTarget(&target);
  EXPECT_NE(secondKey, firstKey);
  postAsyncEvent(secondKey, 42);
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return target.ids.size() == 1; }));
  EXPECT_EQ(target.ids[0], 42);
}

TEST_F(QtEventTest, AHandlerMayPostAndDispatchAgain) {
  ASSERT_TRUE(startAsyncEvents(false));
  AsyncTarget target;
  const unsigned key = registerAsyncEventTarget(&target);
  target.onEvent = [&](int id) {
    if (id == 1) {
      postEvent(key, 2, 1);  // nested delivery under the same lock
      postAsyncEvent(key, 3);
    }
  };
  postAsyncEvent(key, 1);
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return target.ids.size() == 3; }));
  EXPECT_EQ(target.ids, (std::vector<int>{1, 2, 3}));
}

}  // namespace
