// The process lists: callback slots, live copies, time information and the
// guard against output that is not finite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/process_list.h"
#include "rack/component/value_converter.h"
#include "support/alloc_counter.h"
#include "tests/rack/component/component_test_support.h"

using ampora_test::KnobDsp;
using ampora_test::StereoKnob;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudio;
using VL::ORA::COMP::EffectValueChangeAdaptor;
using VL::ORA::COMP::Parameter;

namespace {

// Counts its callbacks in the DSP object (and so in its live copy).
class CountingDsp : public KnobDsp {
 public:
  using CopiedAsImage = CountingDsp;

  int blocks = 0;
  int ramps = 0;
  int32_t lastFrames = 0;
  float* const* lastChannels = nullptr;
  // Writes a NaN into its first slot in its next block.
  bool poisonNext = false;
  // A block of its input held a sample that is not finite.
  bool sawNonFinite = false;
};

template <int F>
class CountingAudio : public ComponentAudio<CountingAudio<F>, CountingDsp, 2, VL::ORA::COMP::ComponentAudioBase, F> {
 public:
  using Bound = ComponentAudio<CountingAudio<F>, CountingDsp, 2, VL::ORA::COMP::ComponentAudioBase, F>;
  void initialize() override {
    Bound::initialize();
    level = VL::ORA::COMP::createFloatParameter(*this, &levelAdaptor, "Level", "Lv", nullptr, true, false);
  }
  static void processBlock(CountingDsp& d, int32_t frames, float* const* channels) noexcept {
    ++d.blocks;
    d.lastFrames = frames;
    d.lastChannels = channels;
    if (channels == nullptr || channels[0] == nullptr) return;
    for (int32_t i = 0; i < frames; ++i) d.sawNonFinite = d.sawNonFinite || !std::isfinite(channels[0][i]);
    if (d.poisonNext) channels[0][frames / 2] = std::numeric_limits<float>::quiet_NaN();
    d.poisonNext = false;
  }
  static void rampBlock(CountingDsp& d) noexcept { ++d.ramps; }
  // Six slots in three owned pairs when asked, and a fixed copy size.
  int32_t requestExtraBuffers(VL::ORA::COMP::BufferBindingMap& map) override {
    if (!sixSlots) return Bound::requestExtraBuffers(map);
    for (uint32_t port = 0; port < 3; ++port) map.insert(this, port, 2, true);
    return 3;
  }
  size_t dspCopySize() const override { return copySize != 0 ? copySize : Bound::dspCopySize(); }
  CountingDsp& live() { return *static_cast<CountingDsp*>(this->liveDsp()); }
  EffectValueChangeAdaptor<float, CountingDsp, &CountingDsp::setLevel> levelAdaptor;
  Parameter<float>* level = nullptr;
  bool sixSlots = false;
  size_t copySize = 0;
};

template <int F = 0>
class Counter : public Component {
 public:
  Counter() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904000; }
  bool hasOnOffSwitch() const override { return false; }
  bool receivesMidi() const override { return midi; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<CountingAudio<F>>();
  }
  CountingAudio<F>& counter() { return *static_cast<CountingAudio<F>*>(audio()); }
  bool midi = false;
};

struct RackPairs {
  RackPairs() {
    main.slotPointers = {buffers[0], buffers[1]};
    main.ownsBuffers = false;
    side.slotPointers = {buffers[2], buffers[3]};
    side.ownsBuffers = false;
  }
  alignas(64) float buffers[4][VL::ORA::COMP::kBufferFrames] = {};
  VL::ORA::COMP::BufferBinding main;
  VL::ORA::COMP::BufferBinding side;
};

}  // namespace

// A callback's slots: the main pair, then two of each listed pair (null
// for a missing or short pair); a component whose own binding or main pair
// is missing gets no slots at all, never a shorter binding its callback
// would read past.
TEST(ProcessList, CallbackSlotsComeFromTheMainPairAndTheListedPairsOrNotAtAll) {
  using VL::ORA::COMP::BufferBinding;
  RackPairs pairs;
  float* const b0 = pairs.buffers[0];
  float* const b1 = pairs.buffers[1];
  float* const b2 = pairs.buffers[2];
  float* const b3 = pairs.buffers[3];
  BufferBinding single;
  single.slotPointers = {b3};
  BufferBinding target;
  target.slotPointers.assign(6, nullptr);
  VL::ORA::COMP::BufferBindingMap map;
  EXPECT_EQ(map.fillFromMain(&target, {}), nullptr) << "no main pair";
  map.setMainBinding(&single);
  EXPECT_EQ(map.fillFromMain(&target, {}), nullptr) << "a main pair of one slot";
  map.setMainBinding(&pairs.main);
  EXPECT_EQ(map.fillFromMain(nullptr, {}), nullptr);
  EXPECT_EQ(map.fillFromMain(&target, {&pairs.side, &pairs.side, &pairs.side}), nullptr) << "eight slots asked";
  EXPECT_EQ(target.slotPointers, std::vector<float*>(6, nullptr)) << "nothing written";
  ASSERT_EQ(map.fillFromMain(&target, {&pairs.side, nullptr}), &target);
  EXPECT_EQ(target.slotPointers, (std::vector<float*>{b0, b1, b2, b3, nullptr, nullptr}));
  ASSERT_EQ(map.fillFromMain(&target, {&single, &pairs.side}), &target);
  EXPECT_EQ(target.slotPointers, (std::vector<float*>{b0, b1, nullptr, nullptr, b2, b3}));

  StereoKnob stereo;
  stereo.configure();
  Counter<1> side;
  EXPECT_EQ(stereo.audio()->buffers(map), nullptr);
  EXPECT_EQ(side.audio()->buffers(map), nullptr);
}

