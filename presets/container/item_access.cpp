#include "presets/container/item_access.h"

#include <memory>

#include "platform/stream.h"

namespace VL::SOUND {

namespace {

bool loaded(const Item* item) { return item != nullptr && !item->payloadNotLoaded(); }

// Offers a new item of the type to the parent; null (and the item
// destroyed) when the parent refuses it.
Item* appendNew(Item* parent, uint32_t type) {
  if (parent == nullptr) return nullptr;
  std::unique_ptr<Item> item = makeItem(type);
  if (!item || !parent->addChild(item.get())) return nullptr;
  return item.release();
}

SoundInfoItem* soundInfoOf(Item* item) {
  if (item == nullptr) return nullptr;
  return dynamic_cast<SoundInfoItem*>(item->childByKey(0));
}

bool handBytes(const std::vector<uint8_t>& bytes, const ChunkStreamReader& reader) {
  if (!reader || bytes.empty()) return false;
  VL::GP::MemoryStream stream;
  if (!stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size())) return false;
  return reader(stream);
}

}  // namespace

HBinaryChunkItem ItemAccessor::appendBinaryChunk(HItem parent) const {
  if (!loaded(parent.get())) return HBinaryChunkItem();
  return HBinaryChunkItem(appendNew(parent.get(), ItemType::BinaryChunkItem));
}

HModule ItemAccessor::appendModule(HItem parent) const { return HModule(appendNew(parent.get(), ItemType::Module)); }

HModuleBank ItemAccessor::appendModuleBank(HItem parent) const {
  return HModuleBank(appendNew(parent.get(), ItemType::ModuleBank));
}

HPreset ItemAccessor::appendPreset(HItem parent) const {
  if (!loaded(parent.get())) return HPreset();
  return HPreset(appendNew(parent.get(), ItemType::Preset));
}

std::string ItemAccessor::moduleBankName(HModuleBank bank) const {
  const auto* item = dynamic_cast<const ModuleBank*>(bank.get());
  return item != nullptr ? item->name : std::string();
}

bool ItemAccessor::setModuleBankName(HModuleBank bank, const std::string& name) const {
  auto* item = dynamic_cast<ModuleBank*>(bank.get());
  if (item == nullptr) return false;
  item->name = name;
  return true;
}

std::string ItemAccessor::moduleName(HModule module) const {
  const SoundInfoItem* info = soundInfoOf(module.get());
  return loaded(info) ? info->info.soundName : std::string();
}

bool ItemAccessor::setItemName(HItem item, const std::string& name) const {
  SoundInfoItem* info = soundInfoOf(item.get());
  if (!loaded(info)) return false;
  info->info.soundName = name;
  return true;
}

bool ItemAccessor::setModuleComponentType(HModule module, uint32_t componentTypeId) const {
  auto* item = dynamic_cast<Module*>(module.get());
  if (item == nullptr) return false;
  item->componentTypeId = componentTypeId;
  return true;
}

std::optional<SoundInfoData> ItemAccessor::presetSoundInfo(HPreset preset) const {
  if (!loaded(preset.get())) return std::nullopt;
  const SoundInfoItem* info = soundInfoOf(preset.get());
  if (!loaded(info)) return std::nullopt;
  return fromStoredSoundInfo(info->info);
}

bool ItemAccessor::setPresetSoundInfo(HPreset preset, const SoundInfoData& data) const {
  if (!loaded(preset.get())) return false;
  SoundInfoItem* info = soundInfoOf(preset.get());
  if (!loaded(info)) return false;
  std::map<std::string, std::string> userSet = std::move(info->info.userSet);
  toStoredSoundInfo(info->info, data);
  info->info.userSet = std::move(userSet);
  return true;
}

const ControllerAssignmentList* ItemAccessor::presetControllerAssignments(HPreset preset) const {
  if (!loaded(preset.get())) return nullptr;
  const auto* assignments = dynamic_cast<const ControllerAssignments*>(preset->childByKey(2));
  return assignments != nullptr ? &assignments->groups : nullptr;
}

HModule ItemAccessor::findModule(HModuleBank bank, const std::string& name) const {
  if (bank.get() == nullptr) return HModule();
  for (const Container::Entry& entry : bank->children().entries()) {
    if (moduleName(HModule(entry.child.get())) == name) return HModule(entry.child.get());
  }
  return HModule();
}

