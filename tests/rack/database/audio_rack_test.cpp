#include "support/quiet_effect.h"
#include "rack/database/audio_rack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "support/host_buffers.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/process_list.h"
#include "host/core/thread_helpers.h"
#include "support/alloc_counter.h"

using namespace std::chrono_literals;
using VL::ORA::AUDIO::Rack;
using VL::ORA::COMP::AudioSystemData;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudioBase;

namespace {

bool allowAll() { return true; }

// A component that records the pieces it processes and its end-of-block
// steps, and multiplies the signal by a gain. The record belongs to the
// audio half; the DSP object (and so its live copy) points at it.
struct RecorderData {
  std::vector<int32_t> events;  // > 0: a piece of that many frames; 0: end of block
  std::atomic<int> moreWork{0};
  std::atomic<int> steps{0};
};

class RecorderDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = RecorderDsp;

  void setGain(float g) { gain = g; }
  float gain = 1.0f;
  RecorderData* record = nullptr;
};

class RecorderAudio : public VL::ORA::COMP::ComponentAudio<RecorderAudio, RecorderDsp> {
 public:
  RecorderAudio() { dsp_.record = &data; }
  void initialize() override {
    ComponentAudio::initialize();
    gain = VL::ORA::COMP::createFloatParameter(*this, &gainAdaptor, "Gain", "Gn", nullptr, true, false);
  }
  static void processBlock(RecorderDsp& d, int32_t frames, float* const* channels) noexcept {
    if (d.record->events.size() < d.record->events.capacity()) d.record->events.push_back(frames);
    for (int32_t i = 0; i < frames; ++i) {
      channels[0][i] *= d.gain;
      channels[1][i] *= d.gain;
    }
  }
  static void rampBlock(RecorderDsp& d) noexcept {
    if (d.record->events.size() < d.record->events.capacity()) d.record->events.push_back(0);
  }
  bool runBackgroundStep() override {
    data.steps.fetch_add(1);
    return data.moreWork.load() != 0;
  }
  RecorderData data;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, RecorderDsp, &RecorderDsp::setGain> gainAdaptor;
  VL::ORA::COMP::Parameter<float>* gain = nullptr;
};

// Configured, on, with its gain.
class Recorder : public Component {
 public:
  explicit Recorder(float gain = 1.0f) {
    configure();
    audio()->attachToRack();
    switchAudioOn();
    recorder().gain->setValue(gain);
  }
  uint32_t typeId() const override { return 901000; }
  bool hasOnOffSwitch() const override { return false; }
  RecorderAudio& recorder() { return *static_cast<RecorderAudio*>(audio()); }
  RecorderData& data() { return recorder().data; }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    auto a = std::make_unique<RecorderAudio>();
    a->data.events.reserve(4096);
    return a;
  }
};

// Host buffers of one block: as many outputs as inputs, every input at
// `value`.
struct Buffers : ampora_test::HostBuffers {
  Buffers(int32_t channels, int32_t frames, float value) : HostBuffers(channels, channels, frames) {
    for (auto& c : in) std::fill(c.begin(), c.end(), value);
  }
  AudioSystemData slice(int32_t frames, int32_t offset = 0) {
    AudioSystemData s;
    s.mainInput = inPtr.data();
    s.mainInputChannels = int32_t(inPtr.size());
    s.output = outPtr.data();
    s.outputChannels = int32_t(outPtr.size());
    s.frames = frames;
    s.offset = offset;
    return s;
  }
};

class AudioRackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rack = std::make_unique<Rack>(nullptr, &allowAll);
    rack->setBlockSize(88200.0f, 128);
  }
  void process(Buffers& b, int32_t frames) {
    AudioSystemData s = b.slice(frames);
    rack->process(s);
  }
  // Processes blocks on the audio side until the rack is no longer fading
  // (a rebuild of a stopped rack starts a fade-in).
  void settle(Buffers& b) {
    for (int i = 0; i < 40 && rack->fadeFrames() != 0; ++i) process(b, 64);
  }
  std::unique_ptr<Rack> rack;
};

}  // namespace

TEST_F(AudioRackTest, AnEmptyRackPassesTheMainInputToTheOutput) {
  Buffers stereo(2, 256, 0.25f);
  stereo.in[1].assign(256, -0.5f);
  process(stereo, 256);
  EXPECT_EQ(stereo.out[0], stereo.in[0]);
  EXPECT_EQ(stereo.out[1], stereo.in[1]);

  // A mono input feeds both rack channels; a mono output gets the left one.
  Buffers mono(1, 64, 0.75f);
  process(mono, 64);
  EXPECT_EQ(mono.out[0], mono.in[0]);
}

