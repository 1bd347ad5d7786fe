#include "host/shell/interface_base.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/timing.h"
#include "support/host_buffers.h"
#include "support/alloc_counter.h"

using ampora::test::AllocationCounter;
using VL::AB::AudioBlock;
using VL::AB::HostEvent;
using VL::AB::HostMidiMessage;
using VL::AB::IInstrument;
using VL::AB::InterfaceBase;
using VL::AB::MusicalPosition;
using VL::AB::ParameterTextRequest;
using VL::AB::TransportInfo;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct SeenEvent {
  uint32_t type;
  int32_t position;
  int32_t source;
  uint8_t status;
};

// Copies its main input to its output (times gain) and records what the
// interface gave it. Follows the rack's rate policy.
class TestInstrument : public IInstrument {
 public:
  explicit TestInstrument(InterfaceBase* host) : IInstrument(host, 512) {}

  void process() override {
    ++blocks;
    if (onProcess) onProcess();
    mxcsr = _mm_getcsr();
    // 1e-40 is a denormal product: zero under flush-to-zero, 1e-30 without.
    volatile float tiny = 1e-20f;
    denormalResult = tiny * tiny * 1e10f;
    frames = blockFrames();
    eventCount = 0;
    HostEvent e;
    int32_t next = 0;
    while (host()->nextEvent(int32_t(frames) - 1, e, next) && eventCount < kMaxEvents)
      events[eventCount++] = {e.type, e.position, e.source, e.type == HostEvent::kMidi ? e.status() : uint8_t(0)};
    if (throwNext) throw std::runtime_error("instrument failed");
    AudioBlock& in = inputGroups()[0];
    AudioBlock& out = outputGroups()[0];
    inputPointer = in.channel(0);
    outputPointer = out.channel(0);
    inputSilent1 = in.isChannelSilent(1) || !in.hasAudio();
    if (busyMicroseconds > 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(busyMicroseconds);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    for (uint32_t c = 0; c < out.channelCount; ++c) {
      float* o = out.channel(c);
      if (o == nullptr) continue;
      const float* i = in.hasAudio() && !in.isChannelSilent(c) ? in.channel(c) : nullptr;
      for (uint32_t k = 0; k < out.frames; ++k) o[k] = i != nullptr ? i[k] * gain : 0.0f;
      if (clampTo > 0.0f)
        for (uint32_t k = 0; k < out.frames; ++k) o[k] = std::clamp(o[k], -clampTo, clampTo);
      out.setChannelSilent(c, false);
    }
  }
  float outputCeiling() const noexcept override { return ceiling; }
  void setSampleRate(uint32_t rate) override {
    rateGiven = rate;
    if (followPolicy) host()->applyRatePolicy(rate);
  }
  bool activate() override { return ++activations > 0 && activateResult; }
  void deactivate() override { ++deactivations; }
  void connectionsChanged() override { ++connectionChanges; }
  bool isSampleRateSupported(uint32_t rate) const override { return onlyRate == 0 || rate == onlyRate; }

  static constexpr int kMaxEvents = 64;
  SeenEvent events[kMaxEvents] = {};
  int eventCount = 0;
  int blocks = 0;
  uint32_t mxcsr = 0;
  float denormalResult = 1.0f;
  uint32_t frames = 0;
  uint32_t rateGiven = 0;
  bool followPolicy = true;
  bool throwNext = false;
  bool activateResult = true;
  int activations = 0, deactivations = 0, connectionChanges = 0;
  float gain = 1.0f;
  // Keeps its outputs within +-clampTo (when above 0) and reports `ceiling`.
  float clampTo = 0.0f;
  float ceiling = 0.0f;
  int busyMicroseconds = 0;
  uint32_t onlyRate = 0;
  std::function<void()> onProcess;
  const float* inputPointer = nullptr;
  const float* outputPointer = nullptr;
  bool inputSilent1 = false;
};

// An interface whose host plays at 120 bpm from position 0.
class TestInterface : public InterfaceBase {
 public:
  TestInterface() : InterfaceBase(4, 2) {}
  void getTransportInfo(TransportInfo& info) override {
    if (!playing) return;
    info.flags = TransportInfo::kPlaying;
    info.position = MusicalPosition::fromValue(beats);
    beats += 2.0 * hostFrames / double(hostRate());
  }
  bool playing = false;
  double beats = 0.0;
  int32_t hostFrames = 512;
};

// Host buffers: 4 inputs, 2 outputs.
struct HostBuffers : ampora_test::HostBuffers {
  explicit HostBuffers(int32_t n) : ampora_test::HostBuffers(4, 2, n) {}
};

class InterfaceBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    instrument = new TestInstrument(&host);
    host.setInstrument(instrument);
    host.setClock(std::make_shared<VL::AB::SyncedClock>(&host, 120.0f));
    ASSERT_TRUE(host.initialise());
  }
  bool run(HostBuffers& b, const HostMidiMessage* midi = nullptr, int32_t count = 0) {
    return host.processHostBlock(b.inPtr.data(), b.outPtr.data(), b.frames, midi, count);
  }
  TestInterface host;
  TestInstrument* instrument = nullptr;
};

}  // namespace

