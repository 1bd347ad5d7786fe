#include "rack/database/rack.h"

#include <algorithm>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;

// ---------------------------------------------------------------------------
// Container

void ComponentContainer::append(Component* c, bool notify) { insert(c, nullptr, true, notify); }

void ComponentContainer::insert(Component* c, Component* ref, bool after, bool notify) {
  if (notify) {
    c->setContainer(this);
    c->aboutToBeAdded();
  }
  link(c, ref, after);
  if (notify) c->attachToRack();
  changed();
}

void ComponentContainer::link(Component* c, Component* ref, bool after) {
  if (ref == nullptr) {
    c->previous = last_;
    c->next = nullptr;
    if (last_ != nullptr)
      last_->next = c;
    else
      first_ = c;
    last_ = c;
    return;
  }
  if (after) {
    c->previous = ref;
    c->next = ref->next;
    if (ref->next != nullptr)
      ref->next->previous = c;
    else
      last_ = c;
    ref->next = c;
  } else {
    c->next = ref;
    c->previous = ref->previous;
    if (ref->previous != nullptr)
      ref->previous->next = c;
    else
      first_ = c;
    ref->previous = c;
  }
}

void ComponentContainer::remove(Component* c, bool notify) {
  if (notify) c->detachFromRack();
  if (c->previous != nullptr)
    c->previous->next = c->next;
  else if (first_ == c)
    first_ = c->next;
  if (c->next != nullptr)
    c->next->previous = c->previous;
  else if (last_ == c)
    last_ = c->previous;
  if (notify) c->removedFromContainer();
  changed();
}

void ComponentContainer::clearList() {
  while (last_ != nullptr) {
    Component* c = last_;
    last_ = c->previous;
    if (last_ != nullptr) last_->next = nullptr;
  }
  first_ = nullptr;
  changed();
}

int32_t ComponentContainer::componentCount() const {
  int32_t n = 0;
  for (Component* c = first_; c != nullptr; c = c->next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Rack

Rack::Rack() : audioRack_(this) {}

Rack::~Rack() = default;

void Rack::databaseChanged() {
  attachChild(audioRack_);
  for (auto& c : owned_) attachChild(*c);
}

Component* Rack::adopt(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  if (raw->database() != database_) attachChild(*raw);
  // The rack's configuration of a component it holds for the first time;
  // one the registry made is configured already and only learns the rack.
  raw->setRack(this);
  if (!raw->isConfigured()) raw->setSerial(serialCounter_ += 100);
  raw->configure(this);
  raw->setViewMode(4);
  owned_.push_back(std::move(component));
  return raw;
}

void Rack::addFixedComponents() {
  if (fixedComponentsAdded_ || database_ == nullptr) return;
  ComponentsDatabase* registry = database_->componentsDatabase();
  VL::PM::UndoBuffer* undo = database_->ownUndoBuffer();
  if (undo != nullptr) undo->setRecording(false);
  {
    RackAccessLock access;
    lock(access, 1);
    beginSuppressCompilation();
    struct Fixed {
      uint32_t typeId;
      size_t slot;
    };
    const Fixed order[] = {{153000, kMacros},   {2000, kAudioIn},    {100, kRackHeader},
                           {69000, kTapeDeck1}, {4000, kTuner},      {12000, kMetronome},
                           {99000, kGlobalFx},  {70000, kTapeDeck2}, {55000, kPresetVolume}};
    for (const Fixed& f : order) {
      std::unique_ptr<Component> c = registry != nullptr ? registry->createComponent(f.typeId) : nullptr;
      if (!c) continue;
      Component* raw = adopt(std::move(c));
      fixedSlots_[f.slot] = raw;
      append(raw);
      raw->followContainerPower();
    }
    --suppressCount_;
  }
  if (auto* header = headerComponent()) audioRack_.setSystemComponent(header->inOutAudio());
  compile(true);
  if (undo != nullptr) {
    undo->setRecording(true);
    undo->clear();
  }
  fixedComponentsAdded_ = true;
}

Component* Rack::appendComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = adopt(std::move(component));
  // User components go before the closing fixed components.
  Component* before = fixedSlots_[kPresetVolume];
  if (before == nullptr) before = fixedSlots_[kTapeDeck2];
  insert(raw, before, false);
  raw->followContainerPower();
  return raw;
}

void Rack::removeComponent(Component* component) {
  if (component == nullptr) return;
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (c == component) {
      remove(component);
      component->previous = component->next = nullptr;
      return;
    }
  }
}

void Rack::removeUserComponents() {
  for (Component* c = first_; c != nullptr;) {
    Component* next = c->next;
    if (!c->isFix()) removeComponent(c);
    c = next;
  }
}

void Rack::endSuppressCompilation() {
  if (suppressCount_ > 0 && --suppressCount_ == 0) compile(true);
}

