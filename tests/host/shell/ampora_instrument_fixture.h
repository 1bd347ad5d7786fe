#pragma once

// A host interface with the product's instrument, activated at a host rate,
// and host buffers to run blocks through it; plus a probe component that
// records what reaches it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "support/host_buffers.h"
#include "rack/database/audio_rack.h"
#include "host/shell/interface_base.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/sound_database.h"

namespace ampora_test {

constexpr uint32_t kProbeType = 902000;

// What the probe saw: the frames it processed, and for every MIDI message
// the frames it had processed when the message arrived.
struct ProbeData {
  int64_t frames = 0;
  std::vector<std::pair<uint32_t, int64_t>> midi;
  float gain = 1.0f;
};

class ProbeAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  ProbeAudio() { data.midi.reserve(4096); }
  void initialize() override {
    VL::ORA::COMP::Parameter<float>* gain = addFloatParameter("Gain", "Gn", 1.0f);
    gain->setAdaptor([this](float g) { editDsp([g](void* d) { static_cast<ProbeData*>(d)->gain = g; }); });
  }
  void* dspData() override { return &data; }
  VL::ORA::COMP::ProcessCallback processFunction() const override {
    return [](void* user, int32_t frames, VL::ORA::COMP::EntryArea& area) noexcept {
      auto* d = static_cast<ProbeData*>(user);
      d->frames += frames;
      for (int32_t i = 0; i < frames; ++i) {
        area[0][i] *= d->gain;
        area[1][i] *= d->gain;
      }
    };
  }
  void receiveMidi(void* user, uint32_t message) noexcept override {
    auto* d = static_cast<ProbeData*>(user);
    if (d->midi.size() < d->midi.capacity()) d->midi.emplace_back(message, d->frames);
  }
  ProbeData data;
};

class Probe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kProbeType; }
  std::string typeName() const override { return "Probe"; }
  bool receivesMidi() const override { return true; }
  ProbeData& data() { return static_cast<ProbeAudio*>(audio())->data; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio() override { return std::make_unique<ProbeAudio>(); }
};

inline void registerProbeType() {
  VL::ORA::DB::registerComponentType({kProbeType, "Test", "Probe", [] { return std::make_unique<Probe>(); }});
}

// A host interface with an activated instrument.
struct InstrumentRig {
  InstrumentRig() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    registerProbeType();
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
