#include "dsp/models/convolution/convolution_cab_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "convolution_test_support.h"
#include "dsp/base/sample_rate_converter.h"
#include "platform/debug_log.h"
#include "support/alloc_counter.h"

using namespace std::chrono_literals;
using namespace convolution_test;
using VL::DSP::ImpulseLoadError;

namespace {

static_assert(VL::DSP::isImageCopyable<TestCab>, "a cabinet is copied as an image");

std::vector<float> decaying(int32_t frames, float first, float ratio) {
  std::vector<float> h(static_cast<size_t>(frames));
  float v = first;
  for (float& x : h) {
    x = v;
    v *= ratio;
  }
  return h;
}

class CabTest : public CabFixture {
 protected:
  void SetUp() override {
    CabFixture::SetUp();
    // No room: the outputs are the engines' alone.
    model.setParamAir(0.0f);
  }
  // The model's answer to a constant input of 1 in both channels, `blocks`
  // blocks of 128, one value per frame (left channel).
  std::vector<float> constantResponse(int blocks, std::vector<int32_t>* states = nullptr) {
    std::vector<float> ones(kBlock, 1.0f), l(kBlock), r(kBlock), out;
    for (int b = 0; b < blocks; ++b) {
      model.advanceBlock();
      if (states != nullptr) states->push_back(resources.handover.load());
      const float* in[2] = {ones.data(), ones.data()};
      float* o[2] = {l.data(), r.data()};
      model.processBlock(in, o, kBlock);
      out.insert(out.end(), l.begin(), l.end());
    }
    return out;
  }
};

}  // namespace

TEST_F(CabTest, AnImpulseAtTheModelRateLoadsUnconvertedAndOneAtHalfTheRateIsConvertedAndHalved) {
  const std::vector<float> h = decaying(300, 0.5f, -0.97f);
  const double impulseSum = std::accumulate(h.begin(), h.end(), 0.0);

  // The converter's own answer for the 44.1 kHz case, scaled by 44100 / 88200.
  VL::AB::SampleRateConverter reference;
  ASSERT_TRUE(reference.configure(44100.0f, kRate, 2, 2));
  reference.reset();
  VL::AB::AudioBlock source, converted;
  source.allocate(1, uint32_t(h.size()));
  std::copy(h.begin(), h.end(), source.channel(0));
  converted.allocate(2, uint32_t(reference.outputFrameCount(int64_t(h.size()))));
  reference.processBlock(source, converted, int(h.size()));
  std::vector<float> halved(converted.channel(0), converted.channel(0) + converted.frames);
  for (float& x : halved) x *= 0.5f;

  const struct {
    double rate;
    bool converted;
    double gain;
    const std::vector<float>* expected;
  } cases[] = {{88200.0, false, 1.0, &h}, {44100.0, true, 0.5, &halved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_FALSE(load(monoImpulse(h, c.rate)));
    EXPECT_EQ(resources.loadedConverted.load(), c.converted);
    EXPECT_EQ(resources.loadedGain.load(), c.gain);
    EXPECT_EQ(resources.loadedFrames.load(), int64_t(c.expected->size()));
    model.activate(false);
    std::vector<float> left, right;
    response(int32_t(c.expected->size()) + 128, left, right);
    double sum = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
      const float expected = i < c.expected->size() ? (*c.expected)[i] : 0.0f;
      ASSERT_NEAR(left[i], expected, 2e-6f) << i;
      ASSERT_NEAR(right[i], expected, 2e-6f) << i;
      sum += left[i];
    }
    // The resampled response keeps the level of the original.
    EXPECT_NEAR(sum, impulseSum, 0.01 * std::fabs(impulseSum));
    model.deactivate(false);
  }
}