TEST_F(InterfaceBaseTest, ConstructsWithTheDocumentedDefaults) {
  InterfaceBase fresh(4, 2);
  EXPECT_EQ(fresh.eventNeeds(), 7u);
  EXPECT_EQ(fresh.midiSourceId(), -1);
  EXPECT_FALSE(fresh.offline());
  EXPECT_FALSE(fresh.isProcessingEnabled());
  EXPECT_EQ(fresh.suspendCount(), 0);
  EXPECT_EQ(fresh.hostRate(), 44100u);
  EXPECT_EQ(fresh.internalRate(), 44100u);
  EXPECT_FALSE(fresh.initialise());  // no instrument
  // The rack policy moved this one to 88.2 kHz at initialisation.
  EXPECT_EQ(host.internalRate(), 88200u);
  EXPECT_EQ(instrument->rateGiven, 88200u);
  EXPECT_EQ(host.ownInputs().size(), 2u);
  EXPECT_EQ(host.ownOutputs().size(), 1u);
}

TEST_F(InterfaceBaseTest, RatePolicyRunsTheRackFrom88200To176399Hz) {
  const struct {
    uint32_t host;
    uint32_t internal;
  } cases[] = {{22050, 88200},   {32000, 64000},  {44100, 88200},  {48000, 96000},  {88200, 88200}, {96000, 96000},
               {176399, 176399}, {176400, 88200}, {192000, 96000}, {352800, 88200}, {44100, 88200}};
  for (const auto& c : cases) {
    ASSERT_TRUE(host.setSampleRate(c.host)) << c.host;
    EXPECT_EQ(host.internalRate(), c.internal) << c.host;
    EXPECT_EQ(host.isResampling(), c.internal != c.host) << c.host;
    EXPECT_EQ(instrument->rateGiven, c.internal) << c.host;
    EXPECT_TRUE(host.isProcessingEnabled());
  }
  uint32_t down, up;
  InterfaceBase::ratePolicyFactors(22050, down, up);
  EXPECT_EQ(down, 1u);
  EXPECT_EQ(up, 4u);
  InterfaceBase::ratePolicyFactors(352800, down, up);
  EXPECT_EQ(down, 4u);
  EXPECT_EQ(up, 1u);

  instrument->followPolicy = false;
  host.setResampleRatio(3, 3);  // equal: resampling off
  EXPECT_FALSE(host.isResampling());
  EXPECT_EQ(host.internalRate(), 44100u);
}

TEST_F(InterfaceBaseTest, AtNinetySixKilohertzTheHostBuffersReachTheInstrumentWithoutACopy) {
  ASSERT_TRUE(host.setSampleRate(96000));
  HostBuffers b(256);
  for (int32_t i = 0; i < b.frames; ++i) b.in[0][size_t(i)] = float(i);
  ASSERT_TRUE(run(b));
  EXPECT_EQ(instrument->inputPointer, b.inPtr[0]);
  EXPECT_EQ(instrument->outputPointer, b.outPtr[0]);
  EXPECT_EQ(instrument->frames, 256u);
  EXPECT_EQ(b.out[0], b.in[0]);
}

TEST_F(InterfaceBaseTest, At44100TheInstrumentRunsAtTwiceTheRateAndTheSignalComesBack) {
  HostBuffers b(512);
  std::vector<float> input, output;
  for (int block = 0; block < 8; ++block) {
    for (int32_t i = 0; i < b.frames; ++i) {
      const double t = double(block * b.frames + i) / 44100.0;
      b.in[0][size_t(i)] = float(0.5 * std::sin(2.0 * kPi * 1000.0 * t));
    }
    ASSERT_TRUE(run(b));
    EXPECT_EQ(instrument->frames, 1024u);
    input.insert(input.end(), b.in[0].begin(), b.in[0].end());
    output.insert(output.end(), b.out[0].begin(), b.out[0].end());
  }
  // 8 frames of the up side and 16 / 2 of the down side.
  double worst = 0.0;
  for (size_t i = 512; i < output.size(); ++i) worst = std::max(worst, double(std::fabs(output[i] - input[i - 16])));
  EXPECT_LT(worst, 1e-3);
}

