// fuzz-deps: rack_database rack_components
// The "Cabinets & Mics" head's preset forms over untrusted bytes: the first
// byte chooses the preset XML (the rest as XML text), the preset chunk (the
// rest as the head's chunk and block), or a real one of two sub-cabinets with the
// input written over it from the offset the second byte names. Reading never crashes, never makes more
// than eight sub-cabinets nor a slot outside 0..7 or a slot twice, and the
// head's own chunk of what it then holds reads back to the same count.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/components/cabinet_head.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/quiet_rack_owner.h"

namespace {

struct Rig {
  Rig() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    db.setInstrument(&owner);
    db.initialise();
    db.soundDatabase()->rack().addFixedComponents();
    db.setSampleRate(48000.0f, 64);
    head = static_cast<VL::ORA::COMP::CabinetHead*>(
        db.componentsDatabase()->createComponent(VL::ORA::COMP::CabinetHead::kTypeId).release());
    db.soundDatabase()->rack().appendComponent(head);
    VL::GP::Document two;
    if (two.readFromString("<p><cabinet-head num-registered-subcabinets=\"2\"/></p>"))
      head->readPresetXml(two.rootElement());
    VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
    head->writePresetChunk(out);
    real = out.writtenBytes();
  }
  std::vector<uint8_t> real;
  ampora_test::QuietRackOwner owner{true};
  VL::ORA::DB::Database db;
  VL::ORA::COMP::CabinetHead* head = nullptr;
};

void checkSlots(const VL::ORA::COMP::CabinetHead& head) {
  FUZZ_CHECK(head.subCabinets().size() <= 8);
  std::set<int32_t> slots;
  for (VL::ORA::COMP::Cabinet* sub : head.subCabinets()) {
    FUZZ_CHECK(sub->slot() >= 0 && sub->slot() < 8);
    FUZZ_CHECK(slots.insert(sub->slot()).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (size == 0) return 0;
  VL::ORA::COMP::CabinetHead& head = *rig.head;
  try {
    if ((data[0] & 1) == 0) {
      VL::GP::Document doc;
      if (doc.readFromMemory(data + 1, size - 1)) head.readPresetXml(doc.rootElement());
    } else if ((data[0] & 2) == 0 || size < 2) {
      VL::GP::MemoryStream stream;
      stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(data + 1), size - 1);
      head.readPresetChunk(stream);
    } else {
      std::vector<uint8_t> spliced = rig.real;
      const size_t at = spliced.empty() ? 0 : size_t(data[1]) % spliced.size();
      for (size_t i = 2; i < size && at + i - 2 < spliced.size(); ++i) spliced[at + i - 2] = data[i];
      // Also cut short at the input's length.
      spliced.resize(std::min(spliced.size(), size_t(data[1]) * 4 + size));
      VL::GP::MemoryStream stream;
      stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(spliced.data()), spliced.size());
      head.readPresetChunk(stream);
    }
  } catch (const std::exception&) {
    // A clear failure of a read is allowed; a crash is not.
  }
  checkSlots(head);
  const size_t count = head.subCabinets().size();
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
  head.writePresetChunk(out);
  out.seek(0);
  FUZZ_CHECK(head.readPresetChunk(out));
  FUZZ_CHECK(head.subCabinets().size() == count);
  checkSlots(head);
  return 0;
}