TEST_F(CabTest, ABypassedModelSwapsAtOnceAndARunningOneWarmsUpThenCrossfadesOverOneRamp) {
  // Neither active nor fading: the worker swaps, no hand-over.
  const int32_t first = resources.activeIndex.load();
  ASSERT_FALSE(load(monoImpulse(tap(64, 0, 0.5f))));
  EXPECT_NE(resources.activeIndex.load(), first);
  EXPECT_EQ(resources.handover.load(), Handover::kIdle);

  model.activate(false);
  constantResponse(40);
  const int32_t old = resources.activeIndex.load();
  ASSERT_FALSE(load(monoImpulse(tap(64, 0, 0.25f))));
  EXPECT_EQ(resources.handover.load(), Handover::kSwapReady);
  EXPECT_EQ(resources.activeIndex.load(), old);

  std::vector<int32_t> states;
  const std::vector<float> out = constantResponse(32, &states);
  // 14 blocks of warm-up (20 ms at 88.2 kHz in 128-frame blocks) while the
  // impulse waits in swap ready, 14 blocks of crossfade, then swapped.
  ASSERT_EQ(model.rampBlocks(), 14);
  for (int b = 0; b < 32; ++b) {
    const int32_t expected = b < 14 ? Handover::kSwapReady : b < 28 ? Handover::kCrossfading : Handover::kIdle;
    EXPECT_EQ(states[size_t(b)], expected) << "block " << b;
  }
  EXPECT_NE(resources.activeIndex.load(), old);
  // Only the old engine is heard during the warm-up; the crossfade moves
  // from 0.5 to 0.25 by one step per frame; then the new engine alone.
  const float step = 1.0f / (14.0f * 128.0f);
  for (int i = 0; i < 32 * kBlock; ++i) {
    float expected = 0.5f;
    if (i >= 28 * kBlock)
      expected = 0.25f;
    else if (i >= 14 * kBlock)
      expected = 0.5f + (0.25f - 0.5f) * float(i - 14 * kBlock) * step;
    ASSERT_NEAR(out[size_t(i)], expected, 1e-5f) << i;
  }
}

TEST_F(CabTest, ARebuildRequestedDuringALoadRestartsItAndTheLastParametersWin) {
  const uint64_t loadsBefore = resources.completedLoads.load();
  source.set(monoImpulse(tap(32, 0, 0.1f)));
  source.closeGate();
  model.requestRebuild();
  const int fillsBefore = source.fills.load();
  bool first = false;
  std::thread worker([&] { first = model.loadPendingImpulse(); });
  ASSERT_TRUE(source.waitUntilHeld(5s));
  source.set(monoImpulse(tap(32, 0, 0.2f)));
  model.requestRebuild();
  source.set(monoImpulse(tap(32, 0, 0.3f)));
  model.requestRebuild();
  source.openGate();
  worker.join();

  // The half-built impulse is dropped; the next sweep builds the newest.
  EXPECT_TRUE(first);
  EXPECT_EQ(resources.completedLoads.load(), loadsBefore);
  EXPECT_TRUE(resources.rebuildPending.load());
  EXPECT_FALSE(model.loadPendingImpulse());
  EXPECT_FALSE(resources.rebuildPending.load());
  EXPECT_EQ(resources.completedLoads.load(), loadsBefore + 1);
  EXPECT_EQ(source.fills.load(), fillsBefore + 2);
  model.activate(false);
  std::vector<float> left, right;
  response(32, left, right);
  EXPECT_NEAR(left[0], 0.3f, 1e-6f);
}

TEST_F(CabTest, ResetWhileTheWorkerHoldsTheEnginesReturnsAtOnceAndLeavesThemUntouched) {
  ASSERT_FALSE(load(monoImpulse(decaying(4096, 0.5f, 0.999f))));
  model.activate(false);
  constantResponse(40);

  // Ones into the engines, a reset, then silence: what comes out is the
  // engines' tail, or nothing when the reset cleared them.
  auto tailAfterReset = [&](bool held, double& resetMs) {
    constantResponse(4);
    std::mutex m;
    std::condition_variable cv;
    bool holding = false, done = false, resetReturnedWhileHeld = false;
    std::thread holder;
    if (held) {
      holder = std::thread([&] {
        std::lock_guard<std::mutex> engines(resources.engineMutex);
        std::unique_lock<std::mutex> lock(m);
        holding = true;
        cv.notify_all();
        // The engines stay held until the reset has returned (or for far
        // longer than any reset may take).
        resetReturnedWhileHeld = cv.wait_for(lock, 2s, [&] { return done; });
      });
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return holding; });
    }
    resources.restartRequest.store(true);
    const auto start = std::chrono::steady_clock::now();
    model.reset();
    resetMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(resources.restartRequest.load());
    if (held) {
      {
        std::lock_guard<std::mutex> lock(m);
        done = true;
      }
      cv.notify_all();
      holder.join();
      EXPECT_TRUE(resetReturnedWhileHeld) << "the reset waited for the worker's engine mutex";
    }
    std::vector<float> zero(kBlock, 0.0f), l(kBlock), r(kBlock);
    block(zero.data(), zero.data(), l.data(), r.data());
    double energy = 0.0;
    for (float x : l) energy += std::fabs(x);
    return energy;
  };
  std::vector<double> times;
  for (int k = 0; k < 5; ++k) {
    double ms = 0.0;
    EXPECT_GT(tailAfterReset(true, ms), 1.0) << "the engines were reset although the worker held them";
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  EXPECT_LT(times[2], 1.0) << "a reset took " << times[2] << " ms";
  double ms = 0.0;
  EXPECT_EQ(tailAfterReset(false, ms), 0.0);
}

