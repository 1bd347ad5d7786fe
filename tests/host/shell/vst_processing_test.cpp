// The VST bridge on the audio thread: pass-through of the host's buffers,
// silence whenever the block cannot run (never a wait), parameter changes
// from many threads in their order, the host's MIDI at the right frames,
// and no allocation in the steady state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <xmmintrin.h>

#include "ampora_instrument_fixture.h"
#include "host/shell/ampora_instrument.h"
#include "support/alloc_counter.h"
#include "vst_bridge_fixture.h"

using namespace bridge_test;
using ampora::test::AllocationCounter;

namespace {

// A host's event list for one block.
class MidiList {
 public:
  void add(int32_t delta, uint8_t status, uint8_t d1, uint8_t d2, int8_t detune = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = 24;
    e.deltaFrames = delta;
    e.midiData[0] = char(status);
    e.midiData[1] = char(d1);
    e.midiData[2] = char(d2);
    e.detune = char(detune);
    midi_.push_back(e);
  }
  void addSysex(int32_t delta) {
    VstMidiSysexEvent e{};
    e.type = kVstSysExType;
    e.byteSize = int32_t(sizeof e) - 8;
    e.deltaFrames = delta;
    sysex_.push_back(e);
  }
  VstEvents* events() {
    pointers_.clear();
    for (auto& e : midi_) pointers_.push_back(reinterpret_cast<VstEvent*>(&e));
    for (auto& e : sysex_) pointers_.insert(pointers_.begin(), reinterpret_cast<VstEvent*>(&e));
    storage_.assign(sizeof(VstEvents) + pointers_.size() * sizeof(VstEvent*), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage_.data());
    list->numEvents = int32_t(pointers_.size());
    std::memcpy(list->events, pointers_.data(), pointers_.size() * sizeof(VstEvent*));
    return list;
  }