TEST_F(AudioRackTest, SlicesAreCutIntoInternalBlocksWithEndOfBlockStepsBetween) {
  Recorder recorder;
  rack->rebuildProcessLists({&recorder}, 0ms);
  Buffers b(2, 512, 1.0f);
  RecorderData& d = recorder.data();
  // setBlockSize put the position at the block end: the first piece begins
  // with an end-of-block step.
  process(b, 100);
  EXPECT_EQ(d.events, (std::vector<int32_t>{0, 100}));
  EXPECT_EQ(rack->blockPosition(), 100);
  d.events.clear();
  process(b, 300);
  EXPECT_EQ(d.events, (std::vector<int32_t>{28, 0, 128, 0, 128, 0, 16}));
  EXPECT_EQ(rack->blockPosition(), 16);
  d.events.clear();
  // A slice that ends on a block boundary leaves the step to the next call.
  process(b, 112);
  EXPECT_EQ(d.events, (std::vector<int32_t>{112}));
  process(b, 1);
  EXPECT_EQ(d.events, (std::vector<int32_t>{112, 0, 1}));
}

TEST_F(AudioRackTest, OddBlockSizesStartOneFrameShortOfTheEnd) {
  rack->setBlockSize(88200.0f, 127);
  EXPECT_EQ(rack->blockPosition(), 126);
  rack->setBlockSize(88200.0f, 128);
  EXPECT_EQ(rack->blockPosition(), 128);
}

TEST_F(AudioRackTest, AStoppedRackSwapsAtOnceAndTheNextSliceFadesIn) {
  Recorder recorder;
  const auto start = std::chrono::steady_clock::now();
  rack->rebuildProcessLists({&recorder});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "no wait when not running";
  EXPECT_EQ(rack->swapCount(), 1u);
  EXPECT_EQ(rack->fadeFrames(), -882);
  EXPECT_TRUE(recorder.inProcessingList());

  Buffers b(2, 64, 1.0f);
  process(b, 64);
  // Fade-in from 0 towards 64/882 over the slice.
  EXPECT_FLOAT_EQ(b.out[0][0], 0.0f);
  EXPECT_NEAR(b.out[0][63], 64.0f / 882.0f, 1e-5f);
  EXPECT_EQ(rack->fadeFrames(), -818);
  settle(b);
  process(b, 64);
  EXPECT_FLOAT_EQ(b.out[0][10], 1.0f);
}

// A fade lasts 10 ms (882 frames at 88.2 kHz) however long the host's
// slices are: a long slice ramps over the fade's frames and plays the rest
// at the gain the fade ends on.
TEST_F(AudioRackTest, AFadeLastsTenMillisecondsInASliceLongerThanIt) {
  Recorder recorder;
  rack->rebuildProcessLists({&recorder});
  Buffers in(2, 4096, 1.0f);
  process(in, 4096);
  EXPECT_EQ(in.out[0][0], 0.0f);
  EXPECT_NEAR(in.out[0][440], 440.0f / 881.0f, 1e-4f);
  EXPECT_NEAR(in.out[0][881], 1.0f, 1e-5f);
  for (int32_t i = 882; i < 4096; ++i) ASSERT_EQ(in.out[0][i], 1.0f) << i;
  EXPECT_EQ(rack->fadeFrames(), 0);

  Recorder next;
  rack->setRunningOverride(1);
  Buffers out(2, 4096, 1.0f);
  std::thread ui([&] { rack->rebuildProcessLists({&next}); });
  while (!rack->fadeOutRequested()) std::this_thread::sleep_for(100us);
  process(out, 4096);
  EXPECT_NEAR(out.out[0][0], 1.0f, 1e-5f);
  EXPECT_NEAR(out.out[0][441], 1.0f - 441.0f / 881.0f, 1e-4f);
  for (int32_t i = 881; i < 4096; ++i) ASSERT_EQ(out.out[0][i], 0.0f) << i;
  const uint64_t swaps = rack->swapCount();
  while (rack->swapCount() == swaps) process(out, 64);
  ui.join();
}

// The rebuild asks for the fade-out first and builds only once the output
// is silent; the new list comes in at the start of the block after the
// fade-out (the 15th at 64 frames) when the build is done by then.
TEST_F(AudioRackTest, ARunningRackFadesOutAndSwapsAtTheFifteenthBlock) {
  Recorder recorder(0.5f);
  rack->setRunningOverride(1);
  Buffers b(2, 64, 1.0f);
  std::thread ui([&] { rack->rebuildProcessLists({&recorder}); });
  while (!rack->fadeOutRequested()) std::this_thread::sleep_for(100us);
  EXPECT_FALSE(rack->swapRequested()) << "nothing is built before the fade-out";
  EXPECT_FALSE(recorder.inProcessingList());

  // Blocks 1 to 14 fade out with the old (empty) chain.
  float previousEnd = 1.0f;
  for (int block = 1; block <= 14; ++block) {
    process(b, 64);
    EXPECT_EQ(rack->swapCount(), 0u) << "block " << block;
    const float expectedEnd = float(std::max(882 - 64 * block, 0)) / 882.0f;
    EXPECT_NEAR(b.out[0][63], expectedEnd, 1e-5f) << "block " << block;
    EXPECT_NEAR(b.out[0][0], previousEnd, 1e-5f);
    previousEnd = expectedEnd;
  }
  EXPECT_EQ(rack->fadeFrames(), 0);
  while (!rack->swapRequested()) std::this_thread::sleep_for(100us);
  // The 15th block swaps at its start and begins the fade-in with the new
  // chain (gain 0.5).
  process(b, 64);
  EXPECT_EQ(rack->swapCount(), 1u);
  EXPECT_EQ(b.out[0][0], 0.0f);
  EXPECT_NEAR(b.out[0][63], 0.5f * 64.0f / 882.0f, 1e-5f);
  ui.join();
  EXPECT_FALSE(rack->swapRequested());
  settle(b);
  process(b, 64);
  EXPECT_FLOAT_EQ(b.out[0][20], 0.5f);
}

