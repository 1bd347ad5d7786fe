// The "remotecontroldb" element of the rack state: the controllers'
// parameter connections, found again by component type and number, and the
// foot-switch snapshots, found again by component uuid. Everything read is
// outside input: a missing element or attribute skips its part, counts
// never reach beyond the children that are there, and decoded bytes never
// beyond their field. User-interface thread, except the write, which a
// host's save runs on its own thread while it holds the rack.

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/content_locations.h"
#include "rack/component/parameter.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::findXmlChildByName;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Uuid;

namespace {

// The children of `parent` with the name, in order.
std::vector<XmlNode> children(const XmlNode& parent, const char* name) {
  std::vector<XmlNode> list;
  XmlNode node = parent;
  if (!node.firstChildElement()) return list;
  do {
    if (node.hasName(name)) list.push_back(node);
  } while (node.nextSiblingElement());
  return list;
}

// Connections of documents before major version 6 are not loaded.
bool fromOldDocument(const XmlNode& element) {
  XmlNode node = element;
  while (node.moveToParent()) {
    if (!node.isElement()) break;
    std::string text;
    if (node.hasName("aq-instrument-chunk") && node.getAttribute("major-version", text) && XmlValue::toUInt(text) < 6)
      return true;
  }
  return false;
}

float finiteOr(const std::string& text, float fallback) {
  const float v = XmlValue::toFloat(text);
  return std::isfinite(v) ? v : fallback;
}

void readSnapshotData(const XmlNode& snapshot, Snapshot& out) {
  XmlNode data;
  if (!findXmlChildByName("snapshot-data", snapshot, data)) return;
  std::string text;
  data.getAttribute("name", out.name);
  const int32_t componentCount = data.getAttribute("num-components", text) ? XmlValue::toInt(text) : 0;
  const std::vector<XmlNode> components = children(data, "component");
  for (size_t i = 0; i < components.size() && int64_t(i) < int64_t(componentCount); ++i) {
    const XmlNode& c = components[i];
    // A fresh uuid matches no component unless the stored one replaces it.
    Uuid uuid = VL::ORA::COMP::newUuid();
    if (c.getAttribute("uuid", text)) {
      uint8_t bytes[16] = {};
      size_t length = 0;
      if (XmlValue::toBinary(text, bytes, sizeof bytes, &length) && length <= 16)
        std::memcpy(uuid.data(), bytes, length);
    }
    const int32_t parameterCount = c.getAttribute("num-parameters", text) ? XmlValue::toInt(text) : 0;
    std::map<std::string, float> values;
    const std::vector<XmlNode> parameters = children(c, "parameter");
    for (size_t j = 0; j < parameters.size() && int64_t(j) < int64_t(parameterCount); ++j) {
      std::string name;
      parameters[j].getAttribute("name", name);
      const float value = parameters[j].getAttribute("value", text) ? finiteOr(text, 0.0f) : 0.0f;
      values.emplace(name, value);
    }
    out.components.emplace(uuid, std::move(values));
  }
}

}  // namespace

void RemoteControlDatabase::writeXml(XmlNode& realTimeControl) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  XmlNode remote = realTimeControl.appendChildElement("remotecontroldb");
  if (remote.isNull()) return;
  remote.setAttribute("version", XmlValue::fromInt(4));
  AbstractEventDatabase& events = *events_;

  XmlNode listeners = remote.appendChildElement("component-event-listeners");
  uint32_t count = 0;
  for (const MacroControl* c : events.controls()) {
    for (const ControlAssignment* a : c->assignments()) {
      const ParameterBase* p = a->target();
      if (a->mode() != ControlAssignment::kParameter || p == nullptr) continue;
      XmlNode connection = listeners.appendChildElement("connection-data");
      connection.setAttribute("version", XmlValue::fromInt(7));
      XmlNode target = connection.appendChildElement("target");
      const Component* component = p->component();
      target.setAttribute("controller-slot-id", XmlValue::fromUInt(uint32_t(c->slot())));
      target.setAttribute("target-number", XmlValue::fromInt(events.componentNumber(component)));
      target.setAttribute("target-name", XmlValue(p->id()));
      target.setAttribute("component-id", XmlValue::fromUInt(component != nullptr ? component->typeId() : 0));
      target.setAttribute("min-value", XmlValue::fromFloat(a->rangeLow()));
      target.setAttribute("max-value", XmlValue::fromFloat(a->rangeHigh()));
      target.setAttribute("enable", a->enabled() ? "1" : "0");
      ++count;
    }
  }
  listeners.setAttribute("num-event-listeners", XmlValue::fromUInt(count));

  XmlNode outer = remote.appendChildElement("snapshots");
  // A pruned copy is written: the write may run on a host thread beside
  // the editor's use of the table, which only the user-interface thread
  // prunes (the next tick, see pruneSnapshotsIfRequested).
  std::map<uint32_t, Snapshot> snapshots = events.snapshots();
  if (const Rack* rack = events.container()) {
    pruneSnapshotTable(snapshots, rack->componentIds());
    pruneRequested_.store(true);
  }
  XmlNode inner = outer.appendChildElement("snapshots");
  inner.setAttribute("version", XmlValue::fromInt(2));
  inner.setAttribute("num-snapshots", XmlValue::fromUInt(uint32_t(snapshots.size())));
  for (const auto& [code, snapshot] : snapshots) {
    XmlNode s = inner.appendChildElement("snapshot");
    const uint8_t bytes[4] = {uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24)};
    s.setAttribute("event-bytes", XmlValue::fromBinary(bytes, sizeof bytes));
    XmlNode data = s.appendChildElement("snapshot-data");
    data.setAttribute("version", XmlValue::fromInt(2));
    data.setAttribute("name", XmlValue(snapshot.name));
    data.setAttribute("num-components", XmlValue::fromInt(int32_t(snapshot.components.size())));
    for (const auto& [uuid, values] : snapshot.components) {
      XmlNode c = data.appendChildElement("component");
      c.setAttribute("uuid", XmlValue::fromBinary(uuid.data(), uuid.size()));
      c.setAttribute("num-parameters", XmlValue::fromInt(int32_t(values.size())));
      for (const auto& [name, value] : values) {
        XmlNode p = c.appendChildElement("parameter");
        p.setAttribute("name", XmlValue(name));
        p.setAttribute("value", XmlValue::fromFloat(value));
      }
    }
  }
}

