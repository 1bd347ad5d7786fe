#pragma once

// A host interface with the product's instrument, activated at a host rate,
// and host buffers to run blocks through it; plus a probe component that
// records what reaches it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/quiet_effect.h"
#include "host/shell/ampora_instrument.h"
#include "support/host_buffers.h"
#include "rack/database/audio_rack.h"
#include "host/shell/interface_base.h"
#include "platform/xml.h"
#include "support/alloc_counter.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/time_info.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace ampora_test {

constexpr uint32_t kProbeType = 902000;

// What the probe saw: the frames it processed, and for every MIDI message
// the frames it had processed when the message arrived.
struct ProbeData {
  int64_t frames = 0;
  std::vector<std::pair<uint32_t, int64_t>> midi;
};

// The probe's DSP object: a gain, and a pointer to the record it writes (the
// record belongs to the audio half, so the live copy writes it too).
class ProbeDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = ProbeDsp;

  void setGain(float g) { gain = g; }
  float gain = 1.0f;
  ProbeData* record = nullptr;
};

class ProbeAudio : public VL::ORA::COMP::ComponentAudio<ProbeAudio, ProbeDsp> {
 public:
  ProbeAudio() {
    data.midi.reserve(4096);
    dsp_.record = &data;
  }
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gainAdaptor, "Gain", "Gn", nullptr, true, false)->setDefaultValue(1.0f);
    addModulationSource(out, "Out", "o");
  }
  static void processBlock(ProbeDsp& dsp, int32_t frames, float* const* channels) noexcept {
    dsp.record->frames += frames;
    for (int32_t i = 0; i < frames; ++i) {
      channels[0][i] *= dsp.gain;
      channels[1][i] *= dsp.gain;
    }
  }
  void receiveMidi(void* dsp, uint32_t message) noexcept override {
    ProbeData* d = static_cast<ProbeDsp*>(dsp)->record;
    if (d->midi.size() < d->midi.capacity()) d->midi.emplace_back(message, d->frames);
  }
  ProbeData data;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, ProbeDsp, &ProbeDsp::setGain> gainAdaptor;
  // A modulation source whose value the tests set.
  VL::ORA::COMP::ModulationSource out;
};

class Probe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kProbeType; }
  std::string typeName() const override { return "Probe"; }
  bool receivesMidi() const override { return true; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  ProbeData& data() { return static_cast<ProbeAudio*>(audio())->data; }
  VL::ORA::COMP::ModulationSource& out() { return static_cast<ProbeAudio*>(audio())->out; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<ProbeAudio>();
  }
};

inline void registerProbeType() {
  VL::ORA::DB::registerComponentType({kProbeType, "Test", "Probe", [] { return std::make_unique<Probe>(); }});
}

constexpr uint32_t kTransportProbeType = 902001;

// A component that follows the rack's transport: it counts the time
// information it receives on the audio thread.
struct TransportProbeData {
  std::atomic<int64_t> calls{0};
  std::atomic<float> tempo{0.0f};
};

class TransportProbeDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = TransportProbeDsp;

  int32_t timeInfoNeeds() const override { return kNeedsTimeInfo; }
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override {
    if (info == nullptr || record == nullptr) return;
    record->calls.fetch_add(1, std::memory_order_relaxed);
    record->tempo.store(info->tempo, std::memory_order_relaxed);
  }
  TransportProbeData* record = nullptr;
};

class TransportProbeAudio : public VL::ORA::COMP::ComponentAudio<TransportProbeAudio, TransportProbeDsp> {
 public:
  TransportProbeAudio() { dsp_.record = &data; }
  static void processBlock(TransportProbeDsp&, int32_t, float* const*) noexcept {}
  TransportProbeData data;
};

class TransportProbe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kTransportProbeType; }
  std::string typeName() const override { return "TransportProbe"; }
  TransportProbeData& data() { return static_cast<TransportProbeAudio*>(audio())->data; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<TransportProbeAudio>();
  }
};

inline void registerTransportProbeType() {
  VL::ORA::DB::registerComponentType(
      {kTransportProbeType, "Test", "TransportProbe", [] { return std::make_unique<TransportProbe>(); }});
}

// A populated chain in an activated instrument's rack: two probes and a
// transport follower, compiled while the rack does not run (swapped at
// once). Both probe types are registered before the instrument activates
// (the components database reads the registrations when it starts).
struct FakeChain {
  Probe* first = nullptr;
  Probe* second = nullptr;
  TransportProbe* follower = nullptr;
};