// An instrument whose outputs keep to a ceiling (a limiter) hands the
// output converter a signal whose interpolation overshoots it; the
// interface holds the ceiling the instrument reports at the host's rate
// (without touching the heap), and leaves a signal below it untouched, bit
// for bit. An instrument that reports none gets no limiting.
TEST_F(InterfaceBaseTest, TheInstrumentsOutputCeilingHoldsAfterTheOutputConverter) {
  constexpr float kCeiling = 0.9f;
  const struct {
    bool square;  // a +-2 square limited to the ceiling, else a 0.5 sine
    bool reported;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  std::vector<float> sineOutputs[2];
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.square ? "square" : "sine") << ", ceiling "
                                    << (c.reported ? "reported" : "not reported"));
    host.resetConverters();
    instrument->clampTo = kCeiling;
    instrument->ceiling = c.reported ? kCeiling : 0.0f;
    HostBuffers b(500);
    std::vector<float> output;
    for (int block = 0; block < 8; ++block) {
      for (int32_t i = 0; i < b.frames; ++i) {
        const double phase = 2.0 * kPi * 1234.5 * double(block * b.frames + i) / 44100.0;
        b.in[0][size_t(i)] = c.square ? (std::sin(phase) >= 0.0 ? 2.0f : -2.0f) : float(0.5 * std::sin(phase));
      }
      AllocationCounter::arm();
      const bool ran = run(b);
      AllocationCounter::disarm();
      ASSERT_TRUE(ran);
      EXPECT_EQ(AllocationCounter::allocations(), 0u);
      output.insert(output.end(), b.out[0].begin(), b.out[0].end());
    }
    float peak = 0.0f;
    for (float v : output) peak = std::max(peak, std::fabs(v));
    if (!c.square) {
      sineOutputs[c.reported ? 1 : 0] = output;
    } else if (c.reported) {
      EXPECT_LE(peak, kCeiling);
    } else {
      EXPECT_GT(peak, kCeiling * 1.05f) << "the converter's overshoot";
    }
  }
  EXPECT_EQ(sineOutputs[0], sineOutputs[1]);
}

TEST_F(InterfaceBaseTest, DownsamplingHostsGetEveryFrameBackWithBlocksOfAnySize) {
  ASSERT_TRUE(host.setSampleRate(352800));
  ASSERT_EQ(host.internalRate(), 88200u);
  host.setMaxBlockSize(510);
  HostBuffers b(510);
  std::vector<float> output;
  const double w = 2.0 * kPi * 1000.0 / 352800.0;
  for (int block = 0; block < 12; ++block) {
    for (int32_t i = 0; i < b.frames; ++i) b.in[0][size_t(i)] = float(0.5 * std::sin(w * (block * 510 + i)));
    ASSERT_TRUE(run(b));
    output.insert(output.end(), b.out[0].begin(), b.out[0].end());
  }
  // Down by 4 (32 host frames) and up by 4 (8 internal = 32 host frames).
  double worst = 0.0;
  for (size_t i = 1024; i < output.size(); ++i)
    worst = std::max(worst, std::fabs(double(output[i]) - 0.5 * std::sin(w * (double(i) - 64.0))));
  EXPECT_LT(worst, 1e-3);
}

TEST_F(InterfaceBaseTest, RunsTheInstrumentInTheProcessingFloatModeAndRestoresTheCallers) {
  HostBuffers b(64);
  const uint32_t callers = _mm_getcsr();
  ASSERT_EQ(callers & 0x8040u, 0u);  // the test runs without flush-to-zero
  ASSERT_TRUE(run(b));
  EXPECT_EQ(instrument->mxcsr & 0xFFC0u, VL::GP::kProcessingMxcsr & 0xFFC0u);
  EXPECT_EQ(instrument->denormalResult, 0.0f);
  EXPECT_EQ(_mm_getcsr(), callers);

  instrument->throwNext = true;
  run(b);
  EXPECT_EQ(_mm_getcsr(), callers);
}

