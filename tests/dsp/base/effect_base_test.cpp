#include "dsp/base/effect_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/quiet_effect.h"

using VL::DSP::EffectBase;
using VL::DSP::ParameterRamp;

namespace {

// Records every hook with its arguments.
class RecordingEffect : public EffectBase {
 public:
  std::vector<std::string> calls;
  bool initResult = true;
  bool throwOnInitialize = false;

 protected:
  bool onInitialize() override {
    calls.push_back("initialize");
    if (throwOnInitialize) throw std::bad_alloc();
    return initResult;
  }
  void onRelease() override { calls.push_back("release"); }
  void onPrepare(float rate, int32_t blockSize, int32_t divisor) override {
    calls.push_back("prepare " + std::to_string(int(rate)) + " " + std::to_string(blockSize) + " " +
                    std::to_string(divisor));
  }
  void onReset() override { calls.push_back("reset"); }
  void onActivate(bool fade) noexcept override { calls.push_back(fade ? "activate fade" : "activate"); }
  void onDeactivate(bool fade) noexcept override { calls.push_back(fade ? "deactivate fade" : "deactivate"); }
};

struct Op {
  enum Kind { Initialize, Release, Prepare, Activate, Deactivate } kind;
  float rate = 0.0f;
  int32_t blockSize = 0;
  int32_t divisor = 1;
  bool fade = false;
};

Op init() { return {Op::Initialize}; }
Op release() { return {Op::Release}; }
Op prepare(float rate, int32_t blockSize, int32_t divisor = 1) { return {Op::Prepare, rate, blockSize, divisor}; }
Op activate(bool fade) { return {Op::Activate, 0, 0, 1, fade}; }
Op deactivate(bool fade) { return {Op::Deactivate, 0, 0, 1, fade}; }

// Runs one operation; the result of initialize, true for the others.
bool run(RecordingEffect& effect, const Op& op) {
  switch (op.kind) {
    case Op::Initialize:
      return effect.initialize();
    case Op::Release:
      effect.release();
      break;
    case Op::Prepare:
      effect.prepare(op.rate, op.blockSize, op.divisor);
      break;
    case Op::Activate:
      effect.activate(op.fade);
      break;
    case Op::Deactivate:
      effect.deactivate(op.fade);
      break;
  }
  return true;
}

struct LifecycleCase {
  const char* name;
  std::vector<Op> before;
  Op action;
  std::vector<std::string> hooks;  // called by the action
  bool result;                     // the action's result (initialize)
  EffectBase::InitState initState;
  EffectBase::EffectState state;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const LifecycleCase kLifecycle[] = {
    {"fresh initialize", {}, init(), {"initialize", "deactivate"}, true, EffectBase::Initialised, EffectBase::Off},
    {"second initialize", {init()}, init(), {}, false, EffectBase::Initialised, EffectBase::Off},
    {"initialize after prepare", {prepare(88200, 128)}, init(), {}, false, EffectBase::Prepared, EffectBase::Off},
    {"initialize after release",
     {init(), release()},
     init(),
     {"initialize", "deactivate"},
     true,
     EffectBase::Initialised,
     EffectBase::Off},
    {"release uninitialised", {}, release(), {}, true, EffectBase::Uninitialised, EffectBase::Off},
    {"release keeps the run state",
     {init(), activate(false)},
     release(),
     {"release"},
     true,
     EffectBase::Uninitialised,
     EffectBase::Active},
    {"first prepare",
     {init()},
     prepare(88200, 128),
     {"prepare 88200 128 1", "reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"prepare uninitialised",
     {},
     prepare(88200, 128),
     {"prepare 88200 128 1", "reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"same rate and size",
     {init(), prepare(88200, 128)},
     prepare(88200, 128),
     {"reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"new block size",
     {init(), prepare(88200, 128)},
     prepare(88200, 64),
     {"prepare 88200 64 1", "reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"new rate",
     {init(), prepare(88200, 128)},
     prepare(96000, 128),
     {"prepare 96000 128 1", "reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"new divisor only",
     {init(), prepare(88200, 128)},
     prepare(88200, 128, 2),
     {"reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"NaN rate is no change",
     {init(), prepare(88200, 128)},
     prepare(kNaN, 128),
     {"reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"NaN rate with a new size keeps the rate",
     {init(), prepare(88200, 128)},
     prepare(kNaN, 32),
     {"prepare 88200 32 1", "reset"},
     true,
     EffectBase::Prepared,
     EffectBase::Off},
    {"activate from off",
     {init()},
     activate(true),
     {"activate fade"},
     true,
     EffectBase::Initialised,
     EffectBase::Active},
    {"activate when active",
     {init(), activate(false)},
     activate(true),
     {},
     true,
     EffectBase::Initialised,
     EffectBase::Active},
    {"activate while fading out",
     {init(), activate(false), deactivate(true)},
     activate(true),
     {"activate fade"},
     true,
     EffectBase::Initialised,
     EffectBase::Active},
    {"activate without fade while fading out",
     {init(), activate(false), deactivate(true)},
     activate(false),
     {"activate"},
     true,
     EffectBase::Initialised,
     EffectBase::Active},
    {"deactivate with fade",
     {init(), activate(false)},
     deactivate(true),
     {"deactivate fade"},
     true,
     EffectBase::Initialised,
     EffectBase::FadingOut},
    {"deactivate without fade",
     {init(), activate(false)},
     deactivate(false),
     {"deactivate"},
     true,
     EffectBase::Initialised,
     EffectBase::Off},
    {"deactivate with fade twice",
     {init(), activate(false), deactivate(true)},
     deactivate(true),
     {},
     true,
     EffectBase::Initialised,
     EffectBase::FadingOut},
    {"deactivate without fade while fading",
     {init(), activate(false), deactivate(true)},
     deactivate(false),
     {"deactivate"},
     true,
     EffectBase::Initialised,
     EffectBase::Off},
    {"deactivate when off", {init()}, deactivate(false), {}, true, EffectBase::Initialised, EffectBase::Off},
};

TEST(EffectBaseTest, LifecycleCallsTheHooksTheStateMachineAllows) {
  for (const LifecycleCase& c : kLifecycle) {
    SCOPED_TRACE(c.name);
    RecordingEffect effect;
    for (const Op& op : c.before) run(effect, op);
    effect.calls.clear();
    EXPECT_EQ(run(effect, c.action), c.result);
    EXPECT_EQ(effect.calls, c.hooks);
    EXPECT_EQ(effect.initState(), c.initState);
    EXPECT_EQ(effect.state(), c.state);
  }
}

TEST(EffectBaseTest, InitializeResetsThePlaceholdersAndPrepareStoresTheValues) {
  RecordingEffect effect;
  effect.prepare(44100, 256, 2);
  effect.release();
  EXPECT_FALSE(effect.isProcessing());
  ASSERT_TRUE(effect.initialize());
  EXPECT_EQ(effect.sampleRate(), 1.0f);
  EXPECT_EQ(effect.blockSize(), 1);
  effect.prepare(88200, 128, 2);
  EXPECT_EQ(effect.sampleRate(), 88200.0f);
  EXPECT_EQ(effect.blockSize(), 128);
  EXPECT_EQ(effect.rateDivisor(), 2);
  effect.activate(true);
  EXPECT_TRUE(effect.isProcessing());
  effect.deactivate(true);
  EXPECT_TRUE(effect.isProcessing());
}

TEST(EffectBaseTest, AFailingInitializationIsReportedAndReleasedLater) {
  RecordingEffect effect;
  effect.throwOnInitialize = true;
  EXPECT_FALSE(effect.initialize());
  EXPECT_EQ(effect.calls, (std::vector<std::string>{"initialize", "deactivate"}));
  EXPECT_EQ(effect.initState(), EffectBase::Initialised);
  effect.calls.clear();
  effect.release();
  EXPECT_EQ(effect.calls, (std::vector<std::string>{"release"}));

  RecordingEffect refusing;
  refusing.initResult = false;
  EXPECT_FALSE(refusing.initialize());
}

TEST(EffectBaseTest, EffectsAreAllocatedOn64ByteBoundaries) {
  static_assert(alignof(EffectBase) == 64);
  for (int i = 0; i < 8; ++i) {
    auto effect = std::make_unique<RecordingEffect>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(effect.get()) % 64, 0u);
  }
}

// A model in the shape every model takes: lane 0 of its ramp is the bypass
// gain, the kernel adds the increments per sample, the end of each block
// advances the fade.
class FadingModel : public EffectBase {
 public:
  ParameterRamp<4> ramp;
  std::vector<float> gains;  // lane 0 at every processed sample

  void processBlock() {
    for (int32_t i = 0; i < blockSize(); ++i) {
      ramp.addIncrements();
      gains.push_back(ramp.current[0]);
    }
  }
  void endOfBlock() noexcept { advanceBypassFade(ramp); }

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float rate, int32_t blockSize, int32_t) override { ramp.setRampLength(rate, blockSize); }
  void onReset() override { ramp.snapToTargets(); }
  void onActivate(bool fade) noexcept override { ramp.applyBypassGain(0, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp.applyBypassGain(0, 0.0f, fade); }
};

// Runs blocks until the effect is off (at most `limit`); the number run.
int runUntilOff(FadingModel& model, int limit) {
  for (int block = 1; block <= limit; ++block) {
    model.processBlock();
    model.endOfBlock();
    if (!model.isProcessing()) return block;
  }
  return -1;
}

TEST(EffectBaseTest, AFadeAt88200And128FramesLasts14BlocksAndEndsOffInItsLastBlock) {
  FadingModel model;
  ASSERT_TRUE(model.initialize());
  model.prepare(88200, 128, 1);
  EXPECT_EQ(model.ramp.rampBlocks, 14);
  EXPECT_EQ(model.ramp.current[0], 0.0f);  // a fresh model is bypassed

  // Fade in: the first block end starts the ramp, 14 blocks later it lands.
  model.activate(true);
  for (int block = 0; block < 15; ++block) {
    model.processBlock();
    model.endOfBlock();
  }
  EXPECT_EQ(model.ramp.current[0], 1.0f);
  EXPECT_EQ(model.ramp.rampState, ParameterRamp<4>::kFinished);

  // Fade out: the first block still plays at full gain, the ramp starts at
  // its end; the gain then falls over 14 blocks (1,792 frames) and the block
  // in which the ramp lands is the one that turns the effect off.
  model.gains.clear();
  model.deactivate(true);
  EXPECT_EQ(model.state(), EffectBase::FadingOut);
  EXPECT_EQ(runUntilOff(model, 100), 15);
  ASSERT_EQ(model.gains.size(), 15u * 128u);
  for (size_t i = 0; i < 128; ++i) ASSERT_EQ(model.gains[i], 1.0f);
  size_t falling = 0;
  for (size_t i = 128; i < model.gains.size(); ++i) falling += model.gains[i] < 1.0f ? 1 : 0;
  EXPECT_EQ(falling, 1792u);
  EXPECT_NEAR(model.gains.back(), 0.0f, 1e-4f);
  EXPECT_EQ(model.ramp.current[0], 0.0f);
}

TEST(EffectBaseTest, FadeLengthsRoundTo20MillisecondsInWholeBlocks) {
  struct Case {
    float rate;
    int32_t blockSize;
    int32_t blocks;
  } cases[] = {{88200, 128, 14}, {176400, 128, 28}, {44100, 128, 7}, {88200, 64, 28}, {88200, 4096, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    FadingModel model;
    ASSERT_TRUE(model.initialize());
    model.prepare(c.rate, c.blockSize, 1);
    model.activate(false);
    model.deactivate(true);
    EXPECT_EQ(runUntilOff(model, 1000), c.blocks + 1);
  }
}

TEST(EffectBaseTest, ActivatingWhileFadingOutTurnsTheFadeRoundFromTheGainReached) {
  FadingModel model;
  ASSERT_TRUE(model.initialize());
  model.prepare(88200, 128, 1);
  model.activate(false);
  model.deactivate(true);
  for (int block = 0; block < 8; ++block) {
    model.processBlock();
    model.endOfBlock();
  }
  const float reached = model.ramp.current[0];
  EXPECT_GT(reached, 0.0f);
  EXPECT_LT(reached, 1.0f);
  // The change takes effect at the block's end: this block still falls,
  // then a full ramp length rises from the gain reached.
  model.activate(true);
  model.processBlock();
  model.endOfBlock();
  const float turned = model.ramp.current[0];
  EXPECT_LT(turned, reached);
  EXPECT_EQ(model.ramp.rampState, ParameterRamp<4>::kStarted);
  model.gains.clear();
  for (int block = 0; block < 14; ++block) {
    model.processBlock();
    model.endOfBlock();
  }
  for (size_t i = 1; i < model.gains.size(); ++i) ASSERT_GT(model.gains[i], model.gains[i - 1]);
  EXPECT_EQ(model.ramp.current[0], 1.0f);
  EXPECT_EQ(model.state(), EffectBase::Active);
}

// A model whose initialisation leaves its smoothed values as ramp targets
// (eleven parameter lanes and the bypass gain on lane 11), as setters do
// while a ramp is running.
class DefaultsModel : public EffectBase {
 public:
  ParameterRamp<12> ramp;

 protected:
  bool onInitialize() override {
    for (int i = 0; i < 11; ++i) ramp.setTarget(i, 0.1f * float(i + 1));
    return true;
  }
  void onRelease() override {}
  void onPrepare(float rate, int32_t blockSize, int32_t) override { ramp.setRampLength(rate, blockSize); }
  void onReset() override {}
  void onActivate(bool fade) noexcept override { ramp.applyBypassGain(11, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp.applyBypassGain(11, 0.0f, fade); }
};

TEST(EffectBaseTest, AnActivationWithoutFadeAfterInitialisePutsEveryLaneOnItsTarget) {
  DefaultsModel model;
  ASSERT_TRUE(model.initialize());
  // Initialisation ends bypassed, every lane already on its target.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(model.ramp.current[i], 0.1f * float(i + 1)) << i;
  EXPECT_EQ(model.ramp.current[11], 0.0f);
  model.prepare(88200, 128, 1);
  model.activate(false);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(model.ramp.current[i], model.ramp.target[i]) << i;
  EXPECT_EQ(model.ramp.current[11], 1.0f);
  // Nothing is left to ramp: the next step finds every lane in place.
  model.ramp.advance();
  EXPECT_EQ(model.ramp.rampState, ParameterRamp<12>::kFinished);
  EXPECT_FALSE(model.ramp.ramping);
}

// Models for the image-copy check: only a model that declares it is copied
// as an image; owning a buffer through a raw pointer or an owning container
// is never enough on its own, and a declaration is not inherited.
using QuietModel = ampora_test::QuietEffect;

class DeclaredPlainModel : public QuietModel {
 public:
  using CopiedAsImage = DeclaredPlainModel;

  float gain = 1.0f;
  const float* table = nullptr;  // process-wide data, not owned
};

class OwningModel : public QuietModel {
 public:
  OwningModel() : buffer(new float[256]()) {}
  ~OwningModel() override { delete[] buffer; }
  OwningModel(const OwningModel&) noexcept = default;
  OwningModel& operator=(const OwningModel&) noexcept = default;
  float* buffer;
};

class OwningDerivedModel : public DeclaredPlainModel {
 public:
  OwningDerivedModel() : buffer(new float[256]()) {}
  ~OwningDerivedModel() override { delete[] buffer; }
  OwningDerivedModel(const OwningDerivedModel&) noexcept = default;
  OwningDerivedModel& operator=(const OwningDerivedModel&) noexcept = default;
  float* buffer;
};

class DeclaredVectorModel : public QuietModel {
 public:
  using CopiedAsImage = DeclaredVectorModel;

  std::vector<float> buffer = std::vector<float>(256);
};

TEST(EffectBaseTest, OnlyModelsThatDeclareItAreCopiedAsImages) {
  struct Case {
    const char* what;
    bool copyable;
    bool expected;
  } cases[] = {
      {"plain state and a table pointer, declared", VL::DSP::isImageCopyable<DeclaredPlainModel>, true},
      {"a raw buffer of its own, not declared", VL::DSP::isImageCopyable<OwningModel>, false},
      {"a declared base, a raw buffer added", VL::DSP::isImageCopyable<OwningDerivedModel>, false},
      {"declared, but a container that may throw", VL::DSP::isImageCopyable<DeclaredVectorModel>, false},
      {"no effect at all", VL::DSP::isImageCopyable<ParameterRamp<4>>, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.copyable, c.expected) << c.what;
}

}  // namespace