 private:
  std::vector<VstMidiEvent> midi_;
  std::vector<VstMidiSysexEvent> sysex_;
  std::vector<VstEvent*> pointers_;
  std::vector<uint8_t> storage_;
};

std::vector<SeenEvent> midiEvents(const std::vector<SeenEvent>& events) {
  std::vector<SeenEvent> out;
  for (const SeenEvent& e : events)
    if (e.type == HostEvent::kMidi) out.push_back(e);
  return out;
}

class VstProcessingTest : public testing::Test {
 protected:
  FakeHost host;
  Bridge bridge;
};

TEST_F(VstProcessingTest, HostBuffersPassThroughInBlocksOfAnySize) {
  bridge.start(88200.0f, 4096);
  for (int32_t frames : {1, 37, 4096, 128}) {
    HostBuffers b(frames);
    b.fillOutputs(9.0f);
    bridge.process(b);
    EXPECT_EQ(b.out[0], b.in[0]) << frames;
    EXPECT_EQ(b.out[1], b.in[1]) << frames;
    EXPECT_EQ(bridge.instrument->frames, uint32_t(frames));
  }
  // Null host arrays are missing channels, not a crash.
  bridge.effect->processReplacing(bridge.effect, nullptr, nullptr, 64);
}

TEST_F(VstProcessingTest, BlocksThatCannotRunAreSilent) {
  bridge.start();
  HostBuffers b(256);

  // Processing suspended by the host interface's count.
  bridge.plugIn->suspendProcessing(true);
  b.fillOutputs(1.0f);
  bridge.process(b);
  EXPECT_TRUE(b.outputsSilent());
  EXPECT_EQ(bridge.instrument->blocks, 0);
  bridge.plugIn->suspendProcessing(false);

  // The instrument fails inside the block.
  bridge.instrument->onProcess = [] { throw std::runtime_error("broken"); };
  b.fillOutputs(1.0f);
  bridge.process(b);
  EXPECT_TRUE(b.outputsSilent());
  EXPECT_EQ(bridge.plugIn->processFaults(), 1u);
  bridge.instrument->onProcess = nullptr;

  // Stopped interface.
  bridge.plugIn->stop();
  b.fillOutputs(1.0f);
  bridge.process(b);
  EXPECT_TRUE(b.outputsSilent());
}

// The host's process call is an audio entry: from the first thing the
// plug-in does in it (asking the host for the transport) to the instrument's
// block, denormals are flushed; the host gets its own mode back.
TEST_F(VstProcessingTest, TheProcessCallFlushesDenormalsFromItsFirstHostQueryOn) {
  constexpr uint32_t kFlushBits = 0x8040u;
  bridge.start(44100.0f, 256);
  uint32_t inBlock = 0;
  bridge.instrument->onProcess = [&inBlock] { inBlock = _mm_getcsr(); };
  const uint32_t original = _mm_getcsr();
  _mm_setcsr(original & ~kFlushBits);
  const uint32_t callers = _mm_getcsr();
  HostBuffers b(256);
  bridge.process(b);
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(original);
  EXPECT_EQ(host.mxcsrAtTimeQuery.load() & kFlushBits, kFlushBits);
  EXPECT_EQ(inBlock & kFlushBits, kFlushBits);
  EXPECT_EQ(after, callers);
}

// Host changes queued for a block that never comes (the host suspends, or
// the interface holds processing while the host reads its state) reach the
// instrument before the host reads or saves anything, in arrival order and
// under the processing mutex; while audio runs, reading a parameter leaves
// them to the next block.
TEST_F(VstProcessingTest, QueuedChangesReachTheInstrumentWhenProcessingStops) {
  enum Stop { kSuspend, kHold };
  enum Read { kNothing, kParameter, kChunk };
  const struct {
    Stop stop;
    Read read;
  } cases[] = {{kSuspend, kNothing}, {kHold, kParameter}, {kHold, kChunk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stop == kSuspend ? "suspend" : "hold") << ", read " << int(c.read));
    Bridge fresh;
    fresh.start(88200.0f, 64);
    HostBuffers b(64);
    fresh.process(b);
    fresh.instrument->direct.clear();
    fresh.setParameter(20, 0.3f);
    fresh.setParameter(21, 0.6f);
    fresh.setParameter(20, 0.4f);
    EXPECT_FLOAT_EQ(fresh.effect->getParameter(fresh.effect, 20), 0.0f) << "audio runs: the next block takes it";
    EXPECT_TRUE(fresh.instrument->direct.empty());
    if (c.stop == kSuspend)
      fresh.dispatch(effMainsChanged, 0, 0);
    else
      fresh.plugIn->suspendProcessing(true);
    if (c.read == kParameter) {
      EXPECT_FLOAT_EQ(fresh.effect->getParameter(fresh.effect, 20), 0.4f);
    }
    if (c.read == kChunk) {
      void* data = nullptr;
      EXPECT_GT(fresh.dispatch(effGetChunk, 0, 0, &data), 0);
    }
    const std::vector<std::pair<int32_t, float>> expected{{20, 0.3f}, {21, 0.6f}, {20, 0.4f}};
    EXPECT_EQ(fresh.instrument->direct, expected);
    if (c.stop == kHold) fresh.plugIn->suspendProcessing(false);
    fresh.instrument->events.clear();
    fresh.dispatch(effMainsChanged, 0, 1);
    fresh.process(b);
    EXPECT_TRUE(parameterEvents(fresh.instrument->events).empty()) << "applied once";
    fresh.close();
  }
}