TEST(AllocationCounter, SeesHeapUseOfTheArmedThreadOnly) {
  std::atomic<bool> go{false};
  std::thread other([&go] {
    while (!go.load()) std::this_thread::yield();
    delete new int(1);  // not the armed thread: not counted
  });
  AllocationCounter::arm();
  go = true;
  auto* p = new std::vector<float>(1000);
  delete p;
  AllocationCounter::disarm();
  other.join();
  EXPECT_EQ(AllocationCounter::allocations(), 2u);  // the vector and its buffer
  EXPECT_EQ(AllocationCounter::deallocations(), 2u);
  AudioBlock b;
  AllocationCounter::arm();
  b.allocate(2, 64);  // aligned buffers come from operator new too
  AllocationCounter::disarm();
  EXPECT_EQ(AllocationCounter::allocations(), 2u);
}

TEST_F(InterfaceBaseTest, ProcessingAllocatesNothingOverAThousandBlocks) {
  host.playing = true;
  host.setEventNeeds(host.eventNeeds() | InterfaceBase::kWantsMidiClock);
  HostBuffers b(512);
  const HostMidiMessage midi[] = {{10, 0x90, 60, 100, 0}, {300, 0x80, 60, 0, 5}, {400, 0xB0, 7, 90, 0}};
  ASSERT_TRUE(run(b, midi, 3));  // warm-up marks this thread as the audio thread
  AllocationCounter::arm();
  for (int block = 0; block < 1000; ++block) {
    host.queueParameterChange(block % 512, 0.5f);
    host.queueParameterChange((block + 1) % 512, 0.25f);
    if (!run(b, midi, 3)) break;
  }
  AllocationCounter::disarm();
  EXPECT_EQ(AllocationCounter::allocations(), 0u);
  EXPECT_EQ(AllocationCounter::deallocations(), 0u);
  EXPECT_EQ(instrument->blocks, 1001);
  EXPECT_EQ(host.droppedEvents(), 0u);
  EXPECT_GE(instrument->eventCount, 5);  // MIDI, parameters and clock messages
}

TEST_F(InterfaceBaseTest, EventsLandAtTheirInternalFramesInFrameAndArrivalOrder) {
  host.queueParameterChange(7, 0.1f);
  host.queueParameterChange(8, 0.2f);
  const HostMidiMessage midi[] = {
      {100, 0x90, 60, 100, 0}, {100, 0xB1, 7, 90, 0}, {50, 0x91, 62, 90, 0}, {60, 0xF8, 0, 0, 0}};
  HostBuffers b(512);
  ASSERT_TRUE(run(b, midi, 4));
  ASSERT_EQ(instrument->eventCount, 5);
  const SeenEvent* e = instrument->events;
  EXPECT_EQ(e[0].type, HostEvent::kParameter);
  EXPECT_EQ(e[0].position, 0);
  EXPECT_EQ(e[0].source, 7);
  EXPECT_EQ(e[1].source, 8);
  EXPECT_EQ(e[2].position, 100);  // host frame 50 at twice the rate
  EXPECT_EQ(e[2].status, 0x91);
  EXPECT_EQ(e[3].position, 200);
  EXPECT_EQ(e[3].status, 0x90);
  EXPECT_EQ(e[4].position, 200);
  EXPECT_EQ(e[4].status, 0xB1);
  EXPECT_EQ(e[4].source, -1);  // the interface's event source

  // Direct: positions as the host gives them; the list is empty again.
  ASSERT_TRUE(host.setSampleRate(96000));
  ASSERT_TRUE(run(b, midi, 1));
  ASSERT_EQ(instrument->eventCount, 1);
  EXPECT_EQ(instrument->events[0].position, 100);
  EXPECT_TRUE(host.blockEvents().empty());
}

TEST_F(InterfaceBaseTest, AnExhaustedPoolDropsEventsOnTheAudioThreadInsteadOfAllocating) {
  const size_t capacity = host.eventQueue().pool.capacity();
  {
    const VL::AB::AudioContextScope audio;
    for (size_t i = 0; i <= capacity; ++i) host.queueParameterChange(1, 0.5f);
  }
  EXPECT_EQ(host.droppedEvents(), 1u);
  EXPECT_EQ(host.eventQueue().pool.capacity(), capacity);
  // Outside the audio context the pool may grow.
  std::thread ui([this] { host.queueParameterChange(2, 0.5f); });
  ui.join();
  EXPECT_EQ(host.eventQueue().pool.capacity(), 2 * capacity);
  HostBuffers b(64);
  ASSERT_TRUE(run(b));
  EXPECT_EQ(host.eventQueue().pool.freeCount(), int64_t(2 * capacity));
}