TEST_F(CabTest, ABadImpulseIsRefusedWithALoggedErrorTheOldOneKeepsPlayingAndTheRequestDoesNotSpin) {
  std::vector<std::string> logged;
  VL::GP::setDebugOutputFunction([&](const std::string& text) { logged.push_back(text); });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto recipeOfKind = [](ImpulseRecipe::Kind kind) {
    ImpulseRecipe s = monoImpulse({1.0f});
    s.kind = kind;
    return s;
  };
  ImpulseRecipe halfStereo = monoImpulse({1.0f, 0.5f});
  halfStereo.stereo = true;
  const struct {
    const char* name;
    ImpulseRecipe recipe;
    ImpulseLoadError error;
  } cases[] = {
      {"no frames", monoImpulse({}), ImpulseLoadError::kNoFrames},
      {"rate 0", monoImpulse({1.0f}, 0.0), ImpulseLoadError::kBadRate},
      {"negative rate", monoImpulse({1.0f}, -44100.0), ImpulseLoadError::kBadRate},
      {"rate not a number", monoImpulse({1.0f}, std::nan("")), ImpulseLoadError::kBadRate},
      {"infinite rate", monoImpulse({1.0f}, HUGE_VAL), ImpulseLoadError::kBadRate},
      {"beyond the converter's ratio", monoImpulse({1.0f}, 1000.0), ImpulseLoadError::kBadRate},
      {"longer than the engine takes", recipeOfKind(ImpulseRecipe::kHugeBorrowed), ImpulseLoadError::kTooLong},
      {"a sample not finite", monoImpulse({1.0f, nan}), ImpulseLoadError::kNotFinite},
      {"stereo with one channel", halfStereo, ImpulseLoadError::kBadChannels},
      {"fillImpulse throws", recipeOfKind(ImpulseRecipe::kThrow), ImpulseLoadError::kFillFailed},
  };
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 0.5f))));
  model.activate(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logged.clear();
    const uint64_t refused = resources.refusedLoads.load();
    const int32_t active = resources.activeIndex.load();
    EXPECT_FALSE(load(c.recipe));
    EXPECT_EQ(resources.lastError.load(), int32_t(c.error));
    EXPECT_EQ(resources.refusedLoads.load(), refused + 1);
    EXPECT_EQ(resources.activeIndex.load(), active);
    EXPECT_EQ(resources.handover.load(), Handover::kIdle);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("impulse refused"), std::string::npos) << logged[0];
    // The request is gone: the next sweep builds nothing.
    EXPECT_FALSE(resources.rebuildPending.load());
    const int fills = source.fills.load();
    EXPECT_FALSE(model.loadPendingImpulse());
    EXPECT_EQ(source.fills.load(), fills);
    std::vector<float> left, right;
    response(16, left, right);
    EXPECT_NEAR(left[0], 0.5f, 1e-6f);
  }
  VL::GP::setDebugOutputFunction(nullptr);
}

