#include "rack/component/component.h"

#include <sys/random.h>

#include <cstring>
#include <mutex>
#include <random>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component_list.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

namespace {

// The first child element of that name, or a null node.
XmlNode childNamed(const XmlNode& element, const char* name) {
  XmlNode child = element;
  if (!child.firstChildElement()) return XmlNode();
  while (!child.hasName(name))
    if (!child.nextSiblingElement()) return XmlNode();
  return child;
}

// The uuid as the chunk's nested block (tag 1): u32, u16, u16 and eight
// bytes of the uuid's memory order (read little-endian). It is not counted
// as an item of the component block.
void writeUuidBlock(VL::GP::Stream& stream, const Uuid& uuid) {
  ChunkBlockWrite block(stream, 1);
  uint32_t a = 0;
  uint16_t b = 0, c = 0;
  std::memcpy(&a, uuid.data(), 4);
  std::memcpy(&b, uuid.data() + 4, 2);
  std::memcpy(&c, uuid.data() + 6, 2);
  block.writeUInt32(a);
  block.writeUInt16(b);
  block.writeUInt16(c);
  for (size_t i = 8; i < 16; ++i) block.writeUInt8(uuid[i]);
  block.finish();
}

// Reads the nested uuid block into `uuid` when all eleven items are there;
// otherwise `uuid` is unchanged.
bool readUuidBlock(VL::GP::Stream& stream, Uuid& uuid) {
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  uint32_t a = 0;
  uint16_t b = 0, c = 0;
  Uuid read{};
  bool ok = block.read(a) && block.read(b) && block.read(c);
  for (size_t i = 8; ok && i < 16; ++i) ok = block.read(read[i]);
  if (!block.skipToEnd() || !ok) return false;
  std::memcpy(read.data(), &a, 4);
  std::memcpy(read.data() + 4, &b, 2);
  std::memcpy(read.data() + 6, &c, 2);
  uuid = read;
  return true;
}

}  // namespace

