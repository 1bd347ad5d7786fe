#include "dsp/base/dsp_core_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/alloc_counter.h"

using VL::DSP::EffectBase;
using VL::DSP::IDSPCoreToEffectBaseAdapter;
using VL::FXPLUGIN::CoreParameterStore;
using VL::FXPLUGIN::IDSPCore;
using VL::FXPLUGIN::IDSPCore4Samplaro;

namespace {

// A core that records its calls and outputs a constant wet signal of 1, so
// that with a silent dry input every output sample shows the wet gain.
class FakeCore : public IDSPCore {
 public:
  std::vector<std::string> calls;
  bool recording = true;
  bool wantsTempo = false;
  bool wantsPosition = false;
  double tempo = 0.0;
  double position = -1.0;
  bool playing = false;
  int32_t largestBlock = 0;
  int32_t prepared = 0;
  CoreParameterStore<3> parameters;

  bool initialize() override {
    log("initialize");
    return true;
  }
  void release() override { log("release"); }
  bool prepare(float, int32_t maxBlockSize) override {
    log("prepare " + std::to_string(maxBlockSize));
    prepared = maxBlockSize;
    return true;
  }
  void enable() noexcept override { log("enable"); }
  void bypass() noexcept override { log("bypass"); }
  void reset() override { log("reset"); }
  void process(float* const*, float* const* outputs, int32_t frames) noexcept override {
    largestBlock = std::max(largestBlock, frames);
    for (int c = 0; c < 2; ++c) std::fill(outputs[c], outputs[c] + frames, 1.0f);
  }
  void endOfBlock() noexcept override {}
  void setParameter(int32_t index, float value) noexcept override { parameters.set(index, value); }
  float getParameter(int32_t index) noexcept override { return parameters.get(index); }
  bool needsTempo() const override { return wantsTempo; }
  void setTempo(double bpm) noexcept override { tempo = bpm; }
  bool needsPosition() const override { return wantsPosition; }
  void setPosition(double quarterNotes, bool isPlaying) noexcept override {
    position = quarterNotes;
    playing = isPlaying;
  }

 private:
  void log(const std::string& call) {
    if (recording) calls.push_back(call);
  }
};

using Adapter = IDSPCoreToEffectBaseAdapter<FakeCore>;

// Two silent channels of `frames` samples, processed in place.
struct Block {
  explicit Block(int32_t frames) : left(size_t(frames), 0.0f), right(size_t(frames), 0.0f) {}
  void silence() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
  }
  float* const* channels() {
    pointers[0] = left.data();
    pointers[1] = right.data();
    return pointers;
  }
  std::vector<float> left, right;
  float* pointers[2] = {};
};

// One block through the adapter the way the binding runs it.
std::vector<float> runBlock(Adapter& adapter, int32_t frames) {
  Block block(frames);
  adapter.process(block.channels(), block.channels(), frames);
  adapter.endOfBlock();
  return block.left;
}

class CoreAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(adapter.initialize());
    adapter.prepare(88200, 128, 1);
    adapter.core().calls.clear();
  }
  std::vector<std::string>& calls() { return adapter.core().calls; }

  Adapter adapter;
};

TEST(CoreAdapterLifecycleTest, HooksDriveTheCoreInTheContractsOrder) {
  Adapter adapter;
  ASSERT_TRUE(adapter.initialize());
  EXPECT_EQ(adapter.core().calls, (std::vector<std::string>{"initialize", "bypass"}));
  EXPECT_EQ(adapter.fadeGain()[3], 0.0f);
  EXPECT_TRUE(adapter.fadeToBypass());
  adapter.core().calls.clear();
  adapter.prepare(88200, 128, 1);
  adapter.prepare(88200, 128, 1);
  EXPECT_EQ(adapter.core().calls, (std::vector<std::string>{"prepare 128", "reset", "reset"}));
  EXPECT_EQ(adapter.fadePeriodBlocks(), 14);
  EXPECT_FLOAT_EQ(adapter.fadeStep(), 1.0f / 1792.0f);
  adapter.core().calls.clear();
  adapter.activate(false);
  adapter.deactivate(false);
  adapter.activate(true);
  adapter.deactivate(true);
  adapter.release();
  // A fade-out keeps the core running: no bypass until it ends.
  EXPECT_EQ(adapter.core().calls, (std::vector<std::string>{"enable", "bypass", "enable", "release"}));
}