TEST_F(VstProcessingTest, HeldMutexGivesSilenceWithoutWaitingAndKeepsParameterChanges) {
  bridge.start();
  HostBuffers b(256);
  bridge.process(b);
  const int blocks = bridge.instrument->blocks;

  std::promise<void> locked, release;
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(bridge.plugIn->processingMutex());
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();

  bridge.setParameter(20, 0.3f);
  MidiList midi;
  midi.add(10, 0x90, 60, 100);
  bridge.dispatch(effProcessEvents, 0, 0, midi.events());
  b.fillOutputs(1.0f);
  auto block = std::async(std::launch::async, [&] { bridge.process(b); });
  ASSERT_EQ(block.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the audio thread waited";
  EXPECT_TRUE(b.outputsSilent());
  EXPECT_EQ(bridge.instrument->blocks, blocks);
  EXPECT_FLOAT_EQ(bridge.instrument->values[20], 0.0f);

  release.set_value();
  holder.join();
  bridge.instrument->events.clear();
  bridge.process(b);
  EXPECT_EQ(b.out[0], b.in[0]);
  // The change waited on its stack and applies at the start of this block;
  // the MIDI of the silent block went with it.
  const auto params = parameterEvents(bridge.instrument->events);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].index, 20);
  EXPECT_FLOAT_EQ(params[0].value, 0.3f);
  EXPECT_EQ(params[0].position, 0);
  EXPECT_TRUE(midiEvents(bridge.instrument->events).empty());
}

TEST_F(VstProcessingTest, ParameterChangesFromFourThreadsAllApplyInOrder) {
  bridge.start(88200.0f, 128);
  HostBuffers warm(128);
  bridge.process(warm);
  bridge.instrument->events.clear();

  std::atomic<bool> done{false};
  std::thread audio([&] {
    HostBuffers b(128);
    while (!done.load()) bridge.process(b);
  });
  std::vector<std::thread> senders;
  for (int32_t t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      for (int k = 1; k <= 1000; ++k) bridge.setParameter(t, float(k) / 1000.0f);
    });
  for (auto& s : senders) s.join();
  done = true;
  audio.join();
  bridge.process(warm);

  const auto params = parameterEvents(bridge.instrument->events);
  ASSERT_EQ(params.size(), 4000u);
  for (int32_t t = 0; t < 4; ++t) {
    float last = 0.0f;
    int count = 0;
    for (const SeenEvent& e : params) {
      if (e.index != t) continue;
      EXPECT_GT(e.value, last) << "thread " << t;
      last = e.value;
      ++count;
    }
    EXPECT_EQ(count, 1000);
    EXPECT_FLOAT_EQ(last, 1.0f);
  }
  EXPECT_EQ(bridge.plugIn->droppedEvents(), 0u);
}

TEST_F(VstProcessingTest, ParameterChangesBeforeTheFirstBlockGoStraightToTheInstrument) {
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 88200.0f);
  bridge.dispatch(effSetBlockSize, 0, 64);
  bridge.setParameter(5, 0.5f);
  EXPECT_FLOAT_EQ(bridge.instrument->values[5], 0.5f);
  // The first block starts processing even without a resume.
  HostBuffers b(64);
  bridge.process(b);
  EXPECT_TRUE(bridge.plugIn->processingStarted());
  bridge.setParameter(5, 0.25f);
  EXPECT_FLOAT_EQ(bridge.instrument->values[5], 0.5f);
  bridge.process(b);
  const auto params = parameterEvents(bridge.instrument->events);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_FLOAT_EQ(params[0].value, 0.25f);
}

TEST_F(VstProcessingTest, TextParameterChangesWhileProcessingWaitForTheAudioThread) {
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 88200.0f);
  bridge.dispatch(effSetBlockSize, 0, 64);
  char before[] = "0.5";
  EXPECT_EQ(bridge.dispatch(effString2Parameter, 6, 0, before), 1);
  EXPECT_FLOAT_EQ(bridge.instrument->values[6], 0.5f) << "not processing yet: taken at once";
  bridge.dispatch(effMainsChanged, 0, 1);
  HostBuffers b(64);
  bridge.process(b);
  bridge.instrument->events.clear();

  // While audio runs, the text's value goes to the instrument as an event
  // of the next block, never straight into it from the host's thread.
  char during[] = "0.125";
  std::thread hostThread([&] { EXPECT_EQ(bridge.dispatch(effString2Parameter, 6, 0, during), 1); });
  hostThread.join();
  EXPECT_FLOAT_EQ(bridge.instrument->values[6], 0.5f);
  EXPECT_EQ(bridge.instrument->direct.size(), 1u);
  bridge.process(b);
  const auto params = parameterEvents(bridge.instrument->events);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].index, 6);
  EXPECT_FLOAT_EQ(params[0].value, 0.125f);
}