// A host that processes on a pool of threads: a thread is the audio thread
// only inside the process call, never because it processed the last block.
TEST_F(InterfaceBaseTest, OnlyTheThreadInsideTheProcessCallIsTheAudioThread) {
  struct Recorder : VL::AB::InterfaceBase {
    Recorder() : InterfaceBase(4, 2) {}
    void hostBeginEdit(int32_t) override { ++hostEdits; }
    int hostEdits = 0;
  };
  EXPECT_FALSE(VL::AB::inAudioContext());
  HostBuffers b(64);
  bool insideCall = false;
  std::thread pool1([&] {
    instrument->onProcess = [&] { insideCall = VL::AB::inAudioContext(); };
    run(b);
    instrument->onProcess = nullptr;
  });
  pool1.join();
  EXPECT_TRUE(insideCall);

  // The thread that ran the last block, called again outside a block, may
  // grow the pool; a thread inside the call (one that never processed
  // before) may not.
  const size_t capacity = host.eventQueue().pool.capacity();
  const uint64_t dropped = host.droppedEvents();
  std::thread pool2([&] {
    run(b);
    for (size_t i = 0; i <= capacity; ++i) host.queueParameterChange(3, 0.25f);
  });
  pool2.join();
  EXPECT_EQ(host.eventQueue().pool.capacity(), 2 * capacity);
  EXPECT_EQ(host.droppedEvents(), dropped);
  ASSERT_TRUE(run(b));  // takes the queued changes

  std::thread pool3([&] {
    instrument->onProcess = [&] {
      for (size_t i = 0; i <= 2 * capacity; ++i) host.queueParameterChange(4, 0.75f);
    };
    run(b);
    instrument->onProcess = nullptr;
  });
  pool3.join();
  EXPECT_EQ(host.eventQueue().pool.capacity(), 2 * capacity);
  EXPECT_EQ(host.droppedEvents(), dropped + 1);

  // An immediate edit notification made in the audio context does not call
  // the host there: it is queued and reaches the host off it.
  Recorder editing;
  editing.setQueueEditNotifications(true);
  {
    const VL::AB::AudioContextScope audio;
    editing.beginEdit(5, 1);
  }
  EXPECT_EQ(editing.hostEdits, 0);
  editing.beginEdit(6, 1);
  EXPECT_EQ(editing.hostEdits, 1);
  std::vector<int32_t> queued;
  editing.drainNotifications([&](const HostEvent& e) { queued.push_back(e.parameterIndex()); });
  EXPECT_EQ(queued, std::vector<int32_t>{5});
}

TEST_F(InterfaceBaseTest, BadInputGivesSilenceOrRefusalNeverACrash) {
  HostBuffers b(128);
  b.fillOutputs(0.5f);
  EXPECT_FALSE(host.processHostBlock(b.inPtr.data(), b.outPtr.data(), 0));
  EXPECT_FALSE(host.processHostBlock(b.inPtr.data(), b.outPtr.data(), -5));
  EXPECT_EQ(b.out[0][0], 0.5f);  // nothing touched
  EXPECT_EQ(instrument->blocks, 0);

  // Missing channel arrays and channel pointers.
  EXPECT_TRUE(host.processHostBlock(nullptr, b.outPtr.data(), 128));
  EXPECT_TRUE(b.outputsSilent());
  EXPECT_TRUE(host.processHostBlock(b.inPtr.data(), nullptr, 128));
  const float* someIn[4] = {nullptr, b.inPtr[1], nullptr, nullptr};
  float* someOut[2] = {nullptr, b.outPtr[1]};
  EXPECT_TRUE(host.processHostBlock(someIn, someOut, 128));
  ASSERT_TRUE(host.setSampleRate(96000));
  EXPECT_TRUE(host.processHostBlock(someIn, someOut, 128));

  // Rates that are negative, zero, not a number or absurd: refused, silence.
  for (double rate : {-44100.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1e12, 999.0}) {
    EXPECT_FALSE(host.setHostSampleRate(rate)) << rate;
    EXPECT_FALSE(host.isProcessingEnabled());
    b.fillOutputs(0.5f);
    EXPECT_FALSE(run(b));
    EXPECT_TRUE(b.outputsSilent());
  }
  ASSERT_TRUE(host.setHostSampleRate(44100.7));
  EXPECT_EQ(host.hostRate(), 44100u);
  EXPECT_TRUE(run(b));

  // A block longer than the converted blocks hold: refused on the audio
  // thread (silence, counted), taken once the bridge announces its size.
  HostBuffers big(100000);
  big.fillOutputs(0.5f);
  host.processHostBlock(big.inPtr.data(), big.outPtr.data(), big.frames);
  EXPECT_EQ(host.refusedBlocks(), 1u);
  EXPECT_TRUE(big.outputsSilent());
  host.setMaxBlockSize(100000);
  EXPECT_TRUE(host.processHostBlock(big.inPtr.data(), big.outPtr.data(), big.frames));
  EXPECT_EQ(host.refusedBlocks(), 1u);
}