Uuid newUuid() {
  Uuid id{};
  size_t got = 0;
  while (got < id.size()) {
    const ssize_t n = getrandom(id.data() + got, id.size() - got, 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got < id.size()) {
    std::random_device device;
    for (auto& b : id) b = uint8_t(device());
  }
  id[6] = uint8_t((id[6] & 0x0F) | 0x40);
  id[8] = uint8_t((id[8] & 0x3F) | 0x80);
  return id;
}

namespace {
std::atomic<PanelMaker> g_panelMaker{nullptr};
}  // namespace

void setPanelMaker(PanelMaker maker) { g_panelMaker.store(maker, std::memory_order_release); }

PanelMaker panelMaker() { return g_panelMaker.load(std::memory_order_acquire); }

Component::Component() : uuid_(newUuid()) {}

Component::~Component() {
  destroying_ = true;
  if (panel_ && panel_->componentDestroyed()) (void)panel_.release();
  panel_.reset();
  if (audio_ != nullptr && audio_->isDspInitialized()) audio_->releaseDsp();
  audio_.reset();
}

// ---------------------------------------------------------------------------
// Audio half

void Component::createAudioHalf(VL::ORA::DB::Rack* rack) {
  if (audio_) return;
  audio_ = createAudio(rack);
  if (!audio_) return;
  audio_->setOwner(this);
  attachChild(*audio_);
}

void Component::configure(VL::ORA::DB::Rack* rack) {
  if (audioInitialized_) return;
  if (rack != nullptr) setRack(rack);
  const bool fresh = audio_ == nullptr;
  if (fresh) {
    audio_ = createAudio(rack);
    if (audio_) audio_->setOwner(this);
  }
  initializeAudio();
  if (audio_) {
    audio_->initialize();
    audio_->initializeMore();
    // The parameters meet the document after they were created: their
    // creation defaults are no changes the document reports.
    attachChild(*audio_);
  }
}

void Component::initializeAudio() {
  if (audio_) audio_->initializeDsp();
  audioInitialized_ = true;
}

void Component::releaseAudio() {
  audioInitialized_ = false;
  if (audio_ && audio_->isDspInitialized()) audio_->releaseDsp();
}

void Component::parameterValueChanged(ParameterBase& parameter) {
  if (audio_) audio_->parameterValueChanged(parameter);
}

void Component::loadInitPreset() {
  if (audio_) audio_->loadInitPreset();
}

void Component::databaseChanged() {
  if (audio_) attachChild(*audio_);
}

// ---------------------------------------------------------------------------
// Rack and list

void Component::setRack(VL::ORA::DB::Rack* rack) {
  rack_ = rack;
  if (container_ == nullptr && rack != nullptr) container_ = rack;
}

Component* Component::containerComponent() const { return container_ != nullptr ? container_->listOwner() : nullptr; }

bool Component::isInSubContainer() const { return container_ != nullptr && container_->isSubContainer(); }

bool Component::isInGlobalFx() const {
  const Component* holder = containerComponent();
  return holder != nullptr && holder->typeId() == 99000;
}

bool Component::isInTopLevelList() const {
  return container_ == nullptr || !container_->isSubContainer() || isInGlobalFx();
}

void Component::aboutToBeAdded() {
  if (audio_) audio_->aboutToBeAdded();
}

void Component::attachToRack() {
  if (audio_) audio_->attachToRack();
}

void Component::detachFromRack() {
  if (audio_) audio_->detachFromRack();
}

void Component::followContainerPower() {
  if (container_ == nullptr) return;
  if (Component* holder = containerComponent()) {
    if (!holder->hasOnOffSwitch()) return;
    if (!holder->isPowered())
      switchAudioOff();
    else if (hasOnOffSwitch() && isPowered())
      switchAudioOn();
    return;
  }
  if (!hasOnOffSwitch()) return;
  if (isPowered())
    switchAudioOn();
  else
    switchAudioOff();
}

// ---------------------------------------------------------------------------
// Processing

void Component::enterProcessingList() {
  if (audio_) audio_->enterProcessingList();
  inProcessingList_.store(true);
}

void Component::detachFromProcessing() {
  leaveProcessingList();
  if (!audio_) return;
  audio_->setLiveDsp(nullptr);
  // The embedded object is the one edits reach again: what the audio thread
  // handed off meanwhile goes there.
  audio_->settleHandOff();
  switchAudioOff();
  audio_->clearLiveDsp();
}

// ---------------------------------------------------------------------------
// Power

void Component::switchAudioOff() {
  if (audio_) audio_->switchOff(false);
}

void Component::switchAudioOn() {
  if (audio_) audio_->applyPower(false);
}

void Component::suspend() {
  if (!audio_) return;
  audio_->setSuspended(true);
  if (!isOff()) audio_->switchOff(false);
}

void Component::resume() {
  if (!audio_) return;
  audio_->setSuspended(false);
  if (isOff()) audio_->applyPower(false);
}

bool Component::isOff() const {
  if (!audio_) return true;
  const VL::DSP::EffectBase* effect = audio_->audioDataForRead();
  return effect == nullptr || !effect->isProcessing();
}

bool Component::isPowered() const {
  if (!hasOnOffSwitch() || !audio_) return false;
  const ParameterBase* power = audio_->powerParameter();
  return power != nullptr && power->asBool();
}

// ---------------------------------------------------------------------------
// Stereo

std::string Component::stereoParameterId() const { return isStereoSwitchable() ? "CASSt" : std::string(); }

bool Component::isStereo() const {
  if (!isStereoSwitchable() || !audio_) return false;
  const ParameterBase* p = audio_->findParameter("CASSt");
  return p != nullptr && p->asBool();
}

void Component::setStereo(bool on) {
  if (!isStereoSwitchable() || !audio_) return;
  if (ParameterBase* p = audio_->findParameter("CASSt")) p->setValue(on);
}

// ---------------------------------------------------------------------------
// View

void Component::setViewMode(int32_t mode) {
  if (mode == kViewUnchosen) {
    if (viewMode_ != kViewUnchosen) return;
    if (hasMidView()) {
      viewMode_ = storedViewMode_ = kViewMid;
    } else if (hasBigView()) {
      viewMode_ = storedViewMode_ = kViewBig;
    } else if (hasSmallView()) {
      viewMode_ = kViewSmall;
      storedViewMode_ = kViewUnchosen;
    }
    return;
  }
  viewMode_ = mode;
  storedViewMode_ = hasMidView() ? kViewMid : (hasBigView() ? kViewBig : kViewUnchosen);
}

void Component::markModified() const {
  if (database_ != nullptr)
    if (VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
}

void Component::changeViewMode(int32_t mode, bool remember) {
  if (mode != viewMode_ && !isFix()) markModified();
  if (remember && viewMode_ != kViewSmall) storedViewMode_ = viewMode_;
  viewMode_ = mode;
}

void Component::restoreStoredViewMode() {
  if (storedViewMode_ != viewMode_ && !isFix()) markModified();
  viewMode_ = storedViewMode_;
}

ComponentPanel* Component::panel() {
  if (destroying_) return nullptr;
  if (!panel_) panel_ = createPanel();
  return panel_.get();
}

std::unique_ptr<ComponentPanel> Component::createPanel() {
  const PanelMaker maker = panelMaker();
  return maker != nullptr ? maker(*this) : nullptr;
}

void Component::tellPanelView() {
  if (panel_) panel_->viewModeChanged(viewMode_);
}

void Component::setTemplateNames(const std::string& name, const std::string& bank, uint32_t pack) {
  templateName_ = name;
  templateBank_ = bank;
  templatePack_ = pack;
}

// ---------------------------------------------------------------------------
// XML

XmlNode Component::writeXml(XmlNode& parent) const {
  XmlNode element = parent.appendChildElement("component");
  if (element.isNull()) return element;
  element.setAttribute("name", typeName());
  element.setAttribute("id", XmlValue::fromUInt(typeId()));
  element.setAttribute("uuid", XmlValue::fromBinary(uuid_.data(), uuid_.size()));
  XmlNode gui = element.appendChildElement("component-gui");
  XmlNode view = gui.appendChildElement("view");
  view.setAttribute("view-mode", XmlValue::fromInt(viewMode_));
  view.setAttribute("stored-view-mode", XmlValue::fromInt(storedViewMode_));
  view.setAttribute("visible", isVisible() ? "true" : "false");
  view.setAttribute("component-template-name", templateName_);
  view.setAttribute("component-template-bank", templateBank_);
  if (audio_) audio_->writeXml(element);
  return element;
}

void Component::readXml(const XmlNode& element) {
  if (!element.hasName("component")) return;
  std::string text;
  if (adoptStoredUuid_ && element.getAttribute("uuid", text)) {
    uint8_t bytes[64] = {};
    size_t length = 0;
    if (XmlValue::toBinary(text, bytes, sizeof bytes, &length)) {
      const size_t start = text.size() == 28 ? 4 : (text.size() == 32 ? 8 : 0);
      if (length >= start + 16) std::memcpy(uuid_.data(), bytes + start, 16);
    }
  }
  const XmlNode gui = childNamed(element, "component-gui");
  if (gui.isNull()) return;
  const XmlNode view = childNamed(gui, "view");
  if (view.isNull()) return;
  int32_t mode = 1, stored = 1;
  if (view.getAttribute("view-mode", text)) mode = XmlValue::toInt(text);
  if (view.getAttribute("stored-view-mode", text)) stored = XmlValue::toInt(text);
  if (view.getAttribute("visible", text)) setVisible(text == "true");
  ParameterBase* power = (hasOnOffSwitch() && audio_) ? audio_->findParameter("Pwr") : nullptr;
  const bool powerBefore = power != nullptr && power->asBool();
  if (audio_) audio_->readXml(element);
  if (power != nullptr) {
    if (power->asBool())
      audio_->applyPower(false);
    else
      audio_->switchOff(false);
  }
  if (presetLoading_ && power != nullptr) {
    power->setValue(powerBefore);
  } else {
    viewMode_ = mode == kViewUnchosen ? kViewSmall : mode;
    storedViewMode_ = (stored == kViewMid || stored == kViewBig) ? stored : kViewMid;
    tellPanelView();
  }
  templateName_.clear();
  templateBank_.clear();
  view.getAttribute("component-template-name", templateName_);
  if (view.getAttribute("component-template-bank", templateBank_)) saveBank_ = templateBank_;
}

void Component::readPresetXmlElement(const XmlNode& element) {
  if (audio_) audio_->readXml(element);
  switchAudioOn();
  std::string name;
  if (element.getAttribute("preset-name", name)) setTemplateNames(name, std::string(), kPackUndefined);
  // A stereo rack input makes a stereo-switchable component stereo, unless
  // the rack keeps this type in mono.
  if (database_ != nullptr)
    if (VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase())
      if (sound->stereoInput() && (database_->componentsDatabase() == nullptr ||
                                   !database_->componentsDatabase()->isDefaultMonoAmplifier(typeId())))
        setStereo(true);
}

void Component::readPresetXml(const XmlNode& element) { readPresetXmlElement(element); }

void Component::writePresetXml(XmlNode& element) const {
  if (audio_) audio_->writeXml(element);
}

// ---------------------------------------------------------------------------
// Chunks

bool Component::writeChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, kChunkVersion);
  block.writeUInt32(uint32_t(viewMode_));
  block.writeUInt32(uint32_t(storedViewMode_));
  block.writeUInt8(isOff() ? 1 : 0);
  if (audio_) {
    audio_->writeChunk(stream);
  } else {
    // An empty audio chunk: no parameters.
    ChunkBlockWrite empty(stream, 1);
    empty.writeUInt32(0);
    empty.finish();
  }
  block.writeString(templateName_);
  block.writeUInt8(isVisible() ? 1 : 0);
  writeUuidBlock(stream, uuid_);
  block.finish();
  return true;
}

