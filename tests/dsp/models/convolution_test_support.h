#pragma once

// A small cabinet model for the tests of the convolution bases, with an
// impulse the test sets from any thread, the rack side of the hand-over
// (worker wake-ups, the loader event, the audio-running and quit flags) as
// a test link over the real auto-reset event and background worker, and a
// fixture that owns the resources.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "dsp/models/convolution/convolution_cab_base.h"
#include "host/core/audio_worker.h"

namespace convolution_test {

using VL::DSP::ConvolutionResources;
using Handover = VL::DSP::ConvolutionResources::Handover;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
// The cabinet range of the tests (-21 .. +9 dB): Volume 0.7 is 0 dB.
constexpr float kMinDb = -21.0f;
constexpr float kMaxDb = 9.0f;
constexpr float kUnityVolume = 0.7f;

// What fillImpulse gives.
struct ImpulseRecipe {
  // kNothing: nothing to play yet (fillImpulse answers false).
  enum Kind { kSamples, kThrow, kHugeBorrowed, kNothing };
  Kind kind = kSamples;
  int id = 0;  // the test's name for it
  double rate = kRate;
  bool stereo = false;
  uint32_t channels = 1;
  std::vector<float> left;   // the impulse (its length is the frame count)
  std::vector<float> right;  // the second channel, when there is one
};

// A single tap of `value` at `position` in `frames` frames.
inline std::vector<float> tap(int32_t frames, int32_t position, float value) {
  std::vector<float> h(size_t(frames), 0.0f);
  if (position >= 0 && position < frames) h[size_t(position)] = value;
  return h;
}

inline ImpulseRecipe monoImpulse(std::vector<float> h, double rate = kRate) {
  ImpulseRecipe s;
  s.rate = rate;
  s.left = std::move(h);
  return s;
}

inline ImpulseRecipe stereoImpulse(std::vector<float> left, std::vector<float> right, double rate = kRate) {
  ImpulseRecipe s;
  s.rate = rate;
  s.stereo = true;
  s.channels = 2;
  s.left = std::move(left);
  s.right = std::move(right);
  return s;
}

// The impulse the model plays, set by the test on any thread and read by
// fillImpulse on the worker (a snapshot under a lock, as a subclass takes
// it). A gate can hold the worker inside fillImpulse.
class ImpulseSource {
 public:
  void set(ImpulseRecipe recipe) {
    std::lock_guard<std::mutex> lock(mutex_);
    recipe_ = std::make_shared<const ImpulseRecipe>(std::move(recipe));
  }
  std::shared_ptr<const ImpulseRecipe> snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recipe_;
  }
  // The next fillImpulse calls wait (after taking their snapshot) until
  // the gate opens.
  void closeGate() {
    std::lock_guard<std::mutex> lock(gateMutex_);
    gateClosed_ = true;
  }
  void openGate() {
    {
      std::lock_guard<std::mutex> lock(gateMutex_);
      gateClosed_ = false;
    }
    gateChanged_.notify_all();
  }
  // True once a fillImpulse waits at the gate.
  bool waitUntilHeld(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(gateMutex_);
    return gateChanged_.wait_for(lock, timeout, [this] { return waiting_ > 0; });
  }
  void passGate() {
    std::unique_lock<std::mutex> lock(gateMutex_);
    if (!gateClosed_) return;
    ++waiting_;
    gateChanged_.notify_all();
    gateChanged_.wait(lock, [this] { return !gateClosed_; });
    --waiting_;
  }
  std::atomic<int> fills{0};
  std::atomic<int> lastFilled{-1};  // the id of the impulse built last

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const ImpulseRecipe> recipe_ = std::make_shared<const ImpulseRecipe>(monoImpulse({1.0f}));
  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  bool gateClosed_ = false;
  int waiting_ = 0;
};

// A cabinet whose impulse comes from an ImpulseSource.
class TestCab final : public VL::DSP::ConvolutionCabBase {
 public:
  using CopiedAsImage = TestCab;

  explicit TestCab(ImpulseSource* source) noexcept : ConvolutionCabBase(kMinDb, kMaxDb, true), source_(source) {}
  void reset() { onReset(); }
  void selectCabinet(int32_t message, const void* data) { cabinetChanged(message, data); }
  void setTempoDependentForTest(bool on) { setTempoDependent(on); }