void Rack::compile(bool signal) {
  if (database_ == nullptr || suppressCount_ != 0) return;
  audioRack_.rebuildProcessLists();
  // The host-automation slots follow the new chain.
  if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
    realTime->hostAutomation().rackChanged();
  if (SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
  if (signal) markChanged();
}

void Rack::setSampleRate(float rate, int32_t blockSize) {
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c->audio() != nullptr) c->audio()->prepare(rate, blockSize);
  audioRack_.setBlockSize(rate, blockSize);
}

bool Rack::lock(RackAccessLock& record, int32_t kind) {
  const bool undoLock = kind == 1 || kind == 3 || kind == 6 || kind == 7;
  const bool shared = kind == 0 || kind == 5 || kind == 6;
  const bool exclusive = kind == 1 || kind == 7;
  if (VL::AB::inAudioContext()) {
    // The audio thread never waits and never takes the undo buffer.
    if (undoLock) return false;
    if (shared) return engineLock_.tryAcquireShared(record);
    if (exclusive) return engineLock_.tryAcquireExclusive(record);
    return true;
  }
  // The undo buffer first: its observers, called when its outermost lock
  // ends, then still run under the engine hold.
  if (undoLock && database_ != nullptr) lockIfPresent(record, database_->ownUndoBuffer());
  if (shared)
    engineLock_.acquireShared(record);
  else if (exclusive)
    engineLock_.acquireExclusive(record);
  return true;
}

void Rack::shutdown() {
  fixedComponentsAdded_ = false;
  {
    RackAccessLock access;
    lock(access, 1);
    audioRack_.stopBackgroundWork();
  }
  // No list and no host-automation slot may refer to the components any
  // more.
  if (database_ != nullptr && database_->realTimeControlDatabase() != nullptr)
    database_->realTimeControlDatabase()->hostAutomation().clearSlots();
  audioRack_.setSystemComponent(nullptr);
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
  clearList();
  fixedSlots_.fill(nullptr);
  owned_.clear();
}

std::vector<Component*> Rack::components() const {
  std::vector<Component*> list;
  for (Component* c = first_; c != nullptr; c = c->next) list.push_back(c);
  return list;
}

VL::ORA::COMP::InOutProcessorComp* Rack::headerComponent() const {
  return dynamic_cast<VL::ORA::COMP::InOutProcessorComp*>(fixedSlots_[kRackHeader]);
}

VL::ORA::COMP::Metronom* Rack::metronome() const {
  return dynamic_cast<VL::ORA::COMP::Metronom*>(fixedSlots_[kMetronome]);
}

int32_t Rack::userComponentCount() const {
  int32_t n = 0;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) ++n;
  return n;
}

bool Rack::deliverChange() {
  const bool was = changed_.load();
  if (was && changeCallback_) {
    changeCallback_();
    changed_.exchange(false);
  }
  return was;
}

// ---------------------------------------------------------------------------
// State

void Rack::writeXml(XmlNode& root) const {
  XmlNode rack = root.appendChildElement("aq-rack");
  if (rack.isNull()) return;
  rack.setAttribute("version", XmlValue::fromInt(1));
  XmlNode fixed = rack.appendChildElement("fix-components");
  int32_t count = 0;
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (!c->isFix()) continue;
    XmlNode entry = fixed.appendChildElement("fix-component");
    entry.setAttribute("id", XmlValue::fromUInt(c->typeId()));
    entry.setAttribute("name", c->typeName());
    XmlNode complete = entry.appendChildElement("complete");
    c->writeXml(complete);
    XmlNode part = entry.appendChildElement("preset-part");
    c->writePresetPartXml(part);
    ++count;
  }
  fixed.setAttribute("num-items", XmlValue::fromInt(count));
  XmlNode user = rack.appendChildElement("non-fix-components");
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) c->writeXml(user);
}

namespace {

bool findChild(XmlNode& node, const char* name) {
  XmlNode child = node;
  if (!child.firstChildElement()) return false;
  while (!child.hasName(name))
    if (!child.nextSiblingElement()) return false;
  node = child;
  return true;
}

}  // namespace

void Rack::readCompleteFixedComponents(const XmlNode& fixComponents) {
  XmlNode entry = fixComponents;
  if (!entry.firstChildElement()) return;
  do {
    XmlNode element = entry;
    if (!element.firstChildElement() || !element.firstChildElement()) continue;
    std::string text;
    if (!element.getAttribute("id", text)) continue;
    const uint32_t id = uint32_t(XmlValue::toInt(text));
    for (Component* c = first_; c != nullptr; c = c->next) {
      if (c->isFix() && c->typeId() == id) {
        c->readXml(element);
        break;
      }
    }
  } while (entry.nextSiblingElement());
}