TEST_F(AudioRackTest, TheUserInterfaceSwapsItselfWhenTheAudioThreadDoesNotWithin349Ms) {
  Recorder recorder;
  rack->setRunningOverride(1);
  const auto start = std::chrono::steady_clock::now();
  rack->rebuildProcessLists({&recorder});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 340ms);
  EXPECT_LT(waited, 1000ms);
  EXPECT_EQ(rack->swapCount(), 1u);
  EXPECT_EQ(rack->fadeFrames(), -882) << "the fallback swap starts the fade-in too";
  EXPECT_FALSE(rack->swapRequested());
}

TEST_F(AudioRackTest, EveryLaterRebuildStillReachesTheAudioThread) {
  // The first rebuild is swapped by the audio thread; the second one finds
  // no processing and must still be swapped (by the user interface).
  Recorder first, second;
  rack->setRunningOverride(1);
  Buffers b(2, 64, 1.0f);
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    rack->rebuildProcessLists({&first});
    stop.store(true);
  });
  while (!stop.load()) {
    process(b, 64);
    std::this_thread::sleep_for(200us);
  }
  ui.join();
  EXPECT_EQ(rack->swapCount(), 1u);
  EXPECT_TRUE(rack->swappedByAudioThread() == false) << "the swap mark is cleared after a rebuild";

  rack->rebuildProcessLists({&first, &second}, 20ms);
  EXPECT_EQ(rack->swapCount(), 2u);
  ASSERT_EQ(rack->activeList().processEntries.size(), 2u);
  EXPECT_EQ(rack->activeList().processEntries[1].component, &second);
}

namespace {

// A recorder whose copy back waits while its gate is closed, so a test can
// play blocks while the rebuild copies it back.
class GatedAudio : public RecorderAudio {
 public:
  void restoreDsp(const void* copy) override {
    if (gated.load()) {
      entered.store(true);
      const auto until = std::chrono::steady_clock::now() + 5s;
      while (gated.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100us);
    }
    RecorderAudio::restoreDsp(copy);
  }
  std::atomic<bool> gated{false};
  std::atomic<bool> entered{false};
};

class GatedRecorder : public Component {
 public:
  explicit GatedRecorder(float gain) {
    configure();
    audio()->attachToRack();
    switchAudioOn();
    gatedAudio().gain->setValue(gain);
  }
  uint32_t typeId() const override { return 901003; }
  bool hasOnOffSwitch() const override { return false; }
  GatedAudio& gatedAudio() { return *static_cast<GatedAudio*>(audio()); }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    auto a = std::make_unique<GatedAudio>();
    a->data.events.reserve(4096);
    return a;
  }
};

}  // namespace

// The copy back of a running rack keeps the audio thread out of the
// component's callbacks; it comes after the fade-out, while the output is
// held silent, so no block plays without the component (here a gain of
// 0.5: its skipped block would pass the input at full level).
TEST_F(AudioRackTest, ARunningRebuildCopiesBackOnlyOnceTheOutputIsSilent) {
  GatedRecorder gated(0.5f);
  rack->rebuildProcessLists({&gated}, 0ms);
  Buffers b(2, 64, 1.0f);
  settle(b);
  process(b, 64);
  ASSERT_FLOAT_EQ(b.out[0][10], 0.5f);

  rack->setRunningOverride(1);
  GatedAudio& audio = gated.gatedAudio();
  audio.gated.store(true);
  std::atomic<bool> done{false};
  std::thread ui([&] {
    rack->rebuildProcessLists({&gated});
    done.store(true);
  });
  // The blocks play on until the copy back reaches the component.
  float lowest = 1.0f;
  for (int i = 0; i < 2000 && !audio.entered.load(); ++i) {
    process(b, 64);
    lowest = std::min(lowest, b.out[0][63]);
    std::this_thread::sleep_for(200us);
  }
  EXPECT_TRUE(audio.entered.load());
  EXPECT_EQ(lowest, 0.0f) << "the fade-out came first";
  const uint64_t skipped = audio.guard.skippedCallbacks.load();
  float heard = 0.0f;
  for (int i = 0; i < 5; ++i) {
    process(b, 64);
    for (float x : b.out[0]) heard = std::max(heard, std::fabs(x));
  }
  EXPECT_EQ(heard, 0.0f) << "the blocks during the copy back are silent";
  EXPECT_EQ(audio.guard.skippedCallbacks.load(), skipped) << "no callback was kept out";
  audio.gated.store(false);
  while (!done.load()) {
    process(b, 64);
    std::this_thread::sleep_for(100us);
  }
  ui.join();
  settle(b);
  process(b, 64);
  EXPECT_FLOAT_EQ(b.out[0][10], 0.5f);
  EXPECT_EQ(audio.guard.skippedCallbacks.load(), 0u);
  EXPECT_EQ(rack->busySlices(), 0u);
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}