bool Component::checkChunk(VL::GP::Stream& stream) {
  // A block whose stored end lies beyond the stream was cut short.
  const int64_t start = stream.tell();
  {
    ChunkBlockRead whole(stream);
    if (!whole.skipToEnd()) return false;
  }
  stream.seek(start, 0);
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  uint32_t mode = 0, stored = 0;
  uint8_t off = 0;
  block.read(mode);
  block.read(stored);
  block.read(off);
  if (audio_) return audio_->checkChunk(stream);
  ChunkBlockRead skipped(stream);
  return skipped.skipToEnd();
}

bool Component::readChunk(VL::GP::Stream& stream) {
  // The whole block is checked before anything changes (the base's check:
  // a type's wrapping was read by the type). What follows the audio part
  // reads with defaults when an earlier build wrote less.
  const int64_t start = stream.tell();
  if (!Component::checkChunk(stream)) return false;
  stream.seek(start, 0);
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  const uint32_t version = block.version();
  uint32_t mode = 1, stored = 1;
  uint8_t off = 0;
  block.read(mode);
  block.read(stored);
  block.read(off);
  if (audio_) {
    if (!audio_->readChunk(stream)) {
      block.skipToEnd();
      return false;
    }
  } else {
    ChunkBlockRead skipped(stream);
    if (!skipped.skipToEnd()) return false;
  }
  viewMode_ = int32_t(mode);
  storedViewMode_ = (stored == uint32_t(kViewMid) || stored == uint32_t(kViewBig)) ? int32_t(stored) : kViewMid;
  tellPanelView();
  if ((off != 0) != isOff()) {
    if (off != 0)
      switchAudioOff();
    else
      switchAudioOn();
  }
  std::string name;
  const bool gotName = version == 3 ? block.readWideString(name) : block.readString(name);
  templateName_ = gotName ? name : std::string();
  uint8_t visible = 1;
  if (block.read(visible) && block.valid()) setVisible(visible != 0);
  if (version >= 2 && block.valid() && stream.tell() < block.end()) {
    Uuid read = uuid_;
    if (readUuidBlock(stream, read) && adoptStoredUuid_) uuid_ = read;
  }
  block.skipToEnd();
  return true;
}

