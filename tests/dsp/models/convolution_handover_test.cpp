// The hand-over under load: the rack's background worker loading impulse
// after impulse while a simulated audio thread runs a block every 1.45 ms
// (128 frames at 88.2 kHz). Run under ThreadSanitizer as well
// (-DAMPORA_SANITIZE=thread). How long the audio thread's blocks take
// meanwhile is measured in bench/dsp/bench_convolution_cab.cpp, not here.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "convolution_test_support.h"
#include "support/alloc_counter.h"

using namespace std::chrono_literals;
using namespace convolution_test;

namespace {

// 1,000 requests in 100 bursts of 10 (each a few hundred microseconds
// apart, so most restart the pass under way); a burst ends when its last
// request is loaded, and the next begins while that impulse is still being
// handed over, so hand-overs follow each other and most blocks run both
// engines.
constexpr int kBursts = 100;
constexpr int kPerBurst = 10;
constexpr int kLoads = kBursts * kPerBurst;
constexpr int32_t kTaps = 26460;

// Request k's impulse: a first tap of k / 1000 and a quiet common tail, in
// stereo, 0.3 s long.
ImpulseRecipe impulseFor(int k) {
  std::vector<float> h(static_cast<size_t>(kTaps));
  float tail = 1e-4f;
  for (float& x : h) {
    x = tail;
    tail *= 0.9995f;
  }
  h[0] = float(k) / float(kLoads);
  std::vector<float> right = h;
  right[1] = 0.01f;
  ImpulseRecipe recipe = stereoImpulse(std::move(h), std::move(right));
  recipe.id = k;
  return recipe;
}

// The rack's sweep: passes every 5 ms while a model asks for one.
struct Sweep : VL::ORA::AUDIO::BackgroundWork {
  explicit Sweep(TestCab* m) : model(m) {}
  void runBackgroundPass(const std::atomic<bool>& stop) override {
    while (!stop.load()) {
      passes.fetch_add(1);
      if (!model->loadPendingImpulse()) return;
      std::this_thread::sleep_for(5ms);
    }
  }
  TestCab* model;
  std::atomic<uint64_t> passes{0};
};

bool allowWork() { return true; }

}  // namespace

TEST(ConvolutionHandover, AThousandLoadsBesideARunningAudioThreadLoseNoRequestAndNeverTouchTheHeap) {
  TestResources resources;
  TestLink link;
  ImpulseSource source;
  TestCab model(&source);
  resources.setWorkerLink(&link);
  model.attachResources(&resources);
  source.set(impulseFor(0));
  ASSERT_TRUE(model.initialize());
  model.prepare(kRate, kBlock, 1);
  model.setParamVolume(kUnityVolume);
  model.setParamAir(0.0f);
  model.wakeLoader(false);
  // The long impulse plays before the run, so every block runs it.
  ASSERT_FALSE(model.loadPendingImpulse());
  model.activate(false);

  Sweep sweep(&model);
  auto worker = std::make_unique<VL::ORA::AUDIO::AudioBackgroundThread>(&sweep, &allowWork);
  link.worker.store(worker.get());
  link.running.store(true);
  worker->wake();

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  uint64_t allocations = 0;
  std::thread audio([&] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    for (int i = 0; i < kBlock; ++i) {
      inL[size_t(i)] = noise(rng);
      inR[size_t(i)] = noise(rng);
    }
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    ampora::test::AllocationCounter::arm();
    auto next = std::chrono::steady_clock::now();
    while (!stop.load()) {
      next += 1451us;
      std::this_thread::sleep_until(next);
      model.advanceBlock();
      model.processBlock(in, out, kBlock);
      blocks.fetch_add(1, std::memory_order_relaxed);
    }
    allocations = ampora::test::AllocationCounter::allocations();
    ampora::test::AllocationCounter::disarm();
  });

  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pause(0, 1000);
  int lost = 0;
  for (int burst = 0, k = 0; burst < kBursts; ++burst) {
    for (int i = 0; i < kPerBurst; ++i) {
      source.set(impulseFor(++k));
      model.requestRebuild();
      std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    }
    // The burst's last request is the one loaded.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (resources.rebuildPending.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(200us);
    if (resources.rebuildPending.load() || source.lastFilled.load() != k) ++lost;
  }
  EXPECT_EQ(lost, 0) << "bursts whose last request was not the one loaded";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (resources.handover.load() != Handover::kIdle && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(resources.rebuildPending.load());
  EXPECT_EQ(resources.handover.load(), Handover::kIdle);
  stop.store(true);
  audio.join();
  link.worker.store(nullptr);
  worker.reset();

  EXPECT_EQ(allocations, 0u) << "the audio thread touched the heap";
  EXPECT_EQ(resources.refusedLoads.load(), 0u);
  EXPECT_GE(resources.completedLoads.load(), uint64_t(kBursts) + 1);
  std::cout << "loads completed: " << resources.completedLoads.load() << " of " << kLoads << " requests; "
            << source.fills.load() << " impulses built; " << sweep.passes.load() << " passes; " << blocks.load()
            << " blocks\n";

  // The last request's impulse plays.
  model.reset();
  std::vector<float> in(kBlock, 0.0f), zero(kBlock, 0.0f), l(kBlock), r(kBlock);
  in[0] = 1.0f;
  const float* ins[2] = {in.data(), zero.data()};
  float* outs[2] = {l.data(), r.data()};
  model.advanceBlock();
  model.processBlock(ins, outs, kBlock);
  // The mono sum of a unit impulse in one channel (0.5) through request
  // 1000's first tap (1.0); request 999's would give 0.4995.
  EXPECT_NEAR(l[0], 0.5f, 1e-5f);
  EXPECT_NEAR(r[1], 0.5f * 0.01f, 1e-6f);

  model.release();
}
