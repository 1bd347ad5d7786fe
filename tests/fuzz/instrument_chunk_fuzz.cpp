// fuzz-deps: host_shell
// The instrument's state chunk reader over untrusted bytes: every input must
// either load, or fail cleanly and leave the rack and the program state
// exactly as they were (the instrument's own chunk is then unchanged);
// either way the host-automation slots and the modulation connections hold
// only parameters of the rack.
// Nothing may crash, hang or allocate without bound. The seeds are chunks
// the instrument wrote itself (some in the layout of earlier versions).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace {

#define check(ok) checkAt((ok), __LINE__)
void checkAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "instrument chunk check failed at line %d\n", line);
  std::abort();
}

// The component type the seeds carry: one float parameter "Gn" and one
// modulation source "Out".
class ProbeAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  void initialize() override {
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Gain", "Gn", nullptr, true, false)->setDefaultValue(1.0f);
    addModulationSource(out, "Out", "o");
  }
  VL::ORA::COMP::ModulationSource out;
};

class Probe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 902000; }
  std::string typeName() const override { return "Probe"; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<ProbeAudio>();
  }
};

struct Rig {
  Rig() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentType({902000, "Test", "Probe", [] { return std::make_unique<Probe>(); }});
    host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
    instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
    host->setInstrument(instrument);
    instrument->applySampleRatePolicy();
    check(host->setSampleRate(88200));
    check(host->initialise());
    instrument->setTimeStampSource([] { return std::string("Thu Jan  1 00:00:00 2026"); });
    // Not running: a loaded rack swaps its lists at once.
    instrument->soundDatabase()->setRunState(0);
    reference = chunk();
  }

  std::vector<uint8_t> chunk() {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    check(instrument->getChunk(stream, false));
    return stream.writtenBytes();
  }

  std::unique_ptr<VL::AB::InterfaceBase> host;
  VL::ORA::AUDIO::AmporaInstrument* instrument = nullptr;
  std::vector<uint8_t> reference;
  uint64_t calls = 0;
};

// Every bound host slot holds a parameter of a component in the rack that
// knows its slot, whatever the input did.
void checkHostSlots(Rig& rig) {
  VL::ORA::DB::Database& db = *rig.instrument->database();
  const auto& automation = db.realTimeControlDatabase()->hostAutomation();
  const std::vector<VL::ORA::COMP::Component*> components = db.soundDatabase()->rack().components();
  for (int32_t index = 0; index < VL::ORA::DB::HostAutomationDatabase::kParameterCount; ++index) {
    const VL::ORA::COMP::ParameterBase* p = automation.parameterForNumber(index);
    if (p == nullptr) continue;
    check(p->automationIndex() == index);
    check(std::find(components.begin(), components.end(), p->component()) != components.end());
  }
}

// Every modulation connection joins a registered source of a component in
// the rack to a parameter of a component in the rack, through the slot that
// names the target, whatever the input did.
void checkModulation(Rig& rig) {
  VL::ORA::DB::Database& db = *rig.instrument->database();
  const VL::ORA::DB::ModulationDatabase& modulation = db.realTimeControlDatabase()->modulation();
  const std::vector<VL::ORA::COMP::Component*> components = db.soundDatabase()->rack().components();
  auto inRack = [&](const VL::ORA::COMP::Component* c) {
    return std::find(components.begin(), components.end(), c) != components.end();
  };
  for (VL::ORA::COMP::ParameterBase* target : modulation.targets()) {
    check(inRack(target->component()) && target->isModulated());
    for (VL::ORA::COMP::ModulationSource* source : modulation.sourcesOf(*target))
      check(modulation.isRegistered(*source) && inRack(source->owner()) && source->indexOf(target) >= 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  VL::GP::MemoryStream stream;
  if (size > 0)
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(data), size);
  else
    stream.allocate(VL::GP::StorageMode::Read, 1, 1);
  const int32_t holdBefore = rig.instrument->holdCount();
  const bool loaded = rig.instrument->setChunk(stream, false, size);
  check(!rig.instrument->database()->chunkLoading());
  checkHostSlots(rig);
  checkModulation(rig);
  if (loaded) {
    // The instrument's own chunk loads, and from the second round on (a
    // restored name gains its brackets once) it comes back byte for byte.
    for (int round = 0; round < 2; ++round) {
      rig.reference = rig.chunk();
      VL::GP::MemoryStream again;
      again.attach(VL::GP::StorageMode::Read, static_cast<const void*>(rig.reference.data()), rig.reference.size());
      check(rig.instrument->setChunk(again, false, rig.reference.size()));
    }
    check(rig.chunk() == rig.reference);
  } else {
    check(rig.instrument->holdCount() == holdBefore);
    // A failed load changed nothing (checked in full now and then: writing
    // the chunk costs more than most failed reads).
    if (++rig.calls % 16 == 0) check(rig.chunk() == rig.reference);
  }
  return 0;
}