bool Component::readChunkKeepView(VL::GP::Stream& stream) {
  const int32_t view = viewMode_;
  const int32_t stored = storedViewMode_;
  presetLoading_ = true;
  adoptStoredUuid_ = false;
  bool ok = false;
  try {
    ok = readChunk(stream);
  } catch (...) {
    viewMode_ = view;
    storedViewMode_ = stored;
    adoptStoredUuid_ = true;
    presetLoading_ = false;
    throw;
  }
  viewMode_ = view;
  storedViewMode_ = stored;
  tellPanelView();
  adoptStoredUuid_ = true;
  presetLoading_ = false;
  return ok;
}

bool Component::readPresetPartChunk(VL::GP::Stream& stream, uint32_t version) {
  if (version <= 1) return true;
  ChunkBlockRead block(stream);
  return block.skipToEnd();
}

void Component::writePresetPartChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 1);
  block.finish();
}

// ---------------------------------------------------------------------------
// Component presets

namespace {

// The document of a record of format 1; false when it does not parse or has
// no root element.
bool readStateDocument(const ComponentStateRecord& record, VL::GP::Document& document) {
  // A captured preset document is an XML block (with its header); older
  // records hold the plain text.
  const bool block = record.data.size() >= 12 && record.data[0] == uint8_t(VL::GP::kXmlBlockTag & 0xFF) &&
                     record.data[1] == uint8_t((VL::GP::kXmlBlockTag >> 8) & 0xFF) &&
                     record.data[2] == uint8_t((VL::GP::kXmlBlockTag >> 16) & 0xFF) &&
                     record.data[3] == uint8_t(VL::GP::kXmlBlockTag >> 24);
  if (block) {
    VL::GP::MemoryStream stream;
    if (!stream.attach(VL::GP::StorageMode::Read, record.data.data(), record.data.size()) ||
        !document.readFromStream(stream))
      return false;
  } else {
    const std::string text(record.data.begin(), record.data.end());
    if (!document.readFromString(text)) return false;
  }
  return !document.rootElement().isNull();
}

}  // namespace