TEST(ProcessList, TheBlockHoldsTheBuffersAndTheCopiesAndTheListsTheirEntries) {
  using VL::ORA::COMP::ProcessList;
  RackPairs pairs;

  // Six declared slots and copies of 1000 bytes: 6 x 520 + 1000 + 64
  // bytes, buffer 0 on the first 64-byte boundary after the 48-byte table.
  Counter<> sized;
  sized.counter().sixSlots = true;
  sized.counter().copySize = 1000;
  ProcessList list;
  list.build({&sized}, nullptr, &pairs.main);
  EXPECT_EQ(list.memorySize(), 6u * 520u + 1000u + 64u);
  ASSERT_EQ(list.bufferCount(), 6u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(list.buffer(0)), reinterpret_cast<uintptr_t>(list.memory()) + 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(list.buffer(0)) % 64, 0u);
  EXPECT_EQ(list.buffer(5) - list.buffer(0), 5 * VL::ORA::COMP::kBufferFrames);
  const auto* copy = reinterpret_cast<const uint8_t*>(sized.audio()->liveDsp());
  EXPECT_GE(copy, list.memory() + 64 + 6 * 512) << "the copies follow the buffers";
  EXPECT_LE(copy + sizeof(CountingDsp), list.memory() + list.memorySize());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 64, 0u);
  EXPECT_TRUE(sized.inProcessingList());

  // Two declarations of one (object, port) share the first binding.
  VL::ORA::COMP::BufferBindingMap map;
  VL::ORA::COMP::BufferBinding& first = map.insert(sized.audio(), 7, 2, true);
  VL::ORA::COMP::BufferBinding& again = map.insert(sized.audio(), 7, 4, false);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.slotPointers.size(), 2u);
  EXPECT_TRUE(again.ownsBuffers);
  map.insertAt(12, sized.audio(), 2);
  EXPECT_EQ(map.findById(12), map.find(sized.audio(), 0));
  EXPECT_EQ(map.find(sized.audio(), 9), nullptr);

  // Plain, side-chain and stereo components get their slots; a component
  // with no callback and no MIDI gets no copy and no entry.
  Counter<> plain;
  Counter<1> side;
  side.midi = true;
  StereoKnob stereo;
  stereo.configure();
  struct Quiet : Component {
    uint32_t typeId() const override { return 905000; }
    std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
      return std::make_unique<VL::ORA::COMP::ComponentAudioBase>();
    }
  } quiet;
  quiet.configure();
  list.build({&plain, &quiet, &side, &stereo}, nullptr, &pairs.main, &pairs.side);
  EXPECT_EQ(list.components, (std::vector<Component*>{&plain, &side, &stereo}));
  EXPECT_EQ(quiet.audio()->liveDsp(), nullptr);
  EXPECT_FALSE(quiet.inProcessingList());
  ASSERT_EQ(list.processEntries.size(), 3u);
  EXPECT_EQ(list.rampEntries.size(), 3u);
  ASSERT_EQ(list.midiEntries.size(), 1u);
  const auto slotsOf = [](const VL::ORA::COMP::ProcessEntry& e) {
    return std::vector<float*>(e.bufferSlots, e.bufferSlots + e.slotCount);
  };
  EXPECT_EQ(slotsOf(list.processEntries[0]), (std::vector<float*>{pairs.buffers[0], pairs.buffers[1]}));
  EXPECT_EQ(slotsOf(list.processEntries[1]),
            (std::vector<float*>{pairs.buffers[0], pairs.buffers[1], pairs.buffers[2], pairs.buffers[3]}));
  const std::vector<float*> stereoSlots = slotsOf(list.processEntries[2]);
  ASSERT_EQ(stereoSlots.size(), 4u);
  EXPECT_EQ(stereoSlots[0], pairs.buffers[0]);
  const VL::ORA::COMP::BufferBinding* own = list.bindings.find(stereo.audio(), 0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(stereoSlots[2], own->slotPointers[0]) << "its own pair is the list's";
  EXPECT_EQ(stereoSlots[3], own->slotPointers[1]);
  EXPECT_GE(reinterpret_cast<const uint8_t*>(own->slotPointers[0]), list.memory());
  EXPECT_LT(reinterpret_cast<const uint8_t*>(own->slotPointers[1]), list.memory() + list.memorySize());

  // The lists run on the live copies; a ramp entry whose copy is off is
  // not called.
  list.runBlock(64);
  list.runEndOfBlock();
  EXPECT_EQ(plain.counter().live().blocks, 1);
  EXPECT_EQ(plain.counter().live().lastFrames, 64);
  EXPECT_EQ(plain.counter().live().ramps, 1);
  EXPECT_EQ(plain.counter().ownDsp().blocks, 0) << "the embedded object is not run";
  plain.switchAudioOff();
  list.runEndOfBlock();
  EXPECT_EQ(plain.counter().live().ramps, 1);
  EXPECT_EQ(side.counter().live().ramps, 2);

  // Without components the list is empty: no block, no entries.
  list.build({}, nullptr, &pairs.main);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.memorySize(), 0u);
  EXPECT_TRUE(list.components.empty());
}