TEST_F(CabTest, AFailedEngineAllocationLeavesTheOldEngineRunningAndReportsTheError) {
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 0.5f))));
  model.activate(false);
  constantResponse(40);
  // An impulse waiting to be handed over stays waiting when the next load
  // fails.
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 0.75f))));
  ASSERT_EQ(resources.handover.load(), Handover::kSwapReady);
  resources.failAllocations.store(true);
  VL::GP::setDebugOutputFunction([](const std::string&) {});
  EXPECT_FALSE(load(monoImpulse(decaying(20000, 0.25f, 0.999f))));
  VL::GP::setDebugOutputFunction(nullptr);
  EXPECT_EQ(resources.handover.load(), Handover::kSwapReady);
  resources.failAllocations.store(false);
  constantResponse(30);
  EXPECT_NEAR(constantResponse(1)[0], 0.75f, 1e-6f);
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 0.5f))));
  constantResponse(30);

  // A longer impulse needs a new working block, which cannot be had.
  resources.failAllocations.store(true);
  VL::GP::setDebugOutputFunction([](const std::string&) {});
  EXPECT_FALSE(load(monoImpulse(decaying(20000, 0.25f, 0.999f))));
  VL::GP::setDebugOutputFunction(nullptr);
  EXPECT_EQ(resources.lastError.load(), int32_t(ImpulseLoadError::kEngineFailed));
  EXPECT_EQ(resources.handover.load(), Handover::kIdle);
  std::vector<float> left, right;
  response(16, left, right);
  EXPECT_NEAR(left[0], 0.5f, 1e-6f);
  EXPECT_NEAR(left[1], 0.0f, 1e-6f);
  // With memory again the same impulse loads.
  resources.failAllocations.store(false);
  EXPECT_FALSE(load(monoImpulse(decaying(20000, 0.25f, 0.999f))));
  EXPECT_EQ(resources.lastError.load(), int32_t(ImpulseLoadError::kNone));
}

TEST_F(CabTest, AHeadlessHostWithStoppedAudioHoldsALoadForAtMostOneWaitSlice) {
  model.activate(false);
  constantResponse(40);
  // A hand-over that no audio block will run.
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 0.5f))));
  ASSERT_EQ(resources.handover.load(), Handover::kSwapReady);
  const auto slice = VL::DSP::ConvolutionBase::kLoaderWaitSlice;

  // Audio already known to be stopped: no wait at all.
  link.running.store(false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(load(monoImpulse(tap(16, 0, 0.4f))));
  EXPECT_LT(std::chrono::steady_clock::now() - start, slice);
  EXPECT_EQ(resources.handover.load(), Handover::kSwapReady);

  // Audio believed running until the idle tick clears the flag: the load
  // waits, and leaves within one slice of the flag going.
  link.running.store(true);
  source.set(monoImpulse(tap(16, 0, 0.3f)));
  model.requestRebuild();
  std::atomic<bool> finished{false};
  bool result = true;
  std::thread worker([&] {
    result = model.loadPendingImpulse();
    finished.store(true);
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(finished.load()) << "the load did not wait for the running hand-over";
  const auto stopped = std::chrono::steady_clock::now();
  link.running.store(false);
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, slice + 50ms);
  EXPECT_FALSE(result);
  EXPECT_FALSE(resources.rebuildPending.load());
  // The newest impulse waits for the audio thread.
  EXPECT_EQ(resources.handover.load(), Handover::kSwapReady);
  constantResponse(30);
  std::vector<float> left, right;
  response(16, left, right);
  EXPECT_NEAR(left[0], 0.3f, 1e-6f);
}

TEST_F(CabTest, WithStereoOffTheEnginesGetTheMonoSumAndWithStereoOnEachChannel) {
  // Until its rebuild has handed over, an engine with a one-channel impulse
  // gets the mono sum even with Stereo on, not the left channel alone.
  ASSERT_FALSE(load(monoImpulse(tap(16, 0, 1.0f))));
  model.activate(false);
  constantResponse(40);
  model.setParamStereo(true);
  {
    std::vector<float> inL(kBlock, 0.8f), inR(kBlock, -0.2f), outL(kBlock), outR(kBlock);
    block(inL.data(), inR.data(), outL.data(), outR.data());
    EXPECT_NEAR(outL[5], 0.3f, 1e-6f);
    EXPECT_NEAR(outR[5], 0.3f, 1e-6f);
  }
  model.setParamStereo(false);
  model.deactivate(false);

  ASSERT_FALSE(load(stereoImpulse(tap(16, 0, 1.0f), tap(16, 0, 1.0f))));
  EXPECT_EQ(resources.loadedChannels.load(), 2);
  model.activate(false);
  constantResponse(40);
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    inL[size_t(i)] = std::sin(0.1f * float(i));
    inR[size_t(i)] = 0.25f - 0.003f * float(i);
  }
  block(inL.data(), inR.data(), outL.data(), outR.data());
  for (int i = 0; i < kBlock; ++i) {
    const float mono = (inL[size_t(i)] + inR[size_t(i)]) / 2.0f;
    ASSERT_NEAR(outL[size_t(i)], mono, 1e-6f) << i;
    ASSERT_NEAR(outR[size_t(i)], mono, 1e-6f) << i;
  }

  model.setParamStereo(true);
  EXPECT_FALSE(model.loadPendingImpulse());
  constantResponse(40);
  block(inL.data(), inR.data(), outL.data(), outR.data());
  for (int i = 0; i < kBlock; ++i) {
    ASSERT_NEAR(outL[size_t(i)], inL[size_t(i)], 1e-6f) << i;
    ASSERT_NEAR(outR[size_t(i)], inR[size_t(i)], 1e-6f) << i;
  }

  // A mono impulse with Stereo on runs on two channels as well.
  EXPECT_FALSE(load(monoImpulse(tap(16, 0, 1.0f))));
  EXPECT_EQ(resources.loadedChannels.load(), 2);
}