inline FakeChain addFakeChain(VL::ORA::AUDIO::AmporaInstrument& instrument) {
  VL::ORA::DB::Database& db = *instrument.database();
  VL::ORA::DB::Rack& rack = db.soundDatabase()->rack();
  FakeChain chain;
  chain.first = static_cast<Probe*>(rack.appendComponent(db.componentsDatabase()->createComponent(kProbeType)));
  chain.follower =
      static_cast<TransportProbe*>(rack.appendComponent(db.componentsDatabase()->createComponent(kTransportProbeType)));
  chain.second = static_cast<Probe*>(rack.appendComponent(db.componentsDatabase()->createComponent(kProbeType)));
  EXPECT_TRUE(chain.first != nullptr && chain.second != nullptr && chain.follower != nullptr)
      << "the probe types are registered before activation";
  db.soundDatabase()->setRunState(0);
  rack.compile(true);
  db.soundDatabase()->setRunState(1);
  return chain;
}

// Runs processBlock(block number) on an audio thread while this thread
// recompiles the rack `swaps` times (each new list is swapped in by the
// audio thread at a block boundary). Heap use is counted on the audio
// thread from its `warmUp`-th block to its last; the count is returned.
inline uint64_t allocationsWhileSwapping(const std::function<void(int)>& processBlock, VL::ORA::DB::Rack& rack,
                                         int swaps, int warmUp = 8) {
  std::atomic<bool> armed{false};
  std::atomic<bool> done{false};
  std::atomic<uint64_t> allocations{0};
  std::thread audio([&] {
    int block = 0;
    for (; block < warmUp; ++block) processBlock(block);
    ampora::test::AllocationCounter::arm();
    armed.store(true);
    // At least a few hundred blocks, and on until every swap is through.
    while (!done.load() || block < warmUp + 300) processBlock(block++);
    ampora::test::AllocationCounter::disarm();
    allocations.store(ampora::test::AllocationCounter::allocations());
  });
  while (!armed.load()) std::this_thread::yield();
  for (int i = 0; i < swaps; ++i) rack.compile(true);
  done.store(true);
  audio.join();
  return allocations.load();
}

// A host interface with an activated instrument.
struct InstrumentRig {
  InstrumentRig() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    registerProbeType();
    registerTransportProbeType();
  }
  ~InstrumentRig() { host.reset(); }

  void start(uint32_t rate) {
    host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
    instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
    host->setInstrument(instrument);
    instrument->applySampleRatePolicy();
    EXPECT_TRUE(host->setSampleRate(rate));
    host->setMaxBlockSize(2048);
    EXPECT_TRUE(host->initialise());
  }

  VL::ORA::DB::Database* database() const { return instrument->database(); }
  VL::ORA::DB::SoundDatabase* sound() const { return instrument->soundDatabase(); }
  VL::ORA::DB::Rack& rack() const { return sound()->rack(); }

  // Appends a probe to the user chain; the rack swaps at once (the run state
  // is 0 for the rebuild) and the fade-in is processed away.
  Probe* addProbe() {
    auto component = database()->componentsDatabase()->createComponent(kProbeType);
    auto* probe = static_cast<Probe*>(rack().appendComponent(std::move(component)));
    sound()->setRunState(0);
    rack().compile(true);
    sound()->setRunState(1);
    HostBuffers b(4, 2, 128);
    for (int i = 0; i < 10; ++i) run(b);
    probe->data().frames = 0;
    probe->data().midi.clear();
    return probe;
  }

  // The rack header's input set to pass the host's stereo input unchanged:
  // both channels, gate off (at its defaults the rack takes the left input
  // alone, on both sides, through the input gate).
  void passInputThrough() {
    VL::ORA::COMP::ComponentAudioBase* header = rack().headerComponent()->audio();
    header->findParameter("G")->setValue(false);
    header->findParameter("LC")->setValue(true);
    header->findParameter("RC")->setValue(true);
  }

  bool run(HostBuffers& b, const VL::AB::HostMidiMessage* midi = nullptr, int32_t count = 0) {
    return host->processHostBlock(b.inPtr.data(), b.outPtr.data(), b.frames, midi, count);
  }

  std::unique_ptr<VL::AB::InterfaceBase> host;
  VL::ORA::AUDIO::AmporaInstrument* instrument = nullptr;
};

class InstrumentFixture : public ::testing::Test, public InstrumentRig {
 protected:
  void SetUp() override { start(88200); }
  void TearDown() override { host.reset(); }
};

}  // namespace ampora_test
