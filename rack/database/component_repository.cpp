#include "rack/database/component_repository.h"

#include <utility>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component.h"

namespace VL::ORA::VLS {

namespace SOUND = VL::SOUND;
using SOUND::HItem;
using SOUND::HModule;
using SOUND::HModuleBank;
using VL::ORA::COMP::Component;

namespace {

constexpr const char* kPresetRoot = "component-preset";

void putU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

uint32_t getU32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
         (uint32_t(bytes[at + 3]) << 24);
}

// The document of an XML block or of plain XML text.
bool readDocument(const uint8_t* data, size_t size, VL::GP::Document& document) {
  const bool block = size >= 12 && getU32(std::vector<uint8_t>(data, data + 4), 0) == VL::GP::kXmlBlockTag;
  if (block) {
    VL::GP::MemoryStream stream;
    return stream.attach(VL::GP::StorageMode::Read, data, size) && document.readFromStream(stream) &&
           !document.rootElement().isNull();
  }
  return size > 0 && document.readFromMemory(data, size) && !document.rootElement().isNull();
}

// An XML block that holds exactly the given bytes after the kind (no
// trailing bytes, a parsing document with a root).
bool isWholeBlock(const std::vector<uint8_t>& payload, VL::GP::Document& document) {
  if (payload.size() < 16 || getU32(payload, 4) != VL::GP::kXmlBlockTag) return false;
  const uint64_t length = getU32(payload, 12);
  if (length != payload.size() - 16) return false;
  return readDocument(payload.data() + 4, payload.size() - 4, document);
}

}  // namespace

ComponentRepository::ComponentRepository(uint32_t typeId, std::filesystem::path path, uint32_t packCode)
    : typeId_(typeId), expectedTypeId_(typeId), path_(std::move(path)), packCode_(packCode) {
  path_.replace_extension(".vaqc");
  SOUND::Item* chunk = root().createChild(SOUND::ItemType::BinaryChunkItem);
  const uint32_t* type = &typeId_;
  writeBinaryChunk(
      SOUND::HBinaryChunkItem(chunk), [type](VL::GP::Stream& stream) { return stream.writeUInt32(*type) == 4; }, true);
  root().createChild(SOUND::ItemType::Item);
}

ComponentRepository::~ComponentRepository() = default;

uint32_t& ComponentRepository::load(uint32_t& result, const std::u16string& path) {
  SOUND::Repository::load(result, path);
  if (!SOUND::succeeded(result)) return result;
  SOUND::ItemIterator<SOUND::HBinaryChunkItem> chunks{HItem(&root())};
  if (chunks.current().isValid()) {
    uint32_t read = typeId_;
    uint32_t* target = &read;
    const bool ok = readBinaryChunk(chunks.current(), [target](VL::GP::Stream& stream) {
      const uint32_t value = stream.readUInt32();
      if (!stream.good()) return false;
      *target = value;
      return true;
    });
    // A type chunk under four bytes names no type: the file is not one of
    // this type's.
    if (!ok) {
      result = kOtherType;
      return result;
    }
    typeId_ = read;
  }
  if (typeId_ != expectedTypeId_) result = kOtherType;
  return result;
}

bool ComponentRepository::load() {
  uint32_t result = 0;
  load(result, path_.u16string());
  if (SOUND::succeeded(result)) {
    holder();
    return true;
  }
  typeId_ = expectedTypeId_;
  close();
  return false;
}

bool ComponentRepository::save() {
  if (memoryOnly_) return false;
  holder();
  uint32_t result = 0;
  saveToFile(result, path_.u16string());
  return SOUND::succeeded(result);
}

void ComponentRepository::close() {
  const HItem banks = holder();
  while (banks.isValid() && banks->childCount() > 0) deleteChild(HItem(banks->childAt(0)), banks);
}

HItem ComponentRepository::holder() {
  // A file without a bank holder gets one, so banks can be added to it.
  while (root().childCount() < 2) root().createChild(SOUND::ItemType::Item);
  return bankHolder();
}

// ---------------------------------------------------------------------------
// Banks and modules

std::vector<std::string> ComponentRepository::bankNames() const {
  std::vector<std::string> names;
  const HItem banks = bankHolder();
  if (!banks.isValid()) return names;
  for (SOUND::ItemIterator<HModuleBank> it(banks, 1); it.current().isValid(); it.next())
    names.push_back(moduleBankName(it.current()));
  return names;
}

bool ComponentRepository::hasBank(const std::string& bank) const { return findModuleBank(bank).isValid(); }

std::vector<std::string> ComponentRepository::presetNames(const std::string& bank) const {
  std::vector<std::string> names;
  const HModuleBank found = findModuleBank(bank);
  if (!found.isValid()) return names;
  for (SOUND::ItemIterator<HModule> it(HItem(found.get()), 1); it.current().isValid(); it.next())
    names.push_back(moduleName(it.current()));
  return names;
}