TEST_F(CabTest, VolumeLearningEndsAfterFiveSecondsOfSamplesAndSetsTheVolume) {
  // Off: learning does not start, only the countdown is cleared.
  model.learnVolume(true);
  EXPECT_FALSE(model.isLearningVolume());
  EXPECT_EQ(model.learnCountdown(), 0);

  model.activate(false);
  constantResponse(40);
  model.learnVolume(true);
  ASSERT_TRUE(model.isLearningVolume());
  EXPECT_EQ(model.learnLength(), 441000);
  EXPECT_EQ(model.getVolume(), 1.0f);
  // Volume changes are ignored while learning.
  model.setParamVolume(0.1f);
  EXPECT_EQ(model.getVolume(), 1.0f);

  // A constant 1 through a unit impulse: the first block's peak at +9 dB
  // brings the gain down to -6 dBFS.
  std::vector<float> ones(kBlock, 1.0f), l(kBlock), r(kBlock);
  auto run = [&](int32_t frames) { block(ones.data(), ones.data(), l.data(), r.data(), frames); };
  run(kBlock);
  EXPECT_NEAR(model.currentGain(), 0.5011872f, 1e-6f);
  for (int b = 1; b < 3445; ++b) run(kBlock);
  run(40);  // 441,000 samples: the countdown is at 0, not below
  EXPECT_TRUE(model.isLearningVolume());
  run(1);
  EXPECT_FALSE(model.isLearningVolume());
  // -6 dB in -21 .. +9 dB.
  EXPECT_NEAR(model.getVolume(), 0.5f, 1e-5f);
  EXPECT_NEAR(model.outputGainRamp().target, 0.5011872f, 1e-4f);

  // Deactivating ends a learning in progress.
  model.learnVolume(true);
  ASSERT_TRUE(model.isLearningVolume());
  model.deactivate(true);
  EXPECT_FALSE(model.isLearningVolume());
}