HModule ItemAccessor::moduleAt(HModuleBank bank, uint32_t index) const {
  if (bank.get() == nullptr) return HModule();
  return HModule(bank->childAt(index));
}

uint32_t ItemAccessor::indexOfChild(HItem parent, HItem child) const {
  if (parent.get() == nullptr || child.get() == nullptr) return 0xFFFFFFFFu;
  const int64_t index = parent->children().indexOf(child.get());
  return index < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(index);
}

uint32_t ItemAccessor::childCount(HItem item) const { return item.get() != nullptr ? item->childCount() : 0; }

bool ItemAccessor::deleteChild(HItem child, HItem parent) const {
  if (parent.get() == nullptr || child.get() == nullptr) return false;
  if (!parent->children().detach(child.get())) return false;
  delete child.get();
  return true;
}

bool ItemAccessor::moveChild(HItem parent, HItem child, uint32_t position) const {
  if (parent.get() == nullptr || child.get() == nullptr) return false;
  return parent->children().moveEntry(child.get(), position);
}

Item* ItemAccessor::modulePayloadChunk(Item* module) {
  if (module == nullptr) return nullptr;
  auto* holder = module->childByKey(1);
  if (holder == nullptr) return nullptr;
  if (holder->childCount() > 0) return holder->childAt(0);
  auto* subtree = dynamic_cast<SubtreeItem*>(holder);
  if (subtree == nullptr || subtree->hiddenRoot().childCount() == 0) return nullptr;
  Item* candidate = subtree->hiddenRoot().childAt(0);
  return candidate->isA(ItemType::BinaryChunkItem, kDomainVLSD) ? candidate : nullptr;
}

PresetChunkItem* ItemAccessor::presetChunkItem(Item* preset) {
  if (preset == nullptr) return nullptr;
  auto* holder = preset->childByKey(1);
  if (holder == nullptr) return nullptr;
  Item* candidate = nullptr;
  if (holder->childCount() > 0) {
    candidate = holder->childAt(0);
  } else if (auto* subtree = dynamic_cast<SubtreeItem*>(holder); subtree && subtree->hiddenRoot().childCount() > 0) {
    candidate = subtree->hiddenRoot().childAt(0);
    if (!candidate->isA(ItemType::PresetChunkItem, kDomainVLSD)) candidate = nullptr;
  }
  return dynamic_cast<PresetChunkItem*>(candidate);
}

bool ItemAccessor::readBinaryChunk(HBinaryChunkItem chunk, const ChunkStreamReader& reader) const {
  auto* item = dynamic_cast<BinaryChunkItem*>(chunk.get());
  if (!loaded(item)) return false;
  return handBytes(item->chunk.bytes(), reader);
}

bool ItemAccessor::readModuleChunk(HModule module, const ChunkStreamReader& reader) const {
  Item* payload = modulePayloadChunk(module.get());
  if (payload == nullptr) return false;
  return readBinaryChunk(HBinaryChunkItem(payload), reader);
}

bool ItemAccessor::readPresetChunk(HPreset preset, const ChunkStreamReader& reader) const {
  if (!loaded(preset.get())) return false;
  PresetChunkItem* chunk = presetChunkItem(preset.get());
  if (chunk == nullptr) return false;
  return handBytes(chunk->chunk.bytes(), reader);
}

bool ItemAccessor::writeBinaryChunk(HBinaryChunkItem chunk, ChunkWriter writer, bool deferred) const {
  auto* item = dynamic_cast<BinaryChunkItem*>(chunk.get());
  if (item == nullptr) return false;
  return item->setWriter(std::move(writer), deferred);
}

bool ItemAccessor::writeModuleChunk(HModule module, ChunkWriter writer, bool deferred) const {
  Item* payload = modulePayloadChunk(module.get());
  if (payload == nullptr) return false;
  return writeBinaryChunk(HBinaryChunkItem(payload), std::move(writer), deferred);
}

bool ItemAccessor::writePresetChunk(HPreset preset, ChunkWriter writer, bool deferred) const {
  PresetChunkItem* chunk = presetChunkItem(preset.get());
  if (chunk == nullptr) return false;
  return chunk->chunk.setWriter(std::move(writer), deferred);
}

}  // namespace VL::SOUND