// A rebuild that starts while the previous one's fade-in runs turns the
// fade round at the gain it has reached: the output (a constant 1 through
// a unity chain, so the output is the fade gain) never moves by more than
// the fade's own slope from one sample to the next.
TEST_F(AudioRackTest, ASecondRebuildDuringTheFadeInFadesOutFromTheGainReached) {
  Recorder recorder(1.0f);
  rack->rebuildProcessLists({&recorder}, 0ms);
  Buffers b(2, 64, 1.0f);
  settle(b);
  rack->setRunningOverride(1);
  std::vector<float> out;
  auto play = [&] {
    process(b, 64);
    out.insert(out.end(), b.out[0].begin(), b.out[0].end());
  };
  std::atomic<bool> first{false};
  std::thread ui([&] {
    rack->rebuildProcessLists({&recorder});
    first.store(true);
  });
  while (rack->swapCount() < 2u) {
    play();
    std::this_thread::sleep_for(200us);
  }
  // Two more blocks of the fade-in: the gain is 192 / 882 = 0.218.
  play();
  play();
  while (!first.load()) std::this_thread::sleep_for(100us);
  ui.join();
  ASSERT_LT(rack->fadeFrames(), 0) << "still fading in";
  std::atomic<bool> second{false};
  std::thread again([&] {
    rack->rebuildProcessLists({&recorder});
    second.store(true);
  });
  // Let the request arrive before the next block.
  const auto until = std::chrono::steady_clock::now() + 50ms;
  while (rack->fadeFrames() <= 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100us);
  while (!second.load()) {
    play();
    std::this_thread::sleep_for(200us);
  }
  again.join();
  for (int i = 0; i < 40 && rack->fadeFrames() != 0; ++i) play();
  play();
  EXPECT_EQ(rack->swapCount(), 3u);
  EXPECT_EQ(out.back(), 1.0f);
  float largest = 0.0f;
  size_t at = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    const float step = std::fabs(out[i] - out[i - 1]);
    if (step > largest) largest = step, at = i;
  }
  // Within a 64-frame slice the ramp moves 64 / 882 over 63 steps.
  EXPECT_LE(largest, 1.05f / 882.0f) << "at frame " << at << ": " << out[at - 1] << " -> " << out[at];
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}

TEST_F(AudioRackTest, ABusyProcessingMutexGivesSilence) {
  Buffers b(2, 64, 1.0f);
  b.out[0].assign(64, 9.0f);
  std::atomic<bool> locked{false}, done{false};
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(rack->processMutex());
    locked.store(true);
    while (!done.load()) std::this_thread::sleep_for(100us);
  });
  while (!locked.load()) std::this_thread::sleep_for(100us);
  process(b, 64);
  done.store(true);
  holder.join();
  for (float x : b.out[0]) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(rack->busySlices(), 1u);
}

TEST_F(AudioRackTest, TheHostBypassCopiesTheInputEvenWhileTheListsAreRebuilt) {
  VL::ORA::COMP::InOutProcessorComp header;
  header.configure();
  rack->setSystemComponent(header.inOutAudio());
  header.audio()->findParameter("VBP")->setValue(true);
  ASSERT_TRUE(header.inOutAudio()->isVst3Bypassed());

  Recorder recorder(0.0f);
  rack->setRunningOverride(1);
  std::thread ui([&] { rack->rebuildProcessLists({&recorder}, 100ms); });
  while (!rack->fadeOutRequested()) std::this_thread::sleep_for(100us);
  // A mono input feeds every output channel, unfaded.
  Buffers mono(1, 64, 0.3f);
  std::vector<float> outL(64), outR(64);
  float* outs[2] = {outL.data(), outR.data()};
  AudioSystemData s = mono.slice(64);
  s.output = outs;
  s.outputChannels = 2;
  rack->process(s);
  EXPECT_EQ(outL, mono.in[0]);
  EXPECT_EQ(outR, mono.in[0]);
  ui.join();
  rack->setSystemComponent(nullptr);
}