TEST_F(VstProcessingTest, HostMidiIsPlacedAtItsFrameInHostOrder) {
  bridge.start(88200.0f, 256);
  HostBuffers b(256);
  bridge.process(b);
  bridge.instrument->events.clear();

  bridge.setParameter(30, 0.5f);
  MidiList midi;
  midi.add(10, 0x91, 1, 100, 10);  // note on, channel 2, detuned
  midi.add(10, 0x81, 2, 0);        // same frame: stays after
  midi.add(3, 0xF8, 0, 0);         // system message: dropped
  midi.addSysex(5);                // system exclusive: dropped
  midi.add(0, 0xB0, 7, 127);
  midi.add(9999, 0xE0, 0, 64);  // beyond the block: at its last frame
  bridge.dispatch(effProcessEvents, 0, 0, midi.events());
  bridge.process(b);

  const auto& ev = bridge.instrument->events;
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].type, HostEvent::kMidi);
  EXPECT_EQ(ev[0].status, 0xB0);
  EXPECT_EQ(ev[0].position, 0);
  EXPECT_EQ(ev[0].index, -1);  // the interface's event source
  // The parameter change applies at the start, after MIDI at frame 0.
  EXPECT_EQ(ev[1].type, HostEvent::kParameter);
  EXPECT_EQ(ev[1].index, 30);
  EXPECT_EQ(ev[2].status, 0x91);
  EXPECT_EQ(ev[2].position, 10);
  EXPECT_FLOAT_EQ(ev[2].detune, (10.0f + 64.0f) / 128.0f);
  EXPECT_EQ(ev[3].status, 0x81);
  EXPECT_EQ(ev[3].position, 10);
  EXPECT_FLOAT_EQ(ev[3].detune, 0.0f);
  EXPECT_EQ(ev[4].status, 0xE0);
  EXPECT_EQ(ev[4].position, 255);

  // The list belongs to one block only.
  bridge.instrument->events.clear();
  bridge.process(b);
  EXPECT_TRUE(bridge.instrument->events.empty());
}

TEST_F(VstProcessingTest, MidiPositionsFollowTheResamplingRatio) {
  bridge.start(44100.0f, 512);
  ASSERT_TRUE(bridge.plugIn->isResampling());
  ASSERT_EQ(bridge.plugIn->internalRate(), 88200u);
  HostBuffers b(512);
  MidiList midi;
  midi.add(100, 0x90, 60, 100);
  bridge.dispatch(effProcessEvents, 0, 0, midi.events());
  bridge.process(b);
  const auto notes = midiEvents(bridge.instrument->events);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].position, 200);
  EXPECT_EQ(bridge.instrument->frames, 1024u);
}

TEST_F(VstProcessingTest, FloodsOfEventsAreDroppedAndCountedNotThrown) {
  bridge.start(88200.0f, 512);
  HostBuffers b(512);
  MidiList midi;
  for (int k = 0; k < 5000; ++k) midi.add(k % 512, 0x90, uint8_t(k % 128), 100);
  bridge.dispatch(effProcessEvents, 0, 0, midi.events());
  b.fillOutputs(7.0f);
  bridge.process(b);
  EXPECT_EQ(b.out[0], b.in[0]);
  // 4096 taken from the host's list, as many as the pool holds inserted.
  EXPECT_EQ(bridge.plugIn->droppedMidiEvents(), 5000u - 4096u);
  const size_t seen = midiEvents(bridge.instrument->events).size();
  EXPECT_GE(seen, 1000u);
  EXPECT_EQ(seen + bridge.plugIn->droppedEvents(), 4096u);
  // The pool is whole again for the next block.
  bridge.instrument->events.clear();
  MidiList one;
  one.add(1, 0x90, 1, 1);
  bridge.dispatch(effProcessEvents, 0, 0, one.events());
  bridge.process(b);
  EXPECT_EQ(midiEvents(bridge.instrument->events).size(), 1u);
}