TEST_F(InterfaceBaseTest, AnInstrumentThatThrowsGivesSilenceAndNothingReachesTheHost) {
  HostBuffers b(256);
  std::fill(b.in[0].begin(), b.in[0].end(), 0.5f);
  instrument->throwNext = true;
  for (double rate : {44100.0, 96000.0}) {
    ASSERT_TRUE(host.setHostSampleRate(rate));
    b.fillOutputs(0.5f);
    EXPECT_NO_THROW(run(b));
    EXPECT_TRUE(b.outputsSilent()) << rate;
  }
  EXPECT_EQ(host.processFaults(), 2u);
  EXPECT_TRUE(host.blockEvents().empty());
}

TEST_F(InterfaceBaseTest, SuspensionSilencesAndNeverCountsBelowZero) {
  host.suspendProcessing(false);
  EXPECT_EQ(host.suspendCount(), 0);
  host.suspendProcessing(true);
  host.suspendProcessing(true);
  HostBuffers b(64);
  std::fill(b.in[0].begin(), b.in[0].end(), 0.5f);
  b.fillOutputs(0.5f);
  EXPECT_FALSE(run(b));
  EXPECT_TRUE(b.outputsSilent());
  host.suspendProcessing(false);
  EXPECT_FALSE(host.isProcessingEnabled());
  host.suspendProcessing(false);
  EXPECT_TRUE(run(b));

  // The processing mutex held elsewhere: silence, no waiting.
  std::thread other([this] {
    std::lock_guard<std::recursive_mutex> lock(host.processingMutex());
    HostBuffers c(64);
    c.fillOutputs(0.5f);
    std::thread audio([&] { EXPECT_FALSE(host.processHostBlock(c.inPtr.data(), c.outPtr.data(), 64)); });
    audio.join();
    EXPECT_TRUE(c.outputsSilent());
  });
  other.join();
}

TEST_F(InterfaceBaseTest, DisconnectedChannelsReachTheInstrumentAsSilent) {
  HostBuffers b(64);
  std::fill(b.in[1].begin(), b.in[1].end(), 0.5f);
  ASSERT_TRUE(run(b));
  EXPECT_FALSE(instrument->inputSilent1);
  host.setInputChannelConnected(0, 1, false);
  EXPECT_EQ(instrument->connectionChanges, 1);
  host.setInputChannelConnected(0, 1, false);  // no change
  ASSERT_TRUE(run(b));
  EXPECT_TRUE(instrument->inputSilent1);
  host.setInputChannelConnected(0, -1, true);
  ASSERT_TRUE(run(b));
  EXPECT_FALSE(instrument->inputSilent1);
  EXPECT_EQ(host.inputBusIndex(1), 1);
  host.setInputChannelConnected(1, -1, false);
  EXPECT_EQ(host.inputBusIndex(1), -1);  // a bus with every channel disconnected
  EXPECT_EQ(host.inputBusIndex(2), -1);
  EXPECT_EQ(host.mainInputChannels(), 2u);
  host.setInputChannelConnected(7, 0, false);  // no such group: ignored
}

TEST_F(InterfaceBaseTest, ClipsOutputsWhenAskedAndMetersTheLoadUpTo100) {
  HostBuffers b(64);
  std::fill(b.in[0].begin(), b.in[0].end(), 0.8f);
  instrument->gain = 2.0f;
  ASSERT_TRUE(host.setSampleRate(96000));
  ASSERT_TRUE(run(b));
  EXPECT_EQ(b.out[0][10], 1.6f);
  host.setClipOutputs(true);
  ASSERT_TRUE(run(b));
  EXPECT_EQ(b.out[0][10], 1.0f);

  // A block that takes longer than it lasts: the meter stops at 100.
  instrument->busyMicroseconds = 2000;  // 64 frames last 0.67 ms
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(run(b));
  EXPECT_GT(host.cpuLoadInstant(), 100.0f);
  EXPECT_EQ(host.cpuLoad(), 100.0f);
}