bool ComponentRepository::hasPreset(const std::string& bank, const std::string& name) const {
  return findModuleByNames(name, bank).isValid();
}

bool ComponentRepository::readPayload(HModule module, std::vector<uint8_t>& payload) const {
  payload.clear();
  std::vector<uint8_t>* target = &payload;
  return readModuleChunk(module, [target](VL::GP::Stream& stream) {
    uint8_t buffer[4096];
    for (uint64_t n = stream.readBytes(buffer, sizeof buffer); n > 0; n = stream.readBytes(buffer, sizeof buffer))
      target->insert(target->end(), buffer, buffer + n);
    return true;
  });
}

bool ComponentRepository::readPreset(const std::string& bank, const std::string& name, PresetModule& module) const {
  const HModule found = findModuleByNames(name, bank);
  std::vector<uint8_t> payload;
  if (!found.isValid() || !readPayload(found, payload)) return false;
  PresetModule read;
  if (!moduleOf(payload, read)) return false;
  read.name = name;
  module = std::move(read);
  return true;
}

bool ComponentRepository::presetPayload(const std::string& bank, const std::string& name,
                                        std::vector<uint8_t>& payload) const {
  const HModule found = findModuleByNames(name, bank);
  return found.isValid() && readPayload(found, payload);
}

bool ComponentRepository::addBank(const std::string& bank) {
  holder();
  return findModuleBank(bank).isValid() || createModuleBank(bank).isValid();
}

HModule ComponentRepository::newModule(HModuleBank bank, const std::string& name) {
  const HModule module = appendModule(HItem(bank.get()));
  if (!module.isValid()) return module;
  setItemName(HItem(module.get()), name);
  setModuleComponentType(module, typeId_);
  return module;
}

bool ComponentRepository::writePayload(HModule module, const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t>* bytes = &payload;
  return writeModuleChunk(
      module,
      [bytes](VL::GP::Stream& stream) { return stream.writeBytes(bytes->data(), bytes->size()) == bytes->size(); },
      false);
}

bool ComponentRepository::addPreset(const std::string& bank, const PresetModule& module) {
  std::vector<uint8_t> payload;
  if (!payloadOf(module, payload) || !addBank(bank)) return false;
  const HModuleBank target = findModuleBank(bank);
  if (findModule(target, module.name).isValid()) return false;
  const HModule added = newModule(target, module.name);
  if (added.isValid() && writePayload(added, payload)) return true;
  if (added.isValid()) deleteChild(HItem(added.get()), HItem(target.get()));
  return false;
}

bool ComponentRepository::setPreset(const std::string& bank, const PresetModule& module) {
  const HModule existing = findModuleByNames(module.name, bank);
  if (!existing.isValid()) return addPreset(bank, module);
  std::vector<uint8_t> payload;
  return payloadOf(module, payload) && writePayload(existing, payload);
}

bool ComponentRepository::removePreset(const std::string& bank, const std::string& name) {
  const HModuleBank target = findModuleBank(bank);
  const HModule module = findModule(target, name);
  return module.isValid() && deleteChild(HItem(module.get()), HItem(target.get()));
}

bool ComponentRepository::movePreset(const std::string& bank, const std::string& name, size_t index) {
  const HModuleBank target = findModuleBank(bank);
  const HModule module = findModule(target, name);
  if (!module.isValid() || index >= childCount(HItem(target.get()))) return false;
  return moveChild(HItem(target.get()), HItem(module.get()), uint32_t(index));
}

// ---------------------------------------------------------------------------
// Component presets

bool ComponentRepository::writeComponent(HModule module, const Component& component) {
  const Component* source = &component;
  return writeModuleChunk(
      module,
      [source](VL::GP::Stream& stream) {
        if (stream.writeUInt32(4) != 4) return false;
        VL::GP::Document document;
        if (!document.create(kPresetRoot)) return false;
        VL::GP::XmlNode root = document.rootElement();
        if (root.isNull()) return false;
        source->writePresetXml(root);
        return document.write(stream, true);
      },
      false);
}

bool ComponentRepository::addComponentPreset(const Component& component, const std::string& presetName,
                                             const std::string& bankName, bool forceSave) {
  if (!addBank(bankName)) return false;
  const HModuleBank bank = findModuleBank(bankName);
  if (findModule(bank, presetName).isValid()) return false;
  setModuleBankName(bank, bankName);
  const HModule module = newModule(bank, presetName);
  if (!module.isValid()) return false;
  if (!writeComponent(module, component)) {
    deleteChild(HItem(module.get()), HItem(bank.get()));
    return false;
  }
  if (packCode_ == VL::ORA::COMP::kPackUser || forceSave) return save();
  return true;
}