TEST_F(VstProcessingTest, SteadyStateAllocatesNothing) {
  for (float rate : {88200.0f, 44100.0f}) {
    bridge.start(rate, 128);
    HostBuffers b(128);
    MidiList midi;
    midi.add(0, 0x90, 60, 100);
    midi.add(64, 0x80, 60, 0);
    VstEvents* list = midi.events();
    host.timeValid = true;
    host.time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
    host.time.tempo = 120.0;
    for (int k = 0; k < 4; ++k) bridge.process(b);  // warm up

    AllocationCounter::arm();
    for (int block = 0; block < 100; ++block) {
      for (int32_t p = 0; p < 16; ++p) bridge.setParameter(p, float(block % 10) / 10.0f);
      bridge.dispatch(effProcessEvents, 0, 0, list);
      host.time.ppqPos += 128.0 * 2.0 / double(rate);
      bridge.process(b);
    }
    AllocationCounter::disarm();
    EXPECT_EQ(AllocationCounter::allocations(), 0u) << rate;
    EXPECT_EQ(AllocationCounter::deallocations(), 0u) << rate;
    EXPECT_EQ(bridge.plugIn->droppedEvents(), 0u);
  }
}

// The product's plug-in with its own instrument and a populated chain,
// driven through its descriptor as a host does, the host's transport
// playing: list swaps, suspensions and the transport reach the chain on the
// audio thread without touching the heap.
TEST(VstProcessingWithTheRack, APopulatedChainSwapsSuspendsAndFollowsTheHostWithoutTouchingTheHeap) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  ampora_test::registerProbeType();
  ampora_test::registerTransportProbeType();
  FakeHost host;
  host.timeValid = true;
  host.time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  host.time.tempo = 140.0;
  auto* plugIn = new AmporaPlugIn(AmporaPlugIn::makeRecord(&FakeHost::callback, VL::ORA::APP::kProductUniqueId, 4, 2));
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(plugIn);
  plugIn->setInstrument(instrument);
  ASSERT_TRUE(plugIn->initialise());
  instrument->applySampleRatePolicy();
  AEffect* effect = plugIn->getAeffect();
  auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  };
  // A 44.1 kHz host: the rack runs at twice the rate behind the converters.
  dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
  dispatch(effSetBlockSize, 128);
  dispatch(effMainsChanged, 1);
  const ampora_test::FakeChain chain = ampora_test::addFakeChain(*instrument);
  VL::ORA::DB::Rack& rack = instrument->soundDatabase()->rack();
  const uint64_t swapsBefore = rack.audioRack().swapCount();

  HostBuffers b(128);
  MidiList notes;
  notes.add(0, 0x90, 60, 100);
  notes.add(64, 0x80, 60, 0);
  MidiList allSoundOff;
  allSoundOff.add(10, 0xB0, 0x78, 0);
  allSoundOff.add(20, 0x90, 62, 90);
  VstEvents* noteList = notes.events();
  VstEvents* allSoundOffList = allSoundOff.events();
  const uint64_t allocations = ampora_test::allocationsWhileSwapping(
      [&](int block) {
        host.time.ppqPos += 128.0 * 140.0 / 60.0 / 44100.0;
        dispatch(effProcessEvents, 0, block % 16 == 5 ? allSoundOffList : noteList);
        effect->processReplacing(effect, b.inPtr.data(), b.outPtr.data(), b.frames);
        if (chain.first->data().midi.size() > 4000) chain.first->data().midi.clear();
        if (chain.second->data().midi.size() > 4000) chain.second->data().midi.clear();
      },
      rack, 3);
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(rack.audioRack().swapCount(), swapsBefore + 3);
  EXPECT_GT(chain.follower->data().calls.load(), 100);
  EXPECT_FLOAT_EQ(chain.follower->data().tempo.load(), 140.0f);
  EXPECT_GT(chain.first->data().frames, 0);
  EXPECT_FALSE(chain.second->isSuspended());
  EXPECT_EQ(plugIn->droppedEvents(), 0u);
  dispatch(effClose);
}

}  // namespace