TEST(AudioRackGainRamp, RampsAndConstants) {
  struct Case {
    int32_t frames;
    float start, end;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {5, 1.0f, 0.0f, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
      {2, 0.0f, 1.0f, {0.0f, 1.0f}},
      {1, 0.0f, 0.5f, {0.5f}},              // one frame: the end gain
      {3, 0.4f, 0.4f, {0.4f, 0.4f, 0.4f}},  // equal gains: constant
  };
  for (const Case& c : cases) {
    std::vector<float> left(size_t(c.frames) + 2, 1.0f), right(size_t(c.frames) + 2, 1.0f);
    float* channels[2] = {left.data(), right.data()};
    // Channel 1 is disconnected and stays untouched; the ramp starts at
    // offset 1.
    Rack::applyGainRamp(channels, 2, 0b10, 1, c.frames, c.start, c.end);
    EXPECT_EQ(left[0], 1.0f);
    for (int32_t i = 0; i < c.frames; ++i) EXPECT_NEAR(left[size_t(i) + 1], c.expected[size_t(i)], 1e-6f);
    EXPECT_EQ(left.back(), 1.0f);
    for (float x : right) EXPECT_EQ(x, 1.0f);
  }
}

TEST_F(AudioRackTest, ProcessingDoesNotTouchTheHeap) {
  Recorder recorder;
  rack->rebuildProcessLists({&recorder}, 0ms);
  Buffers b(2, 300, 0.5f);
  process(b, 300);  // first use
  recorder.data().events.clear();
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
      AudioSystemData s = b.slice(i % 2 == 0 ? 300 : 77);
      rack->process(s);
      recorder.data().events.clear();
    }
    EXPECT_EQ(counter.allocations(), 0u);
  }
}

TEST_F(AudioRackTest, ABackgroundPassRepeatsWhileWorkRemainsAndStopsAtTheComponentInHand) {
  Recorder a, b;
  a.data().moreWork.store(1);
  rack->registerBackgroundComponent(a.audio());
  rack->registerBackgroundComponent(b.audio());
  std::atomic<bool> stop{false};
  std::thread pass([&] { rack->runBackgroundPass(stop); });
  while (a.data().steps.load() < 3) std::this_thread::sleep_for(1ms);
  stop.store(true);
  pass.join();
  const int stepsA = a.data().steps.load();
  const int stepsB = b.data().steps.load();
  EXPECT_LE(std::abs(stepsA - stepsB), 1) << "each pass visits every registered component once";

  a.data().moreWork.store(0);
  std::atomic<bool> noStop{false};
  rack->runBackgroundPass(noStop);
  EXPECT_EQ(a.data().steps.load(), stepsA + 1) << "a pass without more work runs once";
  rack->unregisterBackgroundComponent(a.audio());
  rack->unregisterBackgroundComponent(b.audio());
}

namespace {

// A pending update and the callbacks that ran, counted in a record the
// live copy shares.
struct PendingCounts {
  int ran = 0;
  int applied = 0;
};

class CountingDsp : public RecorderDsp {
 public:
  using CopiedAsImage = CountingDsp;

  PendingCounts* counts = nullptr;
};

class PendingAudio : public VL::ORA::COMP::ComponentAudio<PendingAudio, CountingDsp> {
 public:
  PendingAudio() { dsp_.counts = &counts; }
  static void processBlock(CountingDsp& d, int32_t, float* const*) noexcept { d.counts->ran++; }
  bool hasPendingAudioUpdate() const override { return pending; }
  void applyPendingUpdate(void* copy) override {
    EXPECT_FALSE(guard.inCallback.load());
    EXPECT_EQ(copy, dspAddress(liveDsp())) << "the update reaches the live copy";
    static_cast<CountingDsp*>(copy)->counts->applied++;
  }
  void pendingAudioUpdateDone() override { pending = false; }
  PendingCounts counts;
  bool pending = true;
};

class PendingComponent : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 900000; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<PendingAudio>();
  }
};

}  // namespace

TEST(SynchroniseList, AppliesEachPendingUpdateOnceUnderTheGuardAndReportsItDone) {
  PendingComponent component;
  component.configure();
  auto* audio = static_cast<PendingAudio*>(component.audio());
  VL::ORA::COMP::BufferBinding main;
  std::vector<float> left(128), right(128);
  main.slotPointers = {left.data(), right.data()};
  VL::ORA::COMP::ProcessList list;
  list.build({&component}, nullptr, &main);
  ASSERT_EQ(list.processEntries.size(), 1u);
  VL::ORA::AUDIO::synchroniseList(list);
  EXPECT_EQ(audio->counts.applied, 1);
  EXPECT_FALSE(audio->pending);
  VL::ORA::AUDIO::synchroniseList(list);
  EXPECT_EQ(audio->counts.applied, 1) << "nothing pending any more";
  list.runBlock(16);
  EXPECT_EQ(audio->counts.ran, 1);
}

namespace {

// A component whose background step waits until released, as a convolution
// model's load waits for the audio thread to finish a crossfade.
class WaitingStepAudio : public RecorderAudio {
 public:
  explicit WaitingStepAudio(bool beside) : beside_(beside) {}
  bool backgroundStepBesideCallbacks() const override { return beside_; }
  bool runBackgroundStep() override {
    inStep.store(true);
    while (!release.load()) std::this_thread::sleep_for(100us);
    return false;
  }
  std::atomic<bool> inStep{false};
  std::atomic<bool> release{false};

 private:
  bool beside_;
};

class WaitingStep : public Component {
 public:
  explicit WaitingStep(bool beside) : beside_(beside) { configure(); }
  uint32_t typeId() const override { return 901001; }
  WaitingStepAudio& stepAudio() { return *static_cast<WaitingStepAudio*>(audio()); }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    auto a = std::make_unique<WaitingStepAudio>(beside_);
    a->data.events.reserve(4096);
    return a;
  }