void RemoteControlDatabase::pruneSnapshotsIfRequested() {
  if (!pruneRequested_.exchange(false)) return;
  const Rack* rack = events_->container();
  if (rack == nullptr) return;
  const std::set<Uuid> present = rack->componentIds();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  events_->pruneSnapshots(present);
}

void RemoteControlDatabase::readXml(const XmlNode& realTimeControl) {
  // The undo buffer's lock before this database's mutex, as every
  // recorded step takes them.
  std::unique_lock<VL::PM::UndoBuffer> undoLock;
  if (VL::PM::UndoBuffer* buffer = undoBuffer()) undoLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  beginStateLoad();
  AbstractEventDatabase& events = *events_;
  events.setLoading(true);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    events.removeSnapshotControllers();
    XmlNode remote;
    const bool hasRemote = findXmlChildByName("remotecontroldb", realTimeControl, remote);
    events.clearPresetAssignments();

    XmlNode listeners;
    if (hasRemote && findXmlChildByName("component-event-listeners", remote, listeners)) {
      for (const XmlNode& connection : children(listeners, "connection-data")) {
        if (fromOldDocument(connection)) continue;
        XmlNode target;
        std::string text;
        if (!findXmlChildByName("target", connection, target) || !target.getAttribute("controller-slot-id", text))
          continue;
        const int32_t slot = XmlValue::toInt(text);
        const int32_t number = target.getAttribute("target-number", text) ? XmlValue::toInt(text) : -1;
        std::string name;
        target.getAttribute("target-name", name);
        const uint32_t type = target.getAttribute("component-id", text) ? XmlValue::toUInt(text) : 0;
        const float low = target.getAttribute("min-value", text) ? finiteOr(text, 0.0f) : 0.0f;
        const float high = target.getAttribute("max-value", text) ? finiteOr(text, 1.0f) : 1.0f;
        const bool enabled = target.getAttribute("enable", text) ? XmlValue::toInt(text) != 0 : true;
        Component* component = events.componentByNumber(type, number);
        ParameterBase* parameter =
            component != nullptr && component->audio() != nullptr ? component->audio()->findParameter(name) : nullptr;
        if (parameter == nullptr) continue;
        events.addAssignmentFromState(slot, parameter, low, high, enabled);
      }
    }

    std::map<uint32_t, Snapshot>& table = events.snapshots();
    table.clear();
    XmlNode outer, inner;
    std::string text;
    if (hasRemote && findXmlChildByName("snapshots", remote, outer) && findXmlChildByName("snapshots", outer, inner) &&
        inner.getAttribute("num-snapshots", text)) {
      const int32_t wanted = XmlValue::toInt(text);
      const std::vector<XmlNode> list = children(inner, "snapshot");
      for (size_t i = 0; i < list.size() && int64_t(i) < int64_t(wanted); ++i) {
        if (!list[i].getAttribute("event-bytes", text)) continue;
        uint8_t bytes[8] = {};
        size_t length = 0;
        uint32_t code = 0;
        if (XmlValue::toBinary(text, bytes, sizeof bytes, &length) && length <= 4)
          for (size_t b = 0; b < length; ++b) code |= uint32_t(bytes[b]) << (8 * b);
        Snapshot snapshot;
        readSnapshotData(list[i], snapshot);
        table.emplace(code, std::move(snapshot));
      }
    }
  }
  events.setLoading(false);
  events.refreshRealEventNames();
  endStateLoad();
}

}  // namespace VL::ORA::DB