TEST_F(CoreAdapterTest, AFadeInLasts14BlocksAndEndsAtExactlyOne) {
  adapter.activate(true);
  EXPECT_EQ(calls(), std::vector<std::string>{"enable"});
  for (int block = 1; block <= 14; ++block) {
    EXPECT_TRUE(adapter.fading()) << block;
    const std::vector<float> out = runBlock(adapter, 128);
    EXPECT_NEAR(out.back(), float(block * 128 - 1) / 1792.0f, 1e-5f);
  }
  EXPECT_FALSE(adapter.fading());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(adapter.fadeGain()[k], 1.0f);
  const std::vector<float> out = runBlock(adapter, 128);
  for (float v : out) ASSERT_EQ(v, 1.0f);
}

TEST_F(CoreAdapterTest, AFadeOutKeepsTheCoreEnabledUntilItsLastBlockThenTurnsOff) {
  adapter.activate(false);
  calls().clear();
  adapter.deactivate(true);
  EXPECT_EQ(adapter.state(), EffectBase::FadingOut);
  for (int block = 1; block <= 13; ++block) {
    runBlock(adapter, 128);
    EXPECT_EQ(adapter.state(), EffectBase::FadingOut) << block;
  }
  EXPECT_TRUE(calls().empty());
  const std::vector<float> last = runBlock(adapter, 128);
  EXPECT_NEAR(last.back(), 1.0f / 1792.0f, 1e-5f);
  EXPECT_EQ(adapter.state(), EffectBase::Off);
  EXPECT_EQ(calls(), std::vector<std::string>{"bypass"});
  for (int k = 0; k < 4; ++k) EXPECT_EQ(adapter.fadeGain()[k], 0.0f);
}

TEST_F(CoreAdapterTest, ActivatingDuringAFadeOutTurnsItRoundFromTheGainReached) {
  adapter.activate(false);
  adapter.deactivate(true);
  for (int block = 0; block < 5; ++block) runBlock(adapter, 128);
  const float from = adapter.fadeGain()[3];
  adapter.activate(true);
  EXPECT_EQ(adapter.state(), EffectBase::Active);
  EXPECT_EQ(adapter.fadeBlocksLeft(), 14);
  const float d = (1.0f - from) * adapter.fadeStep();
  EXPECT_FLOAT_EQ(adapter.fadeGain()[0], from);
  EXPECT_FLOAT_EQ(adapter.fadeGain()[1], from + d);
  std::vector<float> out;
  for (int block = 0; block < 14; ++block) {
    const std::vector<float> b = runBlock(adapter, 128);
    out.insert(out.end(), b.begin(), b.end());
  }
  for (size_t i = 1; i < out.size(); ++i) ASSERT_GT(out[i], out[i - 1]);
  EXPECT_FALSE(adapter.fading());
  EXPECT_EQ(adapter.fadeGain()[0], 1.0f);
}

TEST_F(CoreAdapterTest, BlocksOfAnyLengthDuringACrossfadeFollowThePerSampleGain) {
  // Per-sample reference: the gain of frame k of the fade is g0 + k d.
  adapter.activate(false);
  adapter.deactivate(true);
  const double g0 = adapter.fadeGain()[0];
  const double d = (0.0 - g0) * double(adapter.fadeStep());
  const int32_t sizes[] = {5, 3, 128, 7, 1, 2, 128, 4, 6};
  int64_t frame = 0;
  for (int32_t frames : sizes) {
    SCOPED_TRACE(frames);
    const std::vector<float> out = runBlock(adapter, frames);
    for (int32_t i = 0; i < frames; ++i, ++frame) ASSERT_NEAR(out[size_t(i)], g0 + double(frame) * d, 1e-5) << i;
    // The next frame's gain has moved by exactly the frames processed.
    EXPECT_NEAR(adapter.fadeGain()[0], g0 + double(frame) * d, 1e-5);
  }
}