 protected:
  bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) override {
    std::shared_ptr<const ImpulseRecipe> recipe = source_->snapshot();
    source_->fills.fetch_add(1);
    source_->lastFilled.store(recipe->id);
    source_->passGate();
    if (recipe->kind == ImpulseRecipe::kThrow) throw std::runtime_error("no impulse");
    if (recipe->kind == ImpulseRecipe::kNothing) return false;
    sampleRate = recipe->rate;
    stereo = recipe->stereo;
    if (recipe->kind == ImpulseRecipe::kHugeBorrowed) {
      // A frame count far beyond the samples behind it: the checks must
      // refuse it before anything reads them.
      static float few[4] = {};
      static float* pointers[1] = {few};
      block.borrow(pointers, uint32_t(VL::DSP::kMaxImpulseLength) + 1u, true);
      block.channelCount = 1;
      return true;
    }
    const uint32_t frames = uint32_t(recipe->left.size());
    block.resizeIfChanged(recipe->channels, frames);
    if (frames == 0) return true;
    std::copy(recipe->left.begin(), recipe->left.end(), block.channel(0));
    if (recipe->channels > 1) {
      std::vector<float> right = recipe->right;
      right.resize(frames, 0.0f);
      std::copy(right.begin(), right.end(), block.channel(1));
    }
    return true;
  }

 private:
  ImpulseSource* source_;
};

// The rack side: the loader event is the rack's auto-reset event, wake-ups
// go to a background worker when one is attached (and are counted).
class TestLink final : public VL::DSP::ImpulseWorkerLink {
 public:
  void wakeWorker() noexcept override {
    wakes.fetch_add(1);
    if (VL::ORA::AUDIO::AudioBackgroundThread* w = worker.load()) w->wake();
  }
  void signalLoader() noexcept override {
    signals.fetch_add(1);
    event.set();
  }
  bool consumeLoaderSignal() noexcept override { return event.tryWait(); }
  bool waitLoader(std::chrono::milliseconds timeout) override {
    waits.fetch_add(1);
    return event.waitFor(timeout);
  }
  bool audioRunning() const noexcept override { return running.load(); }
  bool quitting() const noexcept override { return quit.load(); }

  VL::ORA::AUDIO::AutoResetEvent event;
  std::atomic<VL::ORA::AUDIO::AudioBackgroundThread*> worker{nullptr};
  std::atomic<bool> running{false};
  std::atomic<bool> quit{false};
  std::atomic<int> wakes{0};
  std::atomic<int> signals{0};
  std::atomic<int> waits{0};
};

// Engines whose working block cannot be had while `failing` is set.
class FailingConvolver final : public VL::DSP::Convolver {
 public:
  explicit FailingConvolver(const std::atomic<bool>* failing) : failing_(failing) {}

 protected:
  void* allocateBlock(std::size_t bytes) noexcept override {
    return failing_->load() ? nullptr : Convolver::allocateBlock(bytes);
  }

 private:
  const std::atomic<bool>* failing_;
};

class TestResources final : public ConvolutionResources {
 public:
  std::atomic<bool> failAllocations{false};

 protected:
  std::unique_ptr<VL::DSP::Convolver> makeEngine() override {
    return std::make_unique<FailingConvolver>(&failAllocations);
  }
};

// Resources, link, source and one model, initialised and prepared at
// 88.2 kHz with 128-frame blocks, Volume at 0 dB, the loader enabled.
class CabFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resources.setWorkerLink(&link);
    model.attachResources(&resources);
    ASSERT_TRUE(model.initialize());
    model.prepare(kRate, kBlock, 1);
    model.setParamVolume(kUnityVolume);
    model.wakeLoader(false);
    // The request of the prepare loads the default impulse (one frame of 1).
    ASSERT_FALSE(model.loadPendingImpulse());
  }
  void TearDown() override { model.release(); }

  // Loads `recipe` through one worker pass on this thread.
  bool load(ImpulseRecipe recipe) {
    source.set(std::move(recipe));
    model.requestRebuild();
    return model.loadPendingImpulse();
  }
  // One block on the audio side: the per-block step, then the loop.
  void block(const float* left, const float* right, float* outLeft, float* outRight, int32_t frames = kBlock) {
    const float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    model.advanceBlock();
    model.processBlock(in, out, frames);
  }
  // Silent blocks until the ramps have settled.
  void settle(int blocks = 40) {
    std::vector<float> zero(kBlock, 0.0f), l(kBlock), r(kBlock);
    for (int b = 0; b < blocks; ++b) block(zero.data(), zero.data(), l.data(), r.data());
  }
  // The model's response to a unit impulse in both channels over `frames`
  // frames (in blocks of 128), after its ramps have settled.
  void response(int32_t frames, std::vector<float>& left, std::vector<float>& right) {
    settle();
    left.assign(size_t(frames), 0.0f);
    right.assign(size_t(frames), 0.0f);
    std::vector<float> in(kBlock, 0.0f);
    for (int32_t done = 0; done < frames; done += kBlock) {
      std::fill(in.begin(), in.end(), 0.0f);
      if (done == 0) in[0] = 1.0f;
      std::vector<float> l(kBlock), r(kBlock);
      block(in.data(), in.data(), l.data(), r.data());
      for (int32_t i = 0; i < kBlock && done + i < frames; ++i) {
        left[size_t(done + i)] = l[size_t(i)];
        right[size_t(done + i)] = r[size_t(i)];
      }
    }
  }

  TestResources resources;
  TestLink link;
  ImpulseSource source;
  TestCab model{&source};
};

}  // namespace convolution_test