bool ComponentRepository::addComponentPresetChunk(const PresetModule& chunk, const std::string& bankName) {
  if (chunk.format != 0 || !addBank(bankName)) return false;
  std::vector<uint8_t> payload;
  if (!payloadOf(chunk, payload)) return false;
  const HModuleBank bank = findModuleBank(bankName);
  const HModule module = newModule(bank, chunk.name);
  if (!module.isValid() || !writePayload(module, payload)) return false;
  return packCode_ == VL::ORA::COMP::kPackUser ? save() : true;
}

bool ComponentRepository::replaceComponentPreset(const Component& component, const std::string& presetName,
                                                 const std::string& bankName) {
  const HModule module = findModuleByNames(presetName, bankName);
  return module.isValid() && writeComponent(module, component) && save();
}

bool ComponentRepository::applyComponentPreset(Component& component, const std::string& presetName,
                                               const std::string& bankName) {
  PresetModule module;
  // A payload that cannot be read changes nothing, the names included.
  if (!readPreset(bankName, presetName, module) || !readInto(component, module)) return false;
  component.setTemplateNames(presetName, bankName, packCode_);
  return true;
}

bool ComponentRepository::removeComponentPreset(const std::string& presetName, const std::string& bankName) {
  return removePreset(bankName, presetName) && save();
}

bool ComponentRepository::moveComponentPreset(const std::string& presetName, const std::string& bankName,
                                              uint32_t position) {
  const HModuleBank bank = findModuleBank(bankName);
  const HModule module = findModule(bank, presetName);
  if (!module.isValid()) return false;
  moveChild(HItem(bank.get()), HItem(module.get()), position);
  save();
  return true;
}

// ---------------------------------------------------------------------------
// Payloads

bool ComponentRepository::payloadOf(const PresetModule& module, std::vector<uint8_t>& payload) {
  payload.clear();
  switch (module.format) {
    case 0:
      putU32(payload, SOUND::PayloadKind::BinaryState);
      putU32(payload, 1);
      putU32(payload, uint32_t(module.data.size()));
      payload.insert(payload.end(), module.data.begin(), module.data.end());
      return module.data.size() <= 0xFFFFFFFFu;
    case 1:
    case 2: {
      VL::GP::Document document;
      if (!readDocument(module.data.data(), module.data.size(), document)) return false;
      VL::GP::MemoryStream stream;
      if (!stream.reserve(VL::GP::StorageMode::ReadWrite, module.data.size() + 64, 0.5f) ||
          stream.writeUInt32(module.format == 1 ? SOUND::PayloadKind::ComponentPreset : SOUND::PayloadKind::XmlChild) !=
              4 ||
          !document.write(stream, true))
        return false;
      payload = stream.writtenBytes();
      return true;
    }
    default:
      return false;
  }
}

bool ComponentRepository::moduleOf(const std::vector<uint8_t>& payload, PresetModule& module) {
  if (payload.size() < 4) return false;
  const uint32_t kind = getU32(payload, 0);
  if (kind == SOUND::PayloadKind::BinaryState) {
    if (payload.size() < 12) return false;
    const uint64_t count = getU32(payload, 8);
    if (count > payload.size() - 12) return false;
    module.format = 0;
    module.data.assign(payload.begin() + 12, payload.begin() + 12 + std::ptrdiff_t(count));
    return true;
  }
  if (kind != SOUND::PayloadKind::ComponentPreset && kind != SOUND::PayloadKind::XmlChild) return false;
  VL::GP::Document document;
  if (!isWholeBlock(payload, document)) return false;
  if (kind == SOUND::PayloadKind::ComponentPreset && !document.rootElement().hasName(kPresetRoot)) return false;
  if (kind == SOUND::PayloadKind::XmlChild) {
    VL::GP::XmlNode child = document.rootElement();
    if (!child.firstChildElement()) return false;
  }
  module.format = kind == SOUND::PayloadKind::ComponentPreset ? 1 : 2;
  module.data.assign(payload.begin() + 4, payload.end());
  return true;
}

bool ComponentRepository::readInto(Component& component, const PresetModule& module) {
  if (module.format != 2) {
    VL::ORA::COMP::ComponentStateRecord record;
    record.name = module.name;
    record.format = module.format;
    record.data = module.data;
    return component.loadState(record);
  }
  VL::GP::Document document;
  if (!readDocument(module.data.data(), module.data.size(), document)) return false;
  VL::GP::XmlNode element = document.rootElement();
  if (!element.firstChildElement()) return false;
  component.setTemplateNames(module.name, component.templateBank(), component.packId());
  component.readPresetXml(element);
  return true;
}

bool ComponentRepository::accepts(Component& component, const PresetModule& module) {
  if (module.format != 2) {
    VL::ORA::COMP::ComponentStateRecord record;
    record.name = module.name;
    record.format = module.format;
    record.data = module.data;
    return component.checkState(record);
  }
  VL::GP::Document document;
  if (!readDocument(module.data.data(), module.data.size(), document)) return false;
  VL::GP::XmlNode element = document.rootElement();
  return element.firstChildElement();
}

}  // namespace VL::ORA::VLS
