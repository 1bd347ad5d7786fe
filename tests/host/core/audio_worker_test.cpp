#include "host/core/audio_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using VL::ORA::AUDIO::AudioBackgroundThread;
using VL::ORA::AUDIO::AutoResetEvent;
using VL::ORA::AUDIO::BackgroundWork;
using VL::ORA::AUDIO::CallbackGuard;
using VL::ORA::AUDIO::runCallbackGuarded;
using VL::ORA::AUDIO::runGuarded;

namespace {

bool allowAll() { return true; }
bool allowNone() { return false; }

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 2000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A pass that records itself and can be held inside until released.
class RecordingWork : public BackgroundWork {
 public:
  void runBackgroundPass(const std::atomic<bool>& stopRequested) override {
    passes.fetch_add(1);
    inside.store(true);
    while (hold.load() && !stopRequested.load()) std::this_thread::sleep_for(1ms);
    inside.store(false);
    sawStop.store(stopRequested.load());
  }
  std::atomic<int> passes{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> hold{false};
  std::atomic<bool> sawStop{false};
};

std::vector<std::string> threadNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(entry.path() / "comm");
    std::string name;
    std::getline(in, name);
    names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(AutoResetEvent, OneSignalReleasesOneWaitAndSignalsCollapse) {
  AutoResetEvent event;
  EXPECT_FALSE(event.waitFor(0ms));
  event.set();
  event.set();
  event.set();
  EXPECT_TRUE(event.waitFor(0ms));
  EXPECT_FALSE(event.waitFor(0ms)) << "three sets before the wait collapse into one";

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.waitFor(30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    event.set();
  });
  EXPECT_TRUE(event.waitFor(5000ms));
  setter.join();
}

TEST(CallbackGuard, AudioThreadSkipsTheCallbackWhileAnotherThreadHoldsTheComponent) {
  CallbackGuard guard;
  int runs = 0;
  EXPECT_TRUE(runCallbackGuarded(guard, [&] { ++runs; }));
  EXPECT_TRUE(guard.ranCallback.load());

  bool ranInside = true;
  runGuarded(guard, [&] { ranInside = runCallbackGuarded(guard, [&] { ++runs; }); });
  EXPECT_FALSE(ranInside);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(guard.skippedCallbacks.load(), 1u);
  EXPECT_EQ(guard.holding.load(), 0);
  EXPECT_TRUE(runCallbackGuarded(guard, [&] { ++runs; }));
  EXPECT_EQ(runs, 2);
}

TEST(CallbackGuard, AGuardedUpdateOfARunningCallbackCompletesOnlyAfterTheCallbackReturns) {
  CallbackGuard guard;
  std::atomic<bool> inCallback{false};
  std::atomic<bool> callbackDone{false};
  std::thread audio([&] {
    runCallbackGuarded(guard, [&] {
      inCallback.store(true);
      std::this_thread::sleep_for(60ms);
      callbackDone.store(true);
    });
  });
  ASSERT_TRUE(waitUntil([&] { return inCallback.load(); }));
  bool doneWhenWorkRan = false;
  runGuarded(guard, [&] { doneWhenWorkRan = callbackDone.load(); });
  EXPECT_TRUE(doneWhenWorkRan);
  audio.join();
  EXPECT_FALSE(guard.waiterPresent.load());
}

TEST(CallbackGuard, AWaitEndsAtOnceWhenTheCallbackFlagIsAlreadyClear) {
  // The host stopped processing: nobody will signal; the guarded step runs
  // without waiting for a signal.
  CallbackGuard guard;
  const auto start = std::chrono::steady_clock::now();
  bool ran = false;
  runGuarded(guard, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

// The worker's guarded step and the component's callback under stress:
// both sides touch the same plain data inside their sections; the sections
// must never overlap (and, under ThreadSanitizer, the data accesses must be
// ordered by the guard's atomics).
TEST(CallbackGuard, GuardedStepAndCallbackNeverOverlapUnderStress) {
  CallbackGuard guard;
  std::atomic<int> insideCallback{0};
  std::atomic<int> insideWork{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> callbacksRun{0};
  std::atomic<bool> stop{false};
  // Plain data shared by both sections (what a DSP object would be).
  struct Dsp {
    int64_t callbackWrites = 0;
    int64_t workWrites = 0;
    float values[64] = {};
  } dsp;

  std::thread audio([&] {
    while (!stop.load()) {
      runCallbackGuarded(guard, [&] {
        insideCallback.fetch_add(1);
        if (insideWork.load() != 0) overlaps.fetch_add(1);
        for (float& v : dsp.values) v += 1.0f;
        ++dsp.callbackWrites;
        insideCallback.fetch_sub(1);
        callbacksRun.fetch_add(1);
      });
    }
  });
  std::thread worker([&] {
    for (int i = 0; i < 20000; ++i) {
      runGuarded(guard, [&] {
        insideWork.fetch_add(1);
        if (insideCallback.load() != 0) overlaps.fetch_add(1);
        for (float& v : dsp.values) v = 0.0f;
        ++dsp.workWrites;
        insideWork.fetch_sub(1);
      });
      if (i % 64 == 0) std::this_thread::yield();
    }
    // A loaded machine may not have scheduled the audio thread yet: let it
    // run callbacks while nobody holds the guard before stopping.
    while (callbacksRun.load() < 100) std::this_thread::yield();
    stop.store(true);
  });
  worker.join();
  audio.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(dsp.workWrites, 20000);
  EXPECT_GT(dsp.callbackWrites, 0);
  EXPECT_EQ(guard.holding.load(), 0);
  EXPECT_FALSE(guard.inCallback.load());
}

TEST(AudioBackgroundThread, NamesItselfWakesOnDemandAndStopsCleanly) {
  RecordingWork work;
  {
    AudioBackgroundThread worker(&work, &allowAll);
    bool named = false;
    for (const std::string& name : threadNames())
      named = named || name == std::string(AudioBackgroundThread::kThreadName).substr(0, 15);
    EXPECT_TRUE(named) << "the worker names itself (cut to 15 bytes on Linux)";
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(work.passes.load(), 0) << "no pass without a wake";
    worker.wake();
    ASSERT_TRUE(waitUntil([&] { return worker.passCount() == 1; }));
    worker.wake();
    ASSERT_TRUE(waitUntil([&] { return worker.passCount() == 2; }));
  }
  EXPECT_EQ(work.passes.load(), 2) << "destruction wakes the worker without running a pass";
}

TEST(AudioBackgroundThread, WakesDuringAPassCollapseIntoOneFurtherPass) {
  RecordingWork work;
  AudioBackgroundThread worker(&work, &allowAll);
  work.hold.store(true);
  worker.wake();
  ASSERT_TRUE(waitUntil([&] { return work.inside.load(); }));
  for (int i = 0; i < 10; ++i) worker.wake();
  work.hold.store(false);
  ASSERT_TRUE(waitUntil([&] { return worker.passCount() >= 2; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(worker.passCount(), 2u);
}

TEST(AudioBackgroundThread, RunsNoPassWhenTheApplicationGateIsClosed) {
  RecordingWork work;
  {
    AudioBackgroundThread worker(&work, &allowNone);
    worker.wake();
    std::this_thread::sleep_for(30ms);
    worker.wake();
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_EQ(work.passes.load(), 0);
  // Without an application (as in this test program) the default gate is
  // closed as well.
  EXPECT_FALSE(AudioBackgroundThread::applicationAllowsWork());
}

TEST(AudioBackgroundThread, DestroyingTheWorkerInsideAPassEndsItAfterTheStepInHand) {
  RecordingWork work;
  auto worker = std::make_unique<AudioBackgroundThread>(&work, &allowAll);
  work.hold.store(true);
  worker->wake();
  ASSERT_TRUE(waitUntil([&] { return work.inside.load(); }));
  const auto start = std::chrono::steady_clock::now();
  worker.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_TRUE(work.sawStop.load());
  EXPECT_EQ(work.passes.load(), 1);
}