// Output gain from a per-sample reference of the ramp: a new target starts
// from the value three samples ahead (the last lane) and moves by one step
// per frame; the ramp lands on its target after its block count.
TEST_F(CabTest, EveryBlockLengthAdvancesTheOutputGainOneStepPerFrame) {
  model.activate(false);
  for (const int32_t frames : {1, 37, 128}) {
    SCOPED_TRACE(frames);
    model.setParamVolume(kUnityVolume);
    constantResponse(40);
    struct {
      double next = 1.0, step = 0.0, target = 1.0;
      int countdown = 0;
    } ref;
    std::vector<float> ones(size_t(frames), 1.0f), l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    const float targets[] = {0.0f, 0.9f, 0.35f};
    for (int b = 0; b < 60; ++b) {
      if (b % 20 == 0) {
        const float v = targets[b / 20];
        model.setParamVolume(v);
        ref.target = model.outputGainRamp().target;
        const double from = ref.next + 3.0 * ref.step;
        ref.step = (ref.target - from) * double(model.rampStep());
        ref.next = from;
        ref.countdown = model.rampBlocks();
      } else if (ref.countdown > 0 && --ref.countdown == 0) {
        ref.next = ref.target;
        ref.step = 0.0;
      }
      block(ones.data(), ones.data(), l.data(), r.data(), frames);
      for (int32_t i = 0; i < frames; ++i) {
        ASSERT_NEAR(l[size_t(i)], ref.next, 2e-5) << "block " << b << " frame " << i;
        ref.next += ref.step;
      }
    }
  }
}

TEST_F(CabTest, ListenersHearTheCabinetWhileTheModelRunsAndTheSwitchOffWhenItStops) {
  struct Listener : VL::DSP::CabinetListener {
    void notifyCabinet(int32_t message, const void* data) noexcept override {
      messages.push_back(message);
      datas.push_back(data);
    }
    std::vector<int32_t> messages;
    std::vector<const void*> datas;
  } listener;
  EXPECT_EQ(resources.listenerCount(), 0);
  ASSERT_TRUE(resources.addListener(&listener));
  EXPECT_FALSE(resources.addListener(&listener));

  static const int cabinet = 5;
  model.selectCabinet(12, &cabinet);
  EXPECT_TRUE(resources.rebuildPending.load());
  EXPECT_TRUE(listener.messages.empty());  // not running: nobody is told
  model.activate(true);
  ASSERT_EQ(listener.messages, std::vector<int32_t>{12});
  EXPECT_EQ(listener.datas[0], &cabinet);
  // A change while running is told at the next block.
  model.selectCabinet(13, nullptr);
  EXPECT_EQ(listener.messages.size(), 1u);
  model.advanceBlock();
  EXPECT_EQ(listener.messages, (std::vector<int32_t>{12, 13}));
  model.advanceBlock();
  EXPECT_EQ(listener.messages.size(), 2u);
  model.deactivate(true);
  EXPECT_EQ(listener.messages.back(), VL::DSP::ConvolutionCabBase::kSwitchedOffMessage);
  EXPECT_EQ(listener.datas.back(), nullptr);

  // A fresh initialisation starts with an empty list.
  model.release();
  ASSERT_TRUE(model.initialize());
  EXPECT_EQ(resources.listenerCount(), 0);
}

TEST_F(CabTest, RequestsWakeTheWorkerAndARequestWhileOneIsPendingRestartsItsPass) {
  link.wakes.store(0);
  link.signals.store(0);
  model.requestRebuild();
  EXPECT_TRUE(resources.rebuildPending.load());
  EXPECT_FALSE(resources.restartRequest.load());
  EXPECT_EQ(link.wakes.load(), 1);
  EXPECT_EQ(link.signals.load(), 0);
  model.requestRebuild();
  EXPECT_TRUE(resources.restartRequest.load());
  EXPECT_TRUE(resources.loaderEnabled.load());
  EXPECT_EQ(link.wakes.load(), 2);
  EXPECT_EQ(link.signals.load(), 1);

  // One pass answers both, with the parameters as they are when it starts.
  const int fills = source.fills.load();
  EXPECT_FALSE(model.loadPendingImpulse());
  EXPECT_EQ(source.fills.load(), fills + 1);
  ASSERT_FALSE(resources.rebuildPending.load());

  // Only a tempo-dependent model asks on a new tempo, once per tempo.
  model.tempoChanged(120.0);
  EXPECT_FALSE(resources.rebuildPending.load());
  model.setTempoDependentForTest(true);
  model.tempoChanged(120.0);
  EXPECT_TRUE(resources.rebuildPending.load());
  model.loadPendingImpulse();
  model.tempoChanged(120.0);
  EXPECT_FALSE(resources.rebuildPending.load());

  // Aborting cancels a hand-over and disables the loader.
  resources.handover.store(Handover::kSwapReady);
  model.abortLoading(true);
  EXPECT_EQ(resources.handover.load(), Handover::kIdle);
  EXPECT_FALSE(resources.loaderEnabled.load());
  EXPECT_TRUE(resources.restartRequest.load());

  // Without a link a request is only recorded.
  resources.setWorkerLink(nullptr);
  const int wakes = link.wakes.load();
  model.requestRebuild();
  EXPECT_EQ(link.wakes.load(), wakes);
  EXPECT_TRUE(resources.rebuildPending.load());
}