void Rack::readXml(const XmlNode& root, bool complete) {
  if (!fixedComponentsAdded_ || database_ == nullptr) return;
  loading_ = true;
  struct ClearLoading {
    bool& flag;
    ~ClearLoading() { flag = false; }
  } clearLoading{loading_};

  XmlNode rack = root;
  XmlNode fixed;
  bool haveFixed = false;
  bool rebuilt = false;
  if (findChild(rack, "aq-rack")) {
    XmlNode f = rack;
    if (findChild(f, "fix-components")) {
      fixed = f;
      haveFixed = true;
      // Preset parts of the fixed components.
      XmlNode entry = fixed;
      if (entry.firstChildElement()) {
        do {
          if (!entry.hasName("fix-component")) continue;
          std::string text;
          if (!entry.getAttribute("id", text)) continue;
          const uint32_t id = XmlValue::toUInt(text);
          XmlNode part = entry;
          if (!findChild(part, "preset-part")) continue;
          if (id == VL::ORA::COMP::Metronom::kTypeId) {
            if (Component* m = fixedSlots_[kMetronome]) m->readPresetPartXml(part);
          }
        } while (entry.nextSiblingElement());
      }
    }
    XmlNode user = rack;
    if (findChild(user, "non-fix-components")) {
      std::vector<XmlNode> elements;
      XmlNode e = user;
      if (e.firstChildElement()) {
        do {
          if (e.hasName("component")) elements.push_back(e);
        } while (e.nextSiblingElement());
      }
      // In place when the chain has the same types in the same order.
      std::vector<Component*> present;
      for (Component* c = first_; c != nullptr; c = c->next)
        if (!c->isFix()) present.push_back(c);
      bool same = present.size() == elements.size();
      for (size_t i = 0; same && i < elements.size(); ++i) {
        std::string text;
        elements[i].getAttribute("id", text);
        same = uint32_t(XmlValue::toInt(text)) == present[i]->typeId();
      }
      if (same) {
        for (size_t i = 0; i < elements.size(); ++i) present[i]->readXml(elements[i]);
        if (complete && haveFixed) readCompleteFixedComponents(fixed);
        compile(true);
        return;
      }
      beginSuppressCompilation();
      removeUserComponents();
      ComponentsDatabase* registry = database_->componentsDatabase();
      for (const XmlNode& element : elements) {
        std::string text;
        element.getAttribute("id", text);
        const uint32_t id = uint32_t(XmlValue::toInt(text));
        std::unique_ptr<Component> c = registry != nullptr ? registry->createComponent(id) : nullptr;
        if (!c || c->isFix()) continue;
        Component* raw = appendComponent(std::move(c));
        raw->readXml(element);
      }
      --suppressCount_;
      rebuilt = true;
    }
  }
  if (complete && haveFixed) readCompleteFixedComponents(fixed);
  if (rebuilt) compile(true);
}

void Rack::markMacrosForRefresh() {
  if (fixedSlots_[kMacros] != nullptr) macrosRefresh_.store(true);
}

bool Rack::readChunk(VL::GP::Stream& stream) {
  if (!fixedComponentsAdded_ || database_ == nullptr) return false;
  loading_ = true;
  struct ClearLoading {
    bool& flag;
    ~ClearLoading() { flag = false; }
  } clearLoading{loading_};

  ChunkBlockRead section(stream);
  if (!section.valid()) return false;
  const uint32_t version = section.version();
  if (version > 4) {
    int32_t state = 0;
    section.read(state);
    // No rack stored.
    if (state < 0) return section.skipToEnd();
  }
  if (version > 2) {
    // The sound's name, not used.
    std::string name;
    if (version == 6)
      section.readWideString(name);
    else
      section.readString(name);
  }
  uint32_t count = 0;
  if (!section.read(count)) return false;

  ComponentsDatabase* registry = database_->componentsDatabase();
  std::vector<std::unique_ptr<Component>> incoming;
  try {
    // Each block is at least a header long, so the stream's size bounds
    // the loop whatever the count says.
    for (uint32_t i = 0; i < count; ++i) {
      ChunkBlockRead block(stream);
      if (!block.valid()) return false;
      int32_t typeId = 0;
      if (!block.read(typeId)) return false;
      std::unique_ptr<Component> component =
          registry != nullptr ? registry->createComponent(uint32_t(typeId)) : nullptr;
      // A type this product does not know, and fixed types, are passed
      // over.
      if (!component || component->isFix()) continue;
      if (component->audio() != nullptr && !component->audio()->readChunk(stream)) return false;
      if (!block.skipToEnd()) return false;
      incoming.push_back(std::move(component));
    }
    // The fixed components' blocks (they keep their present state).
    if (version > 1) {
      for (Component* c = first_; c != nullptr; c = c->next) {
        if (!c->isFix()) continue;
        ChunkBlockRead block(stream);
        if (!block.skipToEnd()) break;
      }
    }
  } catch (const ChunkBlockError&) {
    return false;
  }
  section.skipToEnd();

  beginSuppressCompilation();
  removeUserComponents();
  for (auto& component : incoming) appendComponent(std::move(component));
  endSuppressCompilation();
  return true;
}

}  // namespace VL::ORA::DB