TEST(ProcessList, RunningTheListsAndTheirHandOffTouchesNoHeap) {
  RackPairs pairs;
  std::vector<std::unique_ptr<Counter<>>> chain;
  for (int i = 0; i < 8; ++i) chain.push_back(std::make_unique<Counter<>>());
  std::vector<Component*> components;
  for (auto& c : chain) components.push_back(c.get());
  VL::ORA::COMP::ProcessList list;
  list.build(components, nullptr, &pairs.main);
  list.runBlock(128);
  list.runEndOfBlock();
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
      // The editing side's writes to processed components are handed off
      // and applied by the next block.
      chain[size_t(i) % chain.size()]->counter().level->setValue(float(i % 10) / 10.0f);
      list.runBlock(i % 2 == 0 ? 128 : 17);
      list.runEndOfBlock();
      list.runMidi(0x90403Fu);
    }
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_FLOAT_EQ(chain[199 % chain.size()]->counter().live().level, 0.9f);
}

namespace {

// What reached a time listener's live copy, and how many calls arrived
// while the audio thread was not inside the component's callbacks.
struct TimeCalls {
  int tempos = 0;
  int positions = 0;
  int records = 0;
  int outside = 0;
  double tempo = 0.0;
  double position = 0.0;
  int32_t numerator = 0;
};

class TimeListeningDsp : public KnobDsp {
 public:
  // Its pointers are its owner's guard and record.
  using CopiedAsImage = TimeListeningDsp;

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition | kNeedsTimeInfo; }
  void tempoChanged(double bpm) noexcept override {
    note();
    ++calls->tempos;
    calls->tempo = bpm;
  }
  void positionChanged(double quarterNotes, bool) noexcept override {
    note();
    ++calls->positions;
    calls->position = quarterNotes;
  }
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override {
    note();
    ++calls->records;
    if (info != nullptr) calls->numerator = info->numerator;
  }
  const VL::ORA::AUDIO::CallbackGuard* guard = nullptr;
  TimeCalls* calls = nullptr;

 private:
  void note() noexcept {
    if (!guard->inCallback.load()) ++calls->outside;
  }
};

class TimeListeningAudio : public ComponentAudio<TimeListeningAudio, TimeListeningDsp> {
 public:
  TimeListeningAudio() {
    dsp_.guard = &guard;
    dsp_.calls = &calls;
  }
  static void processBlock(TimeListeningDsp&, int32_t, float* const*) noexcept {}
  TimeCalls calls;
};

class TimeListener : public Component {
 public:
  TimeListener() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904010; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<TimeListeningAudio>();
  }
  TimeCalls& calls() { return static_cast<TimeListeningAudio*>(audio())->calls; }
};

}  // namespace