TEST_F(CoreAdapterTest, BlocksLongerThanThePreparedSizeReachTheCoreInPieces) {
  adapter.activate(false);
  adapter.deactivate(true);
  Block block(300);
  adapter.process(block.channels(), block.channels(), 300);
  EXPECT_EQ(adapter.core().largestBlock, 128);
  // The gain still falls frame by frame across the pieces.
  for (size_t i = 1; i < 300; ++i) ASSERT_LT(block.left[i], block.left[i - 1]);
  EXPECT_NEAR(block.left[299], 1.0f - 299.0f / 1792.0f, 1e-5f);
}

TEST_F(CoreAdapterTest, TimeNeedsAndTimeComeFromTheCore) {
  EXPECT_EQ(adapter.timeInfoNeeds(), 0);
  adapter.core().wantsTempo = true;
  EXPECT_EQ(adapter.timeInfoNeeds(), 1);
  adapter.core().wantsPosition = true;
  EXPECT_EQ(adapter.timeInfoNeeds(), 3);
  adapter.tempoChanged(97.5);
  adapter.positionChanged(12.25, true);
  EXPECT_EQ(adapter.core().tempo, 97.5);
  EXPECT_EQ(adapter.core().position, 12.25);
  EXPECT_TRUE(adapter.core().playing);
}

TEST_F(CoreAdapterTest, ProcessingAndSwitchingNeverAllocate) {
  Block block(128);
  adapter.core().recording = false;
  {
    ampora::test::ScopedAllocationCounter counter;
    adapter.activate(true);
    for (int i = 0; i < 20; ++i) {
      adapter.process(block.channels(), block.channels(), i % 2 == 0 ? 128 : 37);
      adapter.endOfBlock();
      if (i == 10) adapter.deactivate(true);
    }
    adapter.activate(false);
    adapter.deactivate(false);
    EXPECT_EQ(counter.allocations(), 0u);
  }
}

TEST(CoreAdapterLifecycleTest, WithoutADryBufferSwitchingHappensAtOnce) {
  Adapter adapter;
  ASSERT_TRUE(adapter.initialize());  // not prepared: no dry buffer
  adapter.activate(true);
  EXPECT_EQ(adapter.fadeGain()[0], 1.0f);
  Block block(4);
  adapter.process(block.channels(), block.channels(), 4);
  adapter.endOfBlock();
  EXPECT_EQ(block.left[0], 1.0f);
  EXPECT_FALSE(adapter.fading());
  adapter.deactivate(true);
  block.silence();
  adapter.process(block.channels(), block.channels(), 4);
  EXPECT_EQ(block.left[0], 0.0f);  // the dry signal
  adapter.endOfBlock();
  EXPECT_EQ(adapter.state(), EffectBase::Off);
}

class ExtensionCore : public IDSPCore4Samplaro {
 public:
  bool prepare(float, int32_t) override { return true; }
  void enable() noexcept override {}
  void bypass() noexcept override {}
  void process(float* const*, float* const*, int32_t) noexcept override {}
  void setParameter(int32_t, float) noexcept override {}
  float getParameter(int32_t) noexcept override { return 0.0f; }
  bool isActive() const override { return false; }
  void copyStateFrom(const IDSPCore4Samplaro&) override {}
  int64_t bypassAfterTail() override { return 0; }
};

TEST(CoreContractTest, ExtensionCoresReportTheChannelCountsTheyWereGiven) {
  ExtensionCore core;
  EXPECT_EQ(core.numInputs(), 0);
  EXPECT_EQ(core.numOutputs(), 0);
  EXPECT_EQ(core.reservedQuery(), 0);
  EXPECT_EQ(core.reservedQuery2(), 0);
  EXPECT_TRUE(core.setNumInputs(4));
  EXPECT_TRUE(core.setNumOutputs(2));
  EXPECT_FALSE(core.setNumInputs(17));
  EXPECT_FALSE(core.setNumOutputs(-1));
  EXPECT_EQ(core.numInputs(), 4);
  EXPECT_EQ(core.numOutputs(), 2);
}

TEST(CoreContractTest, ParameterIndexesOutsideTheSetAreRefused) {
  FakeCore core;
  struct Case {
    int32_t index;
    bool stored;
  } cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {INT32_MAX, false}, {INT32_MIN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    core.setParameter(c.index, 0.5f);
    EXPECT_EQ(core.getParameter(c.index), c.stored ? 0.5f : 0.0f);
    EXPECT_EQ(core.parameters.set(c.index, 0.25f), c.stored);
  }
}

}  // namespace