bool Component::loadState(const ComponentStateRecord& record) {
  if (record.format == 0) {
    VL::GP::MemoryStream stream;
    if (!record.data.empty() && !stream.attach(VL::GP::StorageMode::Read, record.data.data(), record.data.size()))
      return false;
    const std::string name = templateName_;
    templateName_ = record.name;
    if (readPresetChunk(stream)) return true;
    templateName_ = name;
    return false;
  }
  VL::GP::Document document;
  if (record.format != 1 || !readStateDocument(record, document)) return false;
  templateName_ = record.name;
  readPresetXml(document.rootElement());
  return true;
}

bool Component::checkState(const ComponentStateRecord& record) {
  if (record.format == 1) {
    VL::GP::Document document;
    return readStateDocument(record, document);
  }
  if (record.format != 0 || record.data.empty()) return false;
  VL::GP::MemoryStream stream;
  return stream.attach(VL::GP::StorageMode::Read, record.data.data(), record.data.size()) && checkChunk(stream);
}

bool Component::applyPresetData(const std::vector<uint8_t>& data) {
  if (data.size() < 4) return false;
  const uint32_t format =
      uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
  if (format != 1 && format != 2 && format != 4) return false;
  if (format == 2) {
    // A chunk block holding the XML document as its string item.
    VL::GP::MemoryStream stream;
    if (!stream.attach(VL::GP::StorageMode::Read, data.data() + 4, data.size() - 4)) return false;
    std::string text;
    {
      ChunkBlockRead block(stream);
      if (!block.valid() || !block.readString(text)) return false;
    }
    ComponentStateRecord record;
    record.name = templateName_;
    record.data.assign(text.begin(), text.end());
    record.format = 1;
    return loadState(record);
  }
  VL::GP::Document document;
  if (!document.readFromMemory(data.data() + 4, data.size() - 4)) return false;
  XmlNode root = document.rootElement();
  if (root.isNull()) return false;
  if (format == 4) {
    readPresetXml(root);
    return true;
  }
  XmlNode first = root;
  if (!first.firstChildElement()) return false;
  // The root carries the preset's name; its first child is the preset.
  std::string name;
  if (root.getAttribute("preset-name", name)) first.setAttribute("preset-name", name);
  readPresetXml(first);
  return true;
}