// Tempo, position and transport reach a live copy inside its component's
// callbacks only, where the guard keeps the editing side's holds (a
// preparation, a state read) away from it; what arrives while the
// component is held waits for its next callback.
TEST(ProcessList, TimeInformationReachesALiveCopyOnlyInsideItsComponentsCallbacks) {
  RackPairs pairs;
  TimeListener listener;
  VL::ORA::COMP::TimeInfoHub hub;
  VL::ORA::COMP::ProcessList list;
  list.build({&listener}, &hub, &pairs.main);
  TimeCalls& calls = listener.calls();

  VL::DSP::TimeInfo info;
  info.tempo = 100.0f;
  info.position = VL::DSP::MusicalTime::fromValue(2.0);
  info.numerator = 7;
  hub.distributeTimeInfo(&info);
  list.runBlock(64);
  EXPECT_EQ(calls.tempo, 100.0);
  EXPECT_EQ(calls.position, 2.0);
  EXPECT_EQ(calls.numerator, 7);
  EXPECT_EQ(calls.outside, 0);

  // Held: the block's callback is skipped; the new tempo and record wait.
  {
    VL::ORA::AUDIO::GuardHold hold(listener.audio()->guard);
    info.tempo = 90.0f;
    info.numerator = 5;
    hub.distributeTimeInfo(&info);
    list.runBlock(64);
    EXPECT_EQ(calls.tempo, 100.0);
    EXPECT_EQ(calls.numerator, 7);
  }
  const int tempos = calls.tempos;
  {
    ampora::test::ScopedAllocationCounter counter;
    list.runBlock(64);
    list.runEndOfBlock();
    info.position = VL::DSP::MusicalTime::fromValue(3.0);
    hub.distributeTimeInfo(&info);
    list.runBlock(64);
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_EQ(calls.tempo, 90.0);
  EXPECT_EQ(calls.position, 3.0);
  EXPECT_EQ(calls.numerator, 5);
  EXPECT_EQ(calls.tempos, tempos + 1) << "delivered once, whatever the callbacks of the block";
  EXPECT_EQ(calls.outside, 0);

  // Detached, the copy receives nothing more.
  list.detachEngines(hub);
  info.tempo = 80.0f;
  hub.distributeTimeInfo(&info);
  list.runBlock(64);
  EXPECT_EQ(calls.tempo, 90.0);
}

namespace {

// A model that owns a buffer (from initialisation to release) and does not
// declare an image copy.
class OwningDsp : public KnobDsp {
 public:
  float* buffer = nullptr;

 protected:
  bool onInitialize() override {
    buffer = new float[256]();
    return true;
  }
  void onRelease() override {
    delete[] buffer;
    buffer = nullptr;
  }
};

class OwningAudio : public ComponentAudio<OwningAudio, OwningDsp> {
 public:
  static void processBlock(OwningDsp& d, int32_t, float* const*) noexcept { d.buffer[0] += 1.0f; }
};

class Owning : public Component {
 public:
  Owning() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904011; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<OwningAudio>();
  }
  OwningDsp& own() { return static_cast<OwningAudio*>(audio())->ownDsp(); }
};

}  // namespace

// Only a model that declares its image copyable gets a live copy; one that
// owns a buffer is run in place, so no second object shares the buffer.
TEST(ProcessList, AModelThatDoesNotDeclareAnImageCopyIsProcessedInPlace) {
  RackPairs pairs;
  Owning owning;
  Counter<> declared;
  EXPECT_EQ(owning.audio()->dspCopySize(), 0u);
  EXPECT_GT(declared.audio()->dspCopySize(), sizeof(CountingDsp));
  VL::ORA::COMP::ProcessList list;
  list.build({&owning, &declared}, nullptr, &pairs.main);
  EXPECT_EQ(owning.audio()->liveDsp(), static_cast<VL::DSP::EffectBase*>(&owning.own()));
  EXPECT_NE(declared.audio()->liveDsp(), declared.audio()->dsp());
  list.runBlock(64);
  EXPECT_EQ(owning.own().buffer[0], 1.0f);
  list.build({}, nullptr, &pairs.main);
}

// A model whose block comes out not finite is caught right after it: its
// buffers are silent for that block (the model after it never takes the
// value in) and its live copy is reset, so it plays from rest at its next
// block; the other models are left alone.
TEST(ProcessList, AModelWhoseOutputIsNotFiniteIsSilencedAndResetForItsNextBlock) {
  RackPairs pairs;
  Counter<> first, second;
  VL::ORA::COMP::ProcessList list;
  list.build({&first, &second}, nullptr, &pairs.main);
  const int firstResets = first.counter().live().resets;
  const int secondResets = second.counter().live().resets;
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    for (int c = 0; c < 2; ++c) std::fill(std::begin(pairs.buffers[c]), std::end(pairs.buffers[c]), 0.5f);
    first.counter().live().poisonNext = block == 1;
    {
      ampora::test::ScopedAllocationCounter counter;
      list.runBlock(64);
      list.runEndOfBlock();
      EXPECT_EQ(counter.allocations(), 0u);
    }
    const float expected = block == 1 ? 0.0f : 0.5f;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 64; ++i) ASSERT_EQ(pairs.buffers[c][i], expected) << c << ", " << i;
    EXPECT_EQ(first.counter().live().resets, firstResets + (block >= 1 ? 1 : 0));
  }
  EXPECT_FALSE(second.counter().live().sawNonFinite);
  EXPECT_EQ(second.counter().live().resets, secondResets);
  EXPECT_EQ(second.counter().live().blocks, 3);
}