 private:
  bool beside_;
};

}  // namespace

// A step that synchronises with the callbacks itself runs without the
// guard: the audio thread keeps processing the component meanwhile. Any
// other step keeps the audio thread out (its callbacks are skipped).
TEST_F(AudioRackTest, ABackgroundStepBesideTheCallbacksLeavesThemRunning) {
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside);
    WaitingStep component(beside);
    rack->rebuildProcessLists({&component}, 0ms);
    Buffers b(2, 128, 1.0f);
    settle(b);
    rack->registerBackgroundComponent(component.audio());
    std::atomic<bool> stop{false};
    std::thread pass([&] { rack->runBackgroundPass(stop); });
    while (!component.stepAudio().inStep.load()) std::this_thread::sleep_for(100us);
    component.stepAudio().data.events.clear();
    for (int i = 0; i < 4; ++i) process(b, 128);
    const size_t callbacks = component.stepAudio().data.events.size();
    component.stepAudio().release.store(true);
    pass.join();
    rack->unregisterBackgroundComponent(component.audio());
    if (beside) {
      EXPECT_GT(callbacks, 0u);
      EXPECT_EQ(component.audio()->guard.skippedCallbacks.load(), 0u);
    } else {
      EXPECT_EQ(callbacks, 0u);
      EXPECT_GT(component.audio()->guard.skippedCallbacks.load(), 0u);
    }
    rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
  }
}

// ---------------------------------------------------------------------------
// Rebuilds beside a running audio thread

namespace {

// What the tally components found while they ran.
struct TallyRecord {
  std::atomic<int> torn{0};  // a copy whose two counts differ
  // A callback whose copy lacks the audio thread's last write while no
  // write waits for it.
  std::atomic<int> lost{0};
  std::atomic<float> lastWritten{0.0f};
  const ComponentAudioBase* audio = nullptr;
  std::atomic<int64_t> calls{0};
  std::atomic<bool> stall{false};  // the next callback sleeps 350 ms
  std::atomic<bool> stalled{false};
};

// Two counts that every callback moves together (a copy taken while a
// callback runs would split them) and the value the audio thread's
// parameter writes last set.
class TallyDsp : public RecorderDsp {
 public:
  using CopiedAsImage = TallyDsp;

  void setValue(float v) { value = v; }
  uint64_t count = 0;
  uint64_t mirror = 0;
  float value = 0.0f;
  TallyRecord* tally = nullptr;
};

class TallyAudio : public VL::ORA::COMP::ComponentAudio<TallyAudio, TallyDsp> {
 public:
  TallyAudio() {
    dsp_.tally = &record;
    record.audio = this;
  }
  void initialize() override {
    ComponentAudio::initialize();
    value = VL::ORA::COMP::createFloatParameter(*this, &valueAdaptor, "Value", "V", nullptr, true, false);
  }
  static void processBlock(TallyDsp& d, int32_t, float* const*) noexcept {
    if (d.tally->stall.exchange(false)) {
      std::this_thread::sleep_for(350ms);
      d.tally->stalled.store(true);
    }
    if (d.count != d.mirror) d.tally->torn.fetch_add(1);
    // A write handed off is applied before the component's callbacks unless
    // the rack is rebuilding (then it waits, marked, for the swap).
    if (d.value != d.tally->lastWritten.load() && !d.tally->audio->handOffPending()) d.tally->lost.fetch_add(1);
    ++d.count;
    // A while inside the callback, so copies taken beside it would split
    // the counts.
    for (int i = 0; i < 2000; ++i) d.tally->calls.fetch_add(0, std::memory_order_relaxed);
    d.tally->calls.fetch_add(1, std::memory_order_relaxed);
    d.mirror = d.count;
  }
  TallyRecord record;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, TallyDsp, &TallyDsp::setValue> valueAdaptor;
  VL::ORA::COMP::Parameter<float>* value = nullptr;
};

class Tally : public Component {
 public:
  Tally() {
    configure();
    attachToRack();
  }
  uint32_t typeId() const override { return 901002; }
  bool hasOnOffSwitch() const override { return false; }
  TallyAudio& tally() { return *static_cast<TallyAudio*>(audio()); }
  const TallyDsp& live() { return *static_cast<const TallyDsp*>(tally().liveDsp()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<TallyAudio>();
  }
};

// An audio thread that runs a block of a 441 Hz sine (amplitude 0.5) every
// 1.45 ms and, after each block, writes the block number into every
// tally's parameter (as host automation does, on the audio thread). It
// keeps the largest sample-to-sample step of the left output since the
// last restartSteps.
class AudioThread {
 public:
  AudioThread(Rack& rack, std::vector<Tally*> tallies) : rack_(rack), tallies_(std::move(tallies)) {
    thread_ = std::thread([this] { run(); });
  }
  ~AudioThread() { stop(); }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  int64_t blocks() const { return blocks_.load(); }
  void waitBlocks(int64_t count) const {
    const int64_t until = blocks() + count;
    while (blocks() < until) std::this_thread::sleep_for(1ms);
  }
  // The largest step from the block after this call on.
  void restartSteps() {
    restart_.store(true);
    waitBlocks(2);
  }
  float largestStep() const { return largestStep_.load(); }
  // The value written after block k.
  static float valueOf(int64_t k) { return float(k) / 16777216.0f; }