std::vector<uint8_t> Component::presetData(const std::string& presetName) const {
  VL::GP::Document document;
  if (!document.create("component-preset")) return {};
  XmlNode root = document.rootElement();
  if (!presetName.empty()) root.setAttribute("preset-name", presetName);
  writePresetXml(root);
  const std::string text = document.toString();
  std::vector<uint8_t> data{uint8_t(kPresetFormat & 0xFF), uint8_t((kPresetFormat >> 8) & 0xFF),
                            uint8_t((kPresetFormat >> 16) & 0xFF), uint8_t(kPresetFormat >> 24)};
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// ---------------------------------------------------------------------------
// Stored containers

namespace {

// Pre-order: the element, its children, then its following siblings.
bool findDepthFirst(const XmlNode& start, const char* name, XmlNode& found) {
  XmlNode node = start;
  do {
    if (node.hasName(name)) {
      found = node;
      return true;
    }
    XmlNode child = node;
    if (child.firstChildElement() && findDepthFirst(child, name, found)) return true;
  } while (node.nextSiblingElement());
  return false;
}

}  // namespace

bool readComponentData(const XmlNode& element, ComponentDataSets& sets, const ComponentDataReaders& readers) {
  XmlNode data;
  if (element.isNull() || !findDepthFirst(element, "component-data", data)) return true;
  do {
    std::string text;
    const int32_t id = data.getAttribute("component-id", text) ? XmlValue::toInt(text) : 0;
    sets.componentIds.insert(id);
    switch (id) {
      case 88000:
        if (readers.matchedCabinet) sets.cabinets.insert(readers.matchedCabinet(data));
        break;
      case 156000:
        if (readers.secondCabinet) sets.secondCabinets.insert(readers.secondCabinet(data));
        break;
      case 100000:
        if (readers.setup) {
          const int32_t setup = readers.setup(data);
          if (setup >= 0) sets.setups.insert(setup);
        }
        break;
      case 119000:
        if (readers.channelCabinets) readers.channelCabinets(data, sets.channelCabinets);
        break;
      default:
        break;
    }
  } while (data.nextSiblingElement());
  return true;
}

namespace {

std::mutex& readersMutex() {
  static std::mutex m;
  return m;
}

ComponentDataReaders& registeredReaders() {
  static ComponentDataReaders readers;
  return readers;
}

}  // namespace

void registerComponentDataReaders(const ComponentDataReaders& readers) {
  std::lock_guard<std::mutex> lock(readersMutex());
  ComponentDataReaders& kept = registeredReaders();
  if (readers.matchedCabinet) kept.matchedCabinet = readers.matchedCabinet;
  if (readers.secondCabinet) kept.secondCabinet = readers.secondCabinet;
  if (readers.setup) kept.setup = readers.setup;
  if (readers.channelCabinets) kept.channelCabinets = readers.channelCabinets;
}

ComponentDataReaders registeredComponentDataReaders() {
  std::lock_guard<std::mutex> lock(readersMutex());
  return registeredReaders();
}

bool readComponentData(const XmlNode& element, ComponentDataSets& sets) {
  return readComponentData(element, sets, registeredComponentDataReaders());
}

}  // namespace VL::ORA::COMP