TEST_F(InterfaceBaseTest, PropertiesOfTheHostExtension) {
  uint64_t size = 99;
  bool writable = true;
  EXPECT_TRUE(host.queryPropertySize(0, size, writable));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(writable);
  EXPECT_TRUE(host.propertySize(1, size, writable));
  EXPECT_EQ(size, 24u);
  EXPECT_TRUE(host.queryPropertySize(5, size, writable));
  EXPECT_EQ(size, 280u);
  EXPECT_FALSE(host.queryPropertySize(2, size, writable));

  char text[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  ParameterTextRequest request{0, 0.5f, 3, text};
  EXPECT_TRUE(host.getProperty(5, &request));
  EXPECT_EQ(std::string(text, 4), "0.5x");  // three characters, no terminator
  request.capacity = 0;
  EXPECT_FALSE(host.getProperty(5, &request));
  request = ParameterTextRequest{0, 0.5f, 8, nullptr};
  EXPECT_FALSE(host.getProperty(5, &request));
  EXPECT_FALSE(host.getProperty(5, nullptr));

  uint8_t challenge[24] = {1, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  uint8_t again[24];
  std::memcpy(again, challenge, 24);
  EXPECT_TRUE(host.getProperty(1, challenge));
  EXPECT_TRUE(host.setProperty(1, again, 0));
  EXPECT_EQ(0, std::memcmp(challenge, again, 24));
  uint8_t wrong[24] = {2};
  EXPECT_FALSE(host.getProperty(1, wrong));
  EXPECT_FALSE(host.setProperty(1, again, 1));
  EXPECT_TRUE(host.getProperty(0, nullptr));
  EXPECT_FALSE(host.getProperty(3, challenge));
}

TEST_F(InterfaceBaseTest, ShutdownDeactivatesAndDeletesTheInstrument) {
  host.queueParameterChange(1, 0.5f);
  const int32_t live = IInstrument::instanceCount();
  host.deinitialise();
  EXPECT_EQ(instrument->deactivations, 1);
  EXPECT_FALSE(host.isProcessingEnabled());
  EXPECT_EQ(host.eventQueue().pool.freeCount(), int64_t(host.eventQueue().pool.capacity()));
  HostBuffers b(64);
  b.fillOutputs(0.5f);
  EXPECT_FALSE(run(b));
  EXPECT_TRUE(b.outputsSilent());
  ASSERT_TRUE(host.initialise());
  host.shutdown();
  EXPECT_EQ(host.instrument(), nullptr);
  EXPECT_EQ(IInstrument::instanceCount(), live - 1);
  EXPECT_FALSE(run(b));
}

// A host that makes no idle call for a long while: in each of 20 rounds a
// thread (not the audio thread) queues more notifications than the cap.
// The pool stops at the cap, the excess is dropped and counted, and every
// notification queued below the cap reaches the host, in order.
TEST_F(InterfaceBaseTest, QueuedEditNotificationsStayBoundedAndArriveInOrder) {
  constexpr size_t kCap = InterfaceBase::kMaxNotificationNodes;
  constexpr size_t kExtra = 1500;
  host.setQueueEditNotifications(true);
  const auto& pool = host.notificationQueue().pool;
  std::vector<HostEvent> delivered;
  delivered.reserve(kCap);
  for (int round = 0; round < 20; ++round) {
    std::thread editor([&] {
      // Begin, automate, end in turn; the index is the sequence number, modes
      // 0 (another thread) and 3 (the rack's event thread) alternate.
      for (size_t k = 0; k < kCap + kExtra; ++k) {
        const int32_t index = int32_t(k);
        const int32_t mode = (k / 3) % 2 == 0 ? 0 : 3;
        switch (k % 3) {
          case 0:
            host.beginEdit(index, mode);
            break;
          case 1:
            host.automate(index, float(round), mode);
            break;
          default:
            host.endEdit(index, mode);
            break;
        }
      }
    });
    editor.join();
    EXPECT_EQ(pool.capacity(), kCap);
    EXPECT_EQ(host.droppedNotifications(), uint64_t(round + 1) * kExtra);

    delivered.clear();
    ASSERT_TRUE(host.drainNotifications([&](const HostEvent& e) { delivered.push_back(e); }));
    ASSERT_EQ(delivered.size(), kCap) << "round " << round;
    for (size_t k = 0; k < kCap; ++k) {
      const HostEvent& e = delivered[k];
      ASSERT_EQ(e.parameterIndex(), int32_t(k)) << "round " << round;
      ASSERT_EQ(e.subKind(), int32_t(k % 3) + HostEvent::kBeginEdit);
      if (e.subKind() == HostEvent::kAutomate) {
        ASSERT_EQ(e.parameterValue(), float(round));
      }
    }
    EXPECT_EQ(pool.freeCount(), int64_t(kCap));
  }
  EXPECT_EQ(pool.capacity(), kCap);
  EXPECT_EQ(host.eventQueue().pool.droppedCount(), 0u);
}

// A thread that de-initialises and then queues new notifications while
// another thread is delivering: the deliverer's list is left alone (its
// nodes are not handed out again under it), the new notifications wait for
// the next delivery, and a drain from inside the callback does nothing.
// Every node goes back to the pool exactly once.
TEST_F(InterfaceBaseTest, DeinitialisingDuringDeliveryLeavesTheDeliverersNodesAlone) {
  host.setQueueEditNotifications(true);
  for (int32_t k = 0; k < 5; ++k) host.automate(k, 0.5f, 0);
  std::vector<int32_t> seen;
  bool nestedDrained = true;
  ASSERT_TRUE(host.drainNotifications([&](const HostEvent& e) {
    if (seen.empty()) {
      std::thread other([&] {
        host.deinitialise();
        for (int32_t k = 100; k < 105; ++k) host.automate(k, 0.25f, 0);
      });
      other.join();
      nestedDrained = host.drainNotifications([&](const HostEvent& x) { seen.push_back(-x.parameterIndex()); });
    }
    seen.push_back(e.parameterIndex());
  }));
  EXPECT_FALSE(nestedDrained);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  seen.clear();
  EXPECT_TRUE(host.drainNotifications([&](const HostEvent& e) { seen.push_back(e.parameterIndex()); }));
  EXPECT_EQ(seen, (std::vector<int32_t>{100, 101, 102, 103, 104}));
  const auto& pool = host.notificationQueue().pool;
  EXPECT_EQ(pool.freeCount(), int64_t(pool.capacity()));

  // What is still queued when de-initialising is discarded.
  host.automate(9, 0.5f, 0);
  host.deinitialise();
  EXPECT_EQ(pool.freeCount(), int64_t(pool.capacity()));
  seen.clear();
  EXPECT_TRUE(host.drainNotifications([&](const HostEvent& e) { seen.push_back(e.parameterIndex()); }));
  EXPECT_TRUE(seen.empty());
}

TEST(InterfaceBase, InitialiseFailsWhenActivationFails) {
  InterfaceBase host(4, 2);
  auto* instrument = new TestInstrument(&host);
  instrument->activateResult = false;
  host.setInstrument(instrument);
  EXPECT_FALSE(host.initialise());
  EXPECT_FALSE(host.isProcessingEnabled());
}

TEST(InterfaceBase, FindsAResampleRatioForAnInstrumentOfOneRate) {
  InterfaceBase host(2, 2);
  auto* instrument = new TestInstrument(&host);
  instrument->followPolicy = false;
  instrument->onlyRate = 48000;
  host.setInstrument(instrument);
  uint32_t num = 0, den = 0;
  EXPECT_EQ(host.findResampleRatio(96000, num, den), 48000u);
  EXPECT_EQ(num, 1u);
  EXPECT_EQ(den, 2u);
  EXPECT_EQ(host.findResampleRatio(24000, num, den), 48000u);
  EXPECT_EQ(num, 2u);
  EXPECT_TRUE(host.isSampleRateUsable(44100));  // stands in for 48000
  EXPECT_FALSE(host.isSampleRateUsable(11025));
  ASSERT_TRUE(host.initialise());
  EXPECT_EQ(host.internalRate(), 48000u);  // 44100 itself is not supported
  EXPECT_TRUE(host.isResampling());
  ASSERT_TRUE(host.setSampleRate(96000));
  EXPECT_EQ(host.internalRate(), 48000u);
  EXPECT_EQ(instrument->rateGiven, 48000u);
}