 private:
  void run() {
    Buffers b(2, 128, 0.0f);
    auto next = std::chrono::steady_clock::now();
    int64_t k = 0;
    float previous = 0.0f;
    float largest = 0.0f;
    bool counting = false;
    while (!stop_.load()) {
      for (int32_t i = 0; i < 128; ++i) {
        const float x = 0.5f * float(std::sin(2.0 * M_PI * 441.0 * double(k * 128 + i) / 88200.0));
        b.in[0][size_t(i)] = b.in[1][size_t(i)] = x;
      }
      {
        VL::AB::AudioContextScope scope;
        AudioSystemData s = b.slice(128);
        rack_.process(s);
        ++k;
        for (Tally* t : tallies_) {
          t->tally().value->setValue(valueOf(k));
          t->tally().record.lastWritten.store(valueOf(k));
        }
      }
      if (restart_.exchange(false)) {
        largest = 0.0f;
        counting = false;
      }
      for (float x : b.out[0]) {
        if (counting) largest = std::max(largest, std::fabs(x - previous));
        previous = x;
        counting = true;
      }
      largestStep_.store(largest);
      blocks_.store(k);
      next += std::chrono::microseconds(1450);
      std::this_thread::sleep_until(next);
    }
  }
  Rack& rack_;
  std::vector<Tally*> tallies_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> restart_{false};
  std::atomic<float> largestStep_{0.0f};
  std::atomic<int64_t> blocks_{0};
  std::thread thread_;
};

}  // namespace

// The user interface rebuilds the lists 10,000 times while the audio thread
// runs every 1.45 ms; one component joins and leaves every other rebuild.
// No copy is taken while a callback runs, and no value the audio thread
// wrote is lost in the copies: every callback sees the last write or a
// write still waits for it. The rebuilds first give the audio thread no
// time to swap (the user interface swaps itself), then 200 more wait for
// its fade-out and swap as a running rack's do: those are heard as their
// fades only, so no sample moves further from the last than the sine
// itself does (twice that as the bound), no slice is silenced and no
// callback is skipped.
TEST_F(AudioRackTest, TenThousandRebuildsBesideTheAudioThreadTearNothingAndLoseNothing) {
  Tally a, b, c, guest;
  rack->setRunningOverride(1);
  rack->rebuildProcessLists({&a, &b, &c}, 0ms);
  AudioThread audio(*rack, {&a, &b, &c, &guest});
  audio.waitBlocks(12);  // past the first fade-in
  audio.restartSteps();
  audio.waitBlocks(20);
  const float unedited = audio.largestStep();
  EXPECT_GT(unedited, 0.01f);
  for (int i = 0; i < 10000; ++i) {
    if (i % 2 == 0)
      rack->rebuildProcessLists({&a, &guest, &b, &c}, 0ms);
    else
      rack->rebuildProcessLists({&a, &b, &c}, 0ms);
    // Spread over about a thousand audio blocks.
    std::this_thread::sleep_for(std::chrono::microseconds(100 + 37 * (i % 5)));
  }

  // With the swap wait: back to back, each starting within the last one's
  // fade-in.
  audio.waitBlocks(12);
  const uint64_t busy = rack->busySlices();
  uint64_t skipped = 0;
  for (Tally* t : {&a, &b, &c, &guest}) skipped += t->tally().guard.skippedCallbacks.load();
  audio.restartSteps();
  for (int i = 0; i < 200; ++i) {
    if (i % 2 == 0)
      rack->rebuildProcessLists({&a, &guest, &b, &c});
    else
      rack->rebuildProcessLists({&a, &b, &c});
    std::this_thread::sleep_for(std::chrono::microseconds(100 + 37 * (i % 5)));
  }
  audio.waitBlocks(12);
  EXPECT_LE(audio.largestStep(), 2.0f * unedited);
  EXPECT_EQ(rack->busySlices(), busy);
  uint64_t skippedAfter = 0;
  for (Tally* t : {&a, &b, &c, &guest}) skippedAfter += t->tally().guard.skippedCallbacks.load();
  EXPECT_EQ(skippedAfter, skipped);

  audio.waitBlocks(3);
  audio.stop();
  for (Tally* t : {&a, &b, &c, &guest}) {
    EXPECT_EQ(t->tally().record.torn.load(), 0);
    EXPECT_EQ(t->tally().record.lost.load(), 0);
  }
  for (Tally* t : {&a, &b, &c}) {
    EXPECT_GT(t->tally().record.calls.load(), 0);
    EXPECT_FLOAT_EQ(t->live().value, AudioThread::valueOf(audio.blocks())) << "the last write reached the copy";
  }
  EXPECT_EQ(rack->swapCount(), 10201u);
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}

// A write the audio thread makes while the rack rebuilds waits for the
// swap and then reaches the new live copy, not the old one.
TEST_F(AudioRackTest, AWriteDuringARebuildIsAppliedAfterTheSwap) {
  Tally tally;
  rack->rebuildProcessLists({&tally}, 0ms);
  const TallyDsp* old = &tally.live();
  rack->setRunningOverride(1);
  Buffers b(2, 128, 1.0f);
  std::thread ui([&] { rack->rebuildProcessLists({&tally}, 200ms); });
  // Blocks until the rebuild has faded out, copied back and built; then it
  // waits for a swap no block makes: the component is paused.
  while (!rack->swapRequested()) {
    process(b, 128);
    std::this_thread::sleep_for(100us);
  }
  {
    VL::AB::AudioContextScope scope;
    tally.tally().value->setValue(0.75f);
  }
  EXPECT_FLOAT_EQ(old->value, 0.0f) << "the old copy runs on unchanged";
  EXPECT_FLOAT_EQ(tally.tally().value->asFloat(), 0.75f) << "reads see the write at once";
  ui.join();
  EXPECT_NE(&tally.live(), old);
  process(b, 128);
  EXPECT_FLOAT_EQ(tally.live().value, 0.75f);
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}

// A callback stalled for 350 ms: the rebuild waits for it in 100 ms slices
// and copies back what it did.
TEST_F(AudioRackTest, ACallbackStalledFor350MsStillCompletes) {
  Tally tally;
  rack->setRunningOverride(1);
  rack->rebuildProcessLists({&tally}, 0ms);
  tally.tally().record.stall.store(true);
  AudioThread audio(*rack, {});
  // The callback takes the stall request as it starts.
  while (tally.tally().record.stall.load()) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  const auto start = std::chrono::steady_clock::now();
  rack->rebuildProcessLists({&tally}, 0ms);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(tally.tally().record.stalled.load());
  EXPECT_GE(took, 250ms) << "the copy waited for the callback";
  EXPECT_GE(tally.tally().ownDsp().count, 1u) << "the stalled callback's work was copied back";
  audio.stop();
  EXPECT_EQ(tally.tally().record.torn.load(), 0);
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}

// The input/output component as the rack's stage: processed through a list
// (its live copy runs the output stage and, as a ramp entry, the master
// gain ramp) or, before any list holds it, on its own object, which the
// audio rack steps itself. Either way a master-volume change reaches the
// output over the ramp and lands on its target.
TEST_F(AudioRackTest, TheSystemComponentRunsTheOutputStageFromItsListCopyOrItsOwnObject) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    VL::ORA::COMP::InOutProcessorComp header;
    header.configure();
    header.audio()->attachToRack();
    header.audio()->prepare(88200.0f, 128);
    rack->setSystemComponent(header.inOutAudio());
    if (listed) {
      rack->rebuildProcessLists({&header}, 0ms);
      ASSERT_EQ(rack->activeList().rampEntries.size(), 1u) << "the gain ramp is the header's block step";
    }
    Buffers b(2, 128, 0.25f);
    settle(b);
    process(b, 128);
    EXPECT_EQ(b.out[0][64], 0.25f) << "0 dB at the default master volume";

