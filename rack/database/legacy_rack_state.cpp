// The real-time control section of the binary rack state of older
// documents (the rack section is the rack's): modulation connections,
// the controllers' parameter connections, host-automation numbers. The section is outside
// input: every block is left through its end position, counts are bounded
// by the blocks that are really there, and a damaged part does not shift
// the parts after it. User-interface thread.

#include <climits>
#include <cmath>
#include <string>

#include "platform/stream.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/database/event_database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

namespace {

// The modulation part: each connection names its source and target
// component by list position (record versions 1 and 2) or by number among
// the components of the type (3 on), the source by name and the target
// parameter by name; a connection whose ends are all found, whose amount is
// a number and whose source has a free target slot is made again (an
// undoable step of the load).
void readModulationPart(VL::GP::Stream& stream, Rack* rack, ModulationDatabase& modulation) {
  const uint32_t version = stream.readUInt32();
  if (!stream.good()) return;
  ChunkBlockRead part(stream);
  if (version != 1 || !part.valid()) return;
  uint32_t count = 0;
  part.read(count);
  const uint32_t recordVersion = stream.readUInt32();
  for (uint32_t i = 0; i < count && stream.good() && stream.tell() < part.end(); ++i) {
    ChunkBlockRead record(stream);
    if (!record.valid()) break;
    uint32_t sourcePlace = 0, targetPlace = 0;
    int32_t sourceType = 0, targetType = 0;
    std::string sourceName, targetName;
    float unused = 0.0f, amount = 0.0f;
    const bool wide = recordVersion == 2;
    record.read(sourcePlace);
    record.read(sourceType);
    wide ? record.readWideString(sourceName) : record.readString(sourceName);
    record.read(targetPlace);
    record.read(targetType);
    wide ? record.readWideString(targetName) : record.readString(targetName);
    if (recordVersion >= 2) record.read(unused);
    record.read(amount);
    auto find = [&](uint32_t place, int32_t type) -> Component* {
      if (rack == nullptr || place > uint32_t(INT32_MAX)) return nullptr;
      return recordVersion <= 2 ? rack->findTypeForward(int32_t(place), uint32_t(type))
                                : rack->findNthOfType(uint32_t(type), int32_t(place));
    };
    Component* from = find(sourcePlace, sourceType);
    Component* to = find(targetPlace, targetType);
    if (from != nullptr && to != nullptr && to->audio() != nullptr && std::isfinite(amount)) {
      VL::ORA::COMP::ModulationSource* source = modulation.findSource(sourceName, from);
      ParameterBase* target = to->audio()->findParameter(targetName);
      if (target == nullptr) target = to->audio()->findParameterByName(targetName);
      if (source != nullptr && target != nullptr && source->hasFreeTarget())
        modulation.setConnection(*source, *target, source->firstFreeIndex(), amount);
    }
    if (!record.skipToEnd()) break;
  }
}

// A listener record of kind 8 names a controller slot and a parameter by
// component type and number; the other kinds are read over.
void readListenerList(VL::GP::Stream& stream, const ChunkBlockRead& part, AbstractEventDatabase* events) {
  const uint32_t count = stream.readUInt32();
  for (uint32_t i = 0; i < count && stream.good() && stream.tell() < part.end(); ++i) {
    const uint32_t kind = stream.readUInt32();
    ChunkBlockRead record(stream);
    if (!record.valid()) break;
    if (kind == 8 && events != nullptr) {
      int32_t slot = -1, type = 0;
      uint32_t number = 0;
      std::string name;
      record.read(slot);
      record.read(number);
      record.readWideString(name);
      record.read(type);
      Component* component = events->componentByNumber(uint32_t(type), int32_t(number));
      ParameterBase* parameter = nullptr;
      if (component != nullptr && component->audio() != nullptr) {
        parameter = component->audio()->findParameter(name);
        if (parameter == nullptr) parameter = component->audio()->findParameterByName(name);
      }
      if (parameter != nullptr) events->addAssignmentFromState(slot, parameter, 0.0f, 1.0f, true);
    }
    if (!record.skipToEnd()) break;
  }
}

}  // namespace

bool RealTimeControlDatabase::readChunk(VL::GP::Stream& stream, bool skipRemoteControl) {
  const uint32_t version = stream.readUInt32();
  if (!stream.good() || version != 1) return false;
  RackAccessLock access;
  Rack* rack =
      database_ != nullptr && database_->soundDatabase() != nullptr ? &database_->soundDatabase()->rack() : nullptr;
  if (rack != nullptr) rack->lock(access, 6);
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  AbstractEventDatabase& events = remoteControl_.events();
  readModulationPart(stream, rack, modulation_);

  // The remote-control part is always passed over whole, also when it
  // is not applied, so the host-automation part is read from its place.
  const uint32_t remoteVersion = stream.readUInt32();
  if (stream.good() && remoteVersion >= 1 && remoteVersion <= 4) {
    const bool apply = !skipRemoteControl;
    if (apply) {
      remoteControl_.beginStateLoad();
      events.clearPresetAssignments();
      events.setLoading(true);
    }
    {
      ChunkBlockRead part(stream);
      if (part.valid()) {
        if (apply && remoteVersion >= 3) events.removeSnapshotControllers();
        const int lists = remoteVersion == 2 ? 2 : 1;
        for (int i = 0; i < lists && part.takeNested(); ++i) readListenerList(stream, part, apply ? &events : nullptr);
        if (apply) events.snapshots().clear();
        // The snapshot list of version 4 is read over.
        if (remoteVersion == 4 && stream.tell() < part.end()) {
          ChunkBlockRead snapshots(stream);
          snapshots.skipToEnd();
        }
        part.skipToEnd();
      }
    }
    if (apply) {
      events.setLoading(false);
      events.refreshRealEventNames();
      remoteControl_.endStateLoad();
    }
  }

  if (block.version() > 1 && stream.good() && stream.tell() < block.end()) {
    ChunkBlockRead part(stream);
    hostAutomation_.clear(AutomationPart::kRack);
    int32_t count = 0;
    part.read(count);
    for (int32_t i = 0; i < count && part.hasMore(); ++i) {
      VL::ORA::COMP::Uuid uuid{};
      if (!part.readUuid(uuid)) break;
      uint32_t number = 0;
      part.read(number);
      Component* component = rack != nullptr ? rack->findById(uuid) : nullptr;
      // A number no host parameter has is taken as none.
      if (component != nullptr)
        hostAutomation_.registerComponent(
            *component, number < uint32_t(HostAutomationDatabase::kParameterCount) ? int32_t(number) : -1);
    }
    part.skipToEnd();
    hostAutomation_.rebuildSlots();
  } else {
    hostAutomation_.rebuild(AutomationPart::kRack);
  }
  block.skipToEnd();
  return true;
}

}  // namespace VL::ORA::DB
