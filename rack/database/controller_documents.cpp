// The controllers in documents: the "controllerdatabase-config" and
// "aelayer" elements of the rack state, and the content of the controller
// file (u32 format 12 and an XML block; the older format 11 of binary
// records is read). Everything read here is outside input: counts,
// lengths and numbers are checked, and a bad part is passed over without
// touching what is there. User-interface thread.

#include <cmath>
#include <mutex>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/content_locations.h"
#include "rack/component/parameter.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/controller_commands.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::findXmlChildByName;
using VL::ORA::COMP::ParameterBase;

namespace {

constexpr uint32_t kFileFormatXml = 12;
constexpr uint32_t kFileFormatBinary = 11;
// More controllers than a file of the binary format can sensibly hold is
// taken as damage.
constexpr int32_t kMaxStoredControllers = 4096;

bool attribute(const XmlNode& node, const char* name, std::string& text) { return node.getAttribute(name, text); }

// A stored float; NaN and infinities keep the default.
float readFloat(const XmlNode& node, const char* name, float fallback) {
  std::string text;
  if (!node.getAttribute(name, text)) return fallback;
  const float v = XmlValue::toFloat(text);
  return std::isfinite(v) ? v : fallback;
}

int32_t readInt(const XmlNode& node, const char* name, int32_t fallback) {
  std::string text;
  return node.getAttribute(name, text) ? XmlValue::toInt(text) : fallback;
}

uint32_t readUInt(const XmlNode& node, const char* name, uint32_t fallback) {
  std::string text;
  return node.getAttribute(name, text) ? XmlValue::toUInt(text) : fallback;
}

bool readFlag(const XmlNode& node, const char* name, bool fallback) {
  std::string text;
  return node.getAttribute(name, text) ? XmlValue::toInt(text) != 0 : fallback;
}

void writeTagPath(XmlNode& node, const ControlAssignment& a) {
  node.setAttribute("tag-prefix", XmlValue(a.tagSet[0]));
  if (a.tagLevels >= 1) node.setAttribute("root-level-tag", XmlValue(a.tagSet[1]));
  if (a.tagLevels >= 2) node.setAttribute("first-level-tag", XmlValue(a.tagSet[2]));
  if (a.tagLevels >= 3) node.setAttribute("second-level-tag", XmlValue(a.tagSet[3]));
}

// The prefix, then each level only while the one before it was there.
void readTagPath(const XmlNode& node, std::array<std::string, 4>& tags, int32_t& levels) {
  if (!node.getAttribute("tag-prefix", tags[0])) return;
  levels = 0;
  const char* names[] = {"root-level-tag", "first-level-tag", "second-level-tag"};
  for (int i = 0; i < 3; ++i) {
    if (!node.getAttribute(names[i], tags[size_t(i) + 1])) break;
    levels = i + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// "controllerdatabase-config"

void MacroControlDatabase::writeControllerConfig(XmlNode& parent) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  XmlNode config = parent.appendChildElement("controllerdatabase-config");
  if (config.isNull()) return;
  config.setAttribute("num-controller", XmlValue::fromUInt(uint32_t(controls_.size())));
  for (const MacroControl* c : controls_) {
    XmlNode e = config.appendChildElement("controller");
    e.setAttribute("slot-id", XmlValue::fromUInt(uint32_t(c->slot())));
    e.setAttribute("realevent-id", XmlValue::fromUInt(uint32_t(c->eventCode())));
    e.setAttribute("name", XmlValue(c->name()));
    e.setAttribute("lock", c->locked() ? "1" : "0");
    e.setAttribute("toggle", c->toggleMode() ? "1" : "0");
    std::lock_guard<std::recursive_mutex> l(c->mutex());
    e.setAttribute("num-param", XmlValue::fromInt(int32_t(c->assignments_.size())));
    for (const ControlAssignment* a : c->assignments_) {
      XmlNode p = e.appendChildElement("parameter");
      p.setAttribute("mode", XmlValue::fromInt(a->mode()));
      p.setAttribute("target-number", XmlValue::fromInt(a->targetNumber));
      p.setAttribute("target-name", XmlValue(a->targetName));
      p.setAttribute("target-id", XmlValue::fromUInt(a->targetId));
      p.setAttribute("preset-url", XmlValue(a->presetUrl));
      p.setAttribute("component-name", XmlValue(a->componentName));
      p.setAttribute("param-name", XmlValue(a->parameterName));
      p.setAttribute("enable", a->enabled() ? "1" : "0");
      p.setAttribute("min-value", XmlValue::fromFloat(a->minValue()));
      p.setAttribute("max-value", XmlValue::fromFloat(a->maxValue()));
      writeTagPath(p, *a);
    }
  }
}

void MacroControlDatabase::readAssignment(const XmlNode& element, MacroControl& control, bool keepAll) {
  auto a = std::make_unique<ControlAssignment>(&control);
  std::string text;
  a->setMode(readInt(element, "mode", ControlAssignment::kUnset));
  a->targetNumber = readInt(element, "target-number", -1);
  attribute(element, "target-name", a->targetName);
  a->targetId = readUInt(element, "target-id", 0);
  attribute(element, "preset-url", a->presetUrl);
  attribute(element, "component-name", a->componentName);
  attribute(element, "param-name", a->parameterName);
  a->setEnabled(readFlag(element, "enable", true));
  a->setMinValue(readFloat(element, "min-value", 0.0f));
  a->setMaxValue(readFloat(element, "max-value", 1.0f));
  a->setThreshold((a->minValue() + a->maxValue()) * 0.5f);
  readTagPath(element, a->tagSet, a->tagLevels);
  const bool keep =
      control.locked() || a->mode() != ControlAssignment::kParameter || keepAll || a->storedTargetIsFixedType();
  // A controller takes eight assignments at most, whatever the file says.
  if (keep && int32_t(control.assignments_.size()) < kMaxAssignments) control.assignments_.push_back(a.release());
}

void MacroControlDatabase::readControllerConfig(const XmlNode& parent, bool undoable, bool keepAllAssignments) {
  XmlNode config;
  if (!findXmlChildByName("controllerdatabase-config", parent, config)) return;
  XmlNode element;
  if (!findXmlChildByName("controller", config, element)) return;

  // The undo buffer's lock before the controllers' mutex, as every
  // recorded step takes them.
  std::unique_lock<VL::PM::UndoBuffer> undoLock;
  if (VL::PM::UndoBuffer* buffer = undoable ? undoBuffer() : nullptr)
    undoLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  if (undoable) {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    for (std::vector<MacroControl*> list = controls(); !list.empty(); list = controls()) {
      const size_t before = list.size();
      run(std::make_unique<DeleteController>(*this, list.front()));
      if (controls().size() >= before) break;
    }
  } else {
    removeAllControls();
  }

  do {
    if (!element.hasName("controller")) continue;
    auto control = std::make_unique<MacroControl>(*this, -1);
    const uint32_t slot = readUInt(element, "slot-id", 0);
    // A slot beyond any sensible table is taken as the first free one.
    control->slot_ = slot < uint32_t(kMaxStoredControllers) ? int32_t(slot) : 0;
    control->setEventCode(int32_t(readUInt(element, "realevent-id", 0xFFFFFFFFu)));
    attribute(element, "name", control->name_);
    control->setToggleMode(readFlag(element, "toggle", false));
    {
      std::lock_guard<std::recursive_mutex> l(control->mutex());
      XmlNode child;
      if (findXmlChildByName("parameter", element, child)) {
        do {
          if (child.hasName("parameter")) readAssignment(child, *control, keepAllAssignments);
        } while (child.nextSiblingElement());
      }
    }
    MacroControl* raw = control.release();
    if (undoable)
      run(std::make_unique<AddController>(*this, -1, raw));
    else if (restoreControl(raw) == nullptr)
      delete raw;
  } while (element.nextSiblingElement());
}

// ---------------------------------------------------------------------------
// "aelayer"

void MacroControlDatabase::writeLayer(XmlNode& parent, bool withParameters) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  XmlNode layer = parent.appendChildElement("aelayer");
  if (layer.isNull()) return;
  layer.setAttribute("num-controller", XmlValue::fromUInt(uint32_t(controls_.size())));
  for (const MacroControl* c : controls_) {
    XmlNode t = layer.appendChildElement("controltarget");
    t.setAttribute("slot", XmlValue::fromUInt(uint32_t(c->slot())));
    t.setAttribute("version", XmlValue::fromInt(3));
    t.setAttribute("togglemode", c->toggleMode() ? "1" : "0");
    t.setAttribute("name", XmlValue(c->name()));
    std::lock_guard<std::recursive_mutex> l(c->mutex());
    for (const ControlAssignment* a : c->assignments_) {
      const int32_t mode = a->mode();
      if (mode == ControlAssignment::kLink || mode == ControlAssignment::kUnset) continue;
      if (mode == ControlAssignment::kParameter && !withParameters) continue;
      XmlNode p = t.appendChildElement("controlparam");
      p.setAttribute("mode", XmlValue::fromInt(mode));
      if (mode == ControlAssignment::kPresetUrl) p.setAttribute("preset-url", XmlValue(a->presetUrl));
      if (mode == ControlAssignment::kTagSet) writeTagPath(p, *a);
      if (mode == ControlAssignment::kParameter) {
        p.setAttribute("target-number", XmlValue::fromInt(a->targetNumber));
        p.setAttribute("target-name", XmlValue(a->targetName));
        p.setAttribute("component-id", XmlValue::fromUInt(a->targetId));
        p.setAttribute("min-value", XmlValue::fromFloat(a->rangeLow()));
        p.setAttribute("max-value", XmlValue::fromFloat(a->rangeHigh()));
      }
      p.setAttribute("enable", a->enabled() ? "1" : "0");
    }
  }
}

void MacroControlDatabase::readLayer(const XmlNode& parent, bool withParameters) {
  XmlNode layer, element;
  if (!findXmlChildByName("aelayer", parent, layer) || !findXmlChildByName("controltarget", layer, element)) return;
  std::unique_lock<VL::PM::UndoBuffer> undoLock;
  if (VL::PM::UndoBuffer* buffer = undoBuffer()) undoLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  do {
    if (!element.hasName("controltarget")) continue;
    const uint32_t slot = readUInt(element, "slot", 0);
    MacroControl* c = slot < uint32_t(slotCount()) ? usedControlAt(int32_t(slot)) : nullptr;
    if (c == nullptr || c->isGlobalMidiControl()) continue;
    const uint32_t version = readUInt(element, "version", 1);
    if (!c->hasOnlyFixedTarget()) {
      const bool toggle = readFlag(element, "togglemode", false);
      std::string name;
      const bool hasName = attribute(element, "name", name);
      if (defaultSlotCount_ != 0) {
        c->setToggleMode(toggle || version == 1 || version == 2);
        if (hasName) c->name_ = name;
      } else {
        run(std::make_unique<ToggleHoldMode>(*this, c, !toggle && version >= 3));
        if (hasName) run(std::make_unique<RenameController>(*this, c, name, false));
      }
    }
    XmlNode p;
    if (!findXmlChildByName("controlparam", element, p)) continue;
    do {
      const int32_t mode = readInt(p, "mode", ControlAssignment::kUnset);
      if (mode != ControlAssignment::kParameter || !withParameters) continue;
      const int32_t number = readInt(p, "target-number", -1);
      std::string name;
      attribute(p, "target-name", name);
      const uint32_t type = readUInt(p, "component-id", 0);
      const float low = readFloat(p, "min-value", 0.0f), high = readFloat(p, "max-value", 1.0f);
      VL::ORA::COMP::Component* component = componentByNumber(type, number);
      // A component that is gone ends this controller's entries.
      if (component == nullptr) break;
      ParameterBase* parameter = component->audio() != nullptr ? component->audio()->findParameter(name) : nullptr;
      if (parameter == nullptr) continue;
      if (ControlAssignment* a = assignParameter(int32_t(slot), parameter, low, high))
        a->setEnabled(readFlag(p, "enable", true));
    } while (p.nextSiblingElement());
  } while (element.nextSiblingElement());
  controlsChanged();
}

// ---------------------------------------------------------------------------
// The controller file's content

bool MacroControlDatabase::writeControllerFile(VL::GP::Stream& stream) const {
  const int64_t start = stream.tell();
  // A placeholder until the block is complete: a file cut short reads as
  // damaged and gives the defaults.
  stream.writeUInt32(0xFFFFFFFFu);
  VL::GP::Document document;
  if (!document.create("controllerdatabase-root")) return false;
  XmlNode root = document.rootElement();
  writeControllerConfig(root);
  if (!document.write(stream, true) || !stream.good()) return false;
  const int64_t end = stream.tell();
  stream.seek(start);
  stream.writeUInt32(kFileFormatXml);
  stream.seek(end);
  return stream.good();
}

bool MacroControlDatabase::readControllerRecord(VL::GP::Stream& stream, MacroControl& control) {
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  int32_t slot = 0, code = -1, count = 0;
  block.read(slot);
  block.read(code);
  std::string name;
  if (block.version() < 3)
    block.readString(name);
  else
    block.readWideString(name);
  uint8_t ignored = 0, toggle = 0;
  block.read(ignored);
  if (block.version() > 1) block.read(toggle);
  block.read(count);
  control.slot_ = slot >= 0 && slot < kMaxStoredControllers ? slot : 0;
  control.setEventCode(code);
  control.name_ = name;
  control.setToggleMode(toggle != 0);
  // Each assignment block is at least a header long: the stream bounds the
  // loop whatever the count says.
  for (int32_t i = 0; i < count && stream.good() && stream.tell() < block.end(); ++i) {
    ChunkBlockRead entry(stream);
    if (!entry.valid()) return false;
    auto a = std::make_unique<ControlAssignment>(&control);
    int32_t mode = ControlAssignment::kUnset, number = -1, type = 0;
    entry.read(mode);
    entry.read(number);
    if (entry.version() < 4)
      entry.readString(a->targetName);
    else
      entry.readWideString(a->targetName);
    entry.read(type);
    entry.readString(a->presetUrl);
    if (entry.version() > 1) {
      entry.readString(a->componentName);
      entry.readString(a->parameterName);
    }
    if (entry.version() > 2) {
      uint8_t enabled = 1;
      entry.read(enabled);
      a->setEnabled(enabled != 0);
    }
    a->setMode(mode);
    a->targetNumber = number;
    a->targetId = uint32_t(type);
    if (!entry.skipToEnd()) return false;
    const bool keep = mode != ControlAssignment::kParameter || control.locked();
    if (keep && int32_t(control.assignments_.size()) < kMaxAssignments) control.assignments_.push_back(a.release());
  }
  return block.skipToEnd();
}

bool MacroControlDatabase::readControllerFile(VL::GP::Stream& stream, bool asUndoable) {
  if (!stream.good()) return false;
  const uint32_t format = stream.readUInt32();
  if (!stream.good()) return false;
  if (format == kFileFormatBinary) {
    const int32_t count = stream.readInt32();
    if (!stream.good() || count < 0 || count > kMaxStoredControllers) return false;
    for (int32_t i = 0; i < count && stream.good(); ++i) {
      auto control = std::make_unique<MacroControl>(*this, -1);
      if (!readControllerRecord(stream, *control)) break;
      MacroControl* raw = control.release();
      if (restoreControl(raw) == nullptr) delete raw;
    }
    return true;
  }
  if (format != kFileFormatXml) return false;
  VL::GP::Document document;
  if (!document.readFromStream(stream)) return false;
  XmlNode root = document.rootElement();
  if (root.isNull() || !root.hasName("controllerdatabase-root")) return false;
  if (asUndoable) {
    VL::PM::ScopedUndoTransaction transaction(this, "Load Default Global MIDI Controls");
    readControllerConfig(root, true, false);
  } else {
    readControllerConfig(root, false, false);
  }
  return true;
}

}  // namespace VL::ORA::DB