    header.audio()->findParameter("MV")->setValue(1.0f);
    const float target = VL::ORA::AUDIO::InOutProcessor::masterGain(1.0f);
    std::vector<float> ends;
    for (int block = 0; block < 17; ++block) {
      process(b, 128);
      ends.push_back(b.out[0][127]);
    }
    // One block until a block step finds the change, fourteen of ramp.
    EXPECT_LT(ends[1], ends[2]);
    EXPECT_LT(ends[13], 0.25f * target);
    EXPECT_EQ(ends[15], 0.25f * target);
    EXPECT_EQ(ends[16], 0.25f * target);
    rack->setSystemComponent(nullptr);
    rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
    if (listed) {
      EXPECT_EQ(header.inOutAudio()->processor().masterGainTarget(), target) << "the live copy was copied back";
    }
  }
}

// While another thread changes the stage (it holds the component), the
// audio thread neither waits nor runs the stage unprotected: the section
// is silent, and the signal is back once the hold ends.
TEST_F(AudioRackTest, AHeldOutputStageGivesASilentSectionInsteadOfAnUnlimitedOne) {
  VL::ORA::COMP::InOutProcessorComp header;
  header.configure();
  header.audio()->attachToRack();
  header.audio()->prepare(88200.0f, 128);
  rack->setSystemComponent(header.inOutAudio());
  rack->rebuildProcessLists({&header}, 0ms);
  Buffers b(2, 128, 0.5f);
  settle(b);
  {
    VL::ORA::AUDIO::GuardHold hold(header.audio()->guard);
    process(b, 128);
    for (float x : b.out[0]) ASSERT_EQ(x, 0.0f);
  }
  process(b, 128);
  EXPECT_EQ(b.out[0][10], 0.5f);
  EXPECT_EQ(b.out[1][100], 0.5f);
  rack->setSystemComponent(nullptr);
  rack->rebuildProcessLists(std::vector<Component*>{}, 0ms);
}