TEST_F(CabTest, DeactivatingTheCabinetWithFadeRampsTheRoomOutOverTwentyMillisecondsThenTurnsItOff) {
  model.setParamAir(0.5f);
  model.activate(false);
  constantResponse(20);
  ASSERT_TRUE(model.room().isProcessing());
  EXPECT_NEAR(model.room().levelRamp().current[0], 0.35f, 1e-6f);
  model.deactivate(true);
  std::vector<float> levels;
  for (int b = 0; b < 16; ++b) {
    constantResponse(1);
    levels.push_back(model.room().levelRamp().current[0]);
    if (b < 13) {
      EXPECT_EQ(model.room().state(), VL::DSP::EffectBase::FadingOut) << b;
      EXPECT_EQ(model.state(), VL::DSP::EffectBase::FadingOut) << b;
    }
  }
  for (size_t b = 1; b < 13; ++b) EXPECT_LT(levels[b], levels[b - 1]) << b;
  EXPECT_EQ(model.room().state(), VL::DSP::EffectBase::Off);
  EXPECT_EQ(model.state(), VL::DSP::EffectBase::Off);
  EXPECT_EQ(model.room().levelRamp().current[0], 0.0f);
}

// The audio callbacks while the worker is inside a load and holds the
// engine mutex: they finish the hand-over already under way, never wait
// and never touch the heap.
TEST_F(CabTest, TheAudioCallbacksNeitherAllocateNorWaitWhileTheWorkerHoldsTheEngines) {
  model.activate(false);
  constantResponse(40);
  ASSERT_FALSE(load(monoImpulse(tap(64, 0, 0.25f))));
  ASSERT_EQ(resources.handover.load(), Handover::kSwapReady);

  source.set(monoImpulse(tap(64, 0, 0.125f)));
  source.closeGate();
  model.requestRebuild();
  std::thread worker([&] { model.loadPendingImpulse(); });
  ASSERT_TRUE(source.waitUntilHeld(5s));
  std::unique_lock<std::mutex> engines(resources.engineMutex);

  std::vector<float> ones(kBlock, 1.0f), l(kBlock), r(kBlock);
  std::vector<int32_t> states;
  states.reserve(64);
  uint64_t allocations = 0;
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int b = 0; b < 40; ++b) {
      block(ones.data(), ones.data(), l.data(), r.data());
      states.push_back(resources.handover.load());
    }
    model.setParamVolume(0.5f);
    model.learnVolume(true);
    model.learnVolume(false);
    model.requestRebuild();
    model.reset();
    model.deactivate(true);
    model.activate(true);
    model.advanceBlock();
    allocations = counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(states[0], Handover::kSwapReady);
  EXPECT_EQ(states[20], Handover::kCrossfading);
  EXPECT_EQ(states.back(), Handover::kIdle);
  engines.unlock();
  source.openGate();
  worker.join();
}

// A cabinet that has no response yet never passes the signal it exists to
// filter: it is muted until the first response is handed over, and then
// fades in through the hand-over (the input here is an "amplifier" sine, the
// response a tap of 0.25: anything above a quarter of the input is the input
// leaking through). A subclass with nothing to play leaves the engines alone,
// before the first response and after it.
class CabWithoutResponse : public ::testing::Test {
 protected:
  void SetUp() override {
    resources.setWorkerLink(&link);
    model.attachResources(&resources);
    source.set(nothing());
    ASSERT_TRUE(model.initialize());
    model.prepare(kRate, kBlock, 1);
    model.setParamVolume(kUnityVolume);
    model.setParamAir(0.0f);
    model.wakeLoader(false);
    // The prepare's request finds nothing to play: answered, nothing loaded,
    // nothing refused.
    EXPECT_FALSE(model.loadPendingImpulse());
    EXPECT_FALSE(resources.rebuildPending.load());
    EXPECT_EQ(resources.completedLoads.load(), 0u);
    EXPECT_EQ(resources.refusedLoads.load(), 0u);
  }
  void TearDown() override { model.release(); }

