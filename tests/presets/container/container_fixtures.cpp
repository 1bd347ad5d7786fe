#include "container_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/stream.h"
#include "presets/container/sound_library.h"

using namespace VL::SOUND;

namespace container_test {

void startLibrary() {
  if (soundContainerLibraryStarted()) return;
  SoundLibraryIdentity identity;
  identity.applicationCode = kProductApplicationCode;
  identity.version = {6, 3, 0, 0};
  identity.versionFlag = 1;
  ASSERT_TRUE(startSoundContainerLibrary(*soundItemFactory(), identity));
}

Written writeToMemory(Item& item, WriteContext& context) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  Written out;
  out.result = writeItem(item, stream, context);
  out.bytes = stream.writtenBytes();
  return out;
}

Written writeToMemory(Item& item) {
  WriteContext context;
  return writeToMemory(item, context);
}

uint32_t readFromMemory(const std::vector<uint8_t>& bytes, Item& item, ReadContext& context) {
  VL::GP::MemoryStream stream;
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  return readItem(item, stream, context);
}

uint32_t readFromMemory(const std::vector<uint8_t>& bytes, Item& item) {
  ReadContext context;
  return readFromMemory(bytes, item, context);
}

uint32_t u32At(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

uint64_t u64At(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint64_t v = 0;
  if (offset + 8 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 8);
  return v;
}

std::size_t findU32(const std::vector<uint8_t>& bytes, uint32_t value, std::size_t from) {
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i)
    if (u32At(bytes, i) == value) return i;
  return bytes.size();
}

std::unique_ptr<RepositoryRoot> treeOfEveryType() {
  auto root = makeItem<RepositoryRoot>();
  root->repositoryMagic = 0x51524156;
  root->repositoryType = 3;
  root->reference.kind = 2;
  root->reference.firstName = "Factory";
  root->reference.secondName = "Ämp";
  root->reference.setProductCode(4096);
  root->referencedItemUuid = VL::GP::generateRandomUuid();

  auto* banks = static_cast<BankContainer*>(root->createChild(ItemType::BankContainer));
  Bank* bank = banks->createBank();
  bank->bankName = "Clean Tones";
  Preset* preset = bank->createPreset();
  auto* info = static_cast<SoundInfoItem*>(preset->childByKey(0));
  info->info.soundName = "Glass";
  info->info.author = "Ana";
  info->info.bankPath = {"Factory", "Clean"};
  info->info.tags = {"Clean", "Warm"};
  info->info.userSet = {{"Warm", "1"}};
  info->info.properties = {{"color", "red"}};
  info->info.tempo = 1200;
  auto* assignments = static_cast<ControllerAssignments*>(preset->childByKey(2));
  assignments->groups = {{"Pedals", {{"Wah", 0.1f, 0.9f, 3, 7}, {"Vol", 0.0f, 1.0f, 4, 8}}}};
  auto* chunk = static_cast<PresetChunkItem*>(preset->childByKey(1)->childByKey(0));
  chunk->chunk.setBytes({'<', 'x', '/', '>'});

  auto* modules = static_cast<ModuleBank*>(root->createChild(ItemType::ModuleBank));
  modules->name = "Drives";
  auto* module = static_cast<Module*>(modules->createChild(ItemType::Module));
  module->componentTypeId = 0x44524956;
  static_cast<BinaryChunkItem*>(module->childByKey(1)->childByKey(0))->chunk.setBytes({1, 2, 3, 4, 5});

  auto* resources = static_cast<Resources*>(root->createChild(ItemType::Resources));
  auto picture = makeItem<PictureItem>();
  picture->pictureType = 2;
  picture->fileName = "cover.png";
  picture->chunk.setBytes(std::vector<uint8_t>(300, 0x5A));
  resources->addChild(picture.release());
  auto sample = makeItem<AudioSampleItem>();
  sample->sampleRate = 48000;
  sample->samples.allocate(2, 16);
  sample->samples.frames = 16;
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t f = 0; f < 16; ++f) sample->samples.channel(c)[f] = float(c) - float(f) / 16.0f;
  resources->addChild(sample.release());
  auto binary = makeItem<BinaryChunkItem>();
  binary->chunk.setBytes({9, 8, 7});
  binary->chunkWord = 5;
  resources->addChild(binary.release());

  auto* file = static_cast<ExternalFileReference*>(root->createChild(ItemType::ExternalFileReference));
  file->reference.firstName = "a.vaqc";
  file->reference.setProductCode(50735);
  auto* internal =
      static_cast<InternalResourceReferenceItem*>(root->createChild(ItemType::InternalResourceReferenceItem));
  internal->resourceType = 4;
  internal->refId = 17;
  auto* automation = static_cast<AutomationParameters*>(root->createChild(ItemType::AutomationParameters));
  automation->entries = {{"Gain", "Drive", {0.5f, 0.0f, 1.0f}}};
  root->createChild(ItemType::Authorization);
  root->createChild(ItemType::PresetContainer);
  root->createChild(ItemType::SoundInfoItem);

  // A packed subtree with hidden children, and an application's own data.
  auto* subtree = static_cast<SubtreeItem*>(root->createChild(ItemType::SubtreeItem));
  subtree->hiddenRoot().createChild(ItemType::Bank);
  auto hiddenChunk = makeItem<BinaryChunkItem>();
  hiddenChunk->chunk.setBytes(std::vector<uint8_t>(2000, 0x11));
  subtree->hiddenRoot().addChild(hiddenChunk.release());
  auto* app = static_cast<AppSpecific*>(root->createChild(ItemType::AppSpecific));
  app->createChild(ItemType::ModuleBank);
  auto* encryption = static_cast<EncryptionItem*>(root->createChild(ItemType::EncryptionItem));
  encryption->contentEnciphered = 0;
  encryption->createChild(ItemType::Item);
  return root;
}

}  // namespace container_test