  static ImpulseRecipe nothing() {
    ImpulseRecipe r;
    r.kind = ImpulseRecipe::kNothing;
    return r;
  }
  // `blocks` blocks of a sine of amplitude 1 in both channels, as the rack
  // runs a cabinet (an Off one passes its input); the largest output of
  // each block.
  std::vector<float> play(int blocks) {
    std::vector<float> peaks;
    std::vector<float> in(kBlock), l(kBlock), r(kBlock);
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < kBlock; ++i) in[size_t(i)] = std::sin(0.05f * float(frame_++));
      l = in;
      r = in;
      const float* ip[2] = {in.data(), in.data()};
      float* op[2] = {l.data(), r.data()};
      if (model.isProcessing()) {
        model.advanceBlock();
        model.processBlock(ip, op, kBlock);
      }
      float peak = 0.0f;
      for (int i = 0; i < kBlock; ++i) peak = std::max({peak, std::fabs(l[size_t(i)]), std::fabs(r[size_t(i)])});
      peaks.push_back(peak);
    }
    return peaks;
  }

  TestResources resources;
  TestLink link;
  ImpulseSource source;
  TestCab model{&source};
  int64_t frame_ = 0;
};

TEST_F(CabWithoutResponse, IsMutedUntilItsFirstResponseAndThenFadesIn) {
  model.activate(false);
  for (float peak : play(40)) ASSERT_EQ(peak, 0.0f) << "the input passed a cabinet without a response";

  source.set(monoImpulse(tap(64, 0, 0.25f)));
  model.requestRebuild();
  ASSERT_FALSE(model.loadPendingImpulse());
  const std::vector<float> peaks = play(40);
  // 14 blocks of warm-up (the placeholder still heard), 14 of crossfade
  // from silence, then the response alone.
  for (int b = 0; b < 40; ++b) {
    if (b < 14) {
      EXPECT_EQ(peaks[size_t(b)], 0.0f) << b;
    }
    EXPECT_LE(peaks[size_t(b)], 0.25f + 1e-5f) << b;
    if (b > 14 && b < 28) {
      EXPECT_GE(peaks[size_t(b)], peaks[size_t(b - 1)] - 1e-6f) << b;
    }
  }
  EXPECT_NEAR(peaks.back(), 0.25f, 0.01f);
  EXPECT_FALSE(resources.placeholder[resources.activeIndex.load()].load());

  // Nothing to play later (responses lost at a new rate, say): the previous
  // response holds.
  source.set(nothing());
  model.requestRebuild();
  EXPECT_FALSE(model.loadPendingImpulse());
  EXPECT_EQ(resources.handover.load(), Handover::kIdle);
  EXPECT_NEAR(play(4).back(), 0.25f, 0.01f);
}

// Switched on with a fade for the first time while it has no response, the
// cabinet fades in from silence, not from its dry input (which was never
// heard through it). Once it has played, a switch-off and on crossfades with
// the dry pair as a bypass does.
TEST_F(CabWithoutResponse, FirstStartWithAFadeBeginsInSilenceNotWithTheDryInput) {
  model.activate(true);
  for (float peak : play(20)) ASSERT_EQ(peak, 0.0f) << "the dry input was faded out through the cabinet";

  source.set(monoImpulse(tap(64, 0, 0.25f)));
  model.requestRebuild();
  ASSERT_FALSE(model.loadPendingImpulse());
  play(40);
  model.deactivate(true);
  std::vector<float> peaks = play(20);
  EXPECT_NEAR(peaks.back(), 1.0f, 0.01f) << "switched off, the input passes";
  model.activate(true);
  peaks = play(20);
  EXPECT_GT(peaks.front(), 0.9f) << "a later start crossfades from the dry pair";
  EXPECT_NEAR(peaks.back(), 0.25f, 0.01f);
}
