#include "presets/container/sound_library.h"

#include <fmt/format.h>

#include <mutex>
#include <new>

#include "presets/container/generic_item.h"
#include "presets/container/items.h"

namespace VL::SOUND {

namespace {

std::mutex g_mutex;
bool g_started = false;
ItemFactory* g_factory = nullptr;

// Written only under g_mutex.
SoundLibraryIdentity& identityRecord() {
  static SoundLibraryIdentity identity;
  return identity;
}

}  // namespace

ItemFactory::~ItemFactory() = default;

Item* ItemFactory::createItem(uint32_t type, uint32_t domain) {
  return type == ItemType::Item && domain == kDomainVLSD ? new (std::nothrow) Item() : nullptr;
}

Item* ItemFactory::createGenericItem(const std::vector<FrameHeader>& headers) {
  return new (std::nothrow) GenericItem<Item>(headers);
}

RepositoryFactory::~RepositoryFactory() = default;

Item* RepositoryFactory::createItem(uint32_t type, uint32_t domain) {
  if (domain != kDomainVLSD) return nullptr;
  switch (type) {
    case ItemType::Item:
      return new Item();
    case ItemType::Bank:
      return new Bank();
    case ItemType::Preset:
      return new Preset();
    case ItemType::BankContainer:
      return new BankContainer();
    case ItemType::PresetContainer:
      return new PresetContainer();
    case ItemType::BinaryChunkItem:
      return new BinaryChunkItem();
    case ItemType::Authorization:
      return new Authorization();
    case ItemType::SoundInfoItem:
      return new SoundInfoItem();
    case ItemType::PresetChunkItem:
      return new PresetChunkItem();
    case ItemType::ExternalFileReference:
      return new ExternalFileReference();
    case ItemType::Resources:
      return new Resources();
    case ItemType::AudioSampleItem:
      return new AudioSampleItem();
    case ItemType::InternalResourceReferenceItem:
      return new InternalResourceReferenceItem();
    case ItemType::PictureItem:
      return new PictureItem();
    case ItemType::SubtreeItem:
      return new SubtreeItem();
    case ItemType::EncryptionItem:
      return new EncryptionItem();
    case ItemType::AppSpecific:
      return new AppSpecific();
    case ItemType::RepositoryRoot:
      return new RepositoryRoot();
    case ItemType::AutomationParameters:
      return new AutomationParameters();
    case ItemType::ControllerAssignments:
      return new ControllerAssignments();
    case ItemType::Module:
      return new Module();
    case ItemType::ModuleBank:
      return new ModuleBank();
    default:
      return nullptr;
  }
}

namespace {

template <class T>
Item* makeGeneric(const std::vector<FrameHeader>& headers) {
  try {
    return new GenericItem<T>(headers);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

Item* RepositoryFactory::createGenericItem(const std::vector<FrameHeader>& headers) {
  // The first type of this list that the stored levels name, by priority and
  // not by position: a foreign subclass of a known type keeps that type's
  // data and behaviour, and its own levels' bytes.
  using Make = Item* (*)(const std::vector<FrameHeader>&);
  static const std::pair<uint32_t, Make> kPriority[] = {
      {ItemType::Preset, &makeGeneric<Preset>},
      {ItemType::Bank, &makeGeneric<Bank>},
      {ItemType::BankContainer, &makeGeneric<BankContainer>},
      {ItemType::PresetContainer, &makeGeneric<PresetContainer>},
      {ItemType::PresetChunkItem, &makeGeneric<PresetChunkItem>},
      {ItemType::BinaryChunkItem, &makeGeneric<BinaryChunkItem>},
      {ItemType::Authorization, &makeGeneric<Authorization>},
      {ItemType::SoundInfoItem, &makeGeneric<SoundInfoItem>},
      {ItemType::ExternalFileReference, &makeGeneric<ExternalFileReference>},
      {ItemType::Resources, &makeGeneric<Resources>},
      {ItemType::InternalResourceReferenceItem, &makeGeneric<InternalResourceReferenceItem>},
      {ItemType::AudioSampleItem, &makeGeneric<AudioSampleItem>},
      {ItemType::PictureItem, &makeGeneric<PictureItem>},
      {ItemType::SubtreeItem, &makeGeneric<SubtreeItem>},
      {ItemType::EncryptionItem, &makeGeneric<EncryptionItem>},
      {ItemType::AppSpecific, &makeGeneric<AppSpecific>},
      {ItemType::RepositoryRoot, &makeGeneric<RepositoryRoot>},
      {ItemType::AutomationParameters, &makeGeneric<AutomationParameters>},
      {ItemType::ControllerAssignments, &makeGeneric<ControllerAssignments>},
      {ItemType::Module, &makeGeneric<Module>},
      {ItemType::ModuleBank, &makeGeneric<ModuleBank>},
  };
  for (const auto& [type, make] : kPriority) {
    for (const FrameHeader& h : headers)
      if (h.domain == kDomainVLSD && h.type == type) return make(headers);
  }
  return makeGeneric<Item>(headers);
}

ItemFactory* soundItemFactory() {
  static RepositoryFactory factory;
  return &factory;
}

bool startSoundContainerLibrary(ItemFactory& factory, const SoundLibraryIdentity& identity) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return false;
  identityRecord() = identity;
  g_factory = &factory;
  g_started = true;
  return true;
}

void stopSoundContainerLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_started = false;
  identityRecord() = SoundLibraryIdentity{};
}

bool soundContainerLibraryStarted() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_started;
}

SoundLibraryIdentity soundLibraryIdentity() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return identityRecord();
}

ItemFactory* currentItemFactory() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_factory;
}

// ---------------------------------------------------------------------------
// Flattening

std::string escapeMarkedName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

namespace {

std::string marked(const char* marker, const std::string& name) { return marker + escapeMarkedName(name); }

}  // namespace

std::set<std::string> flattenSoundAttributes(const std::vector<std::vector<std::string>>& categoryPaths,
                                             const std::vector<std::string>& secondNames,
                                             const SoundKindVocabulary& vocabulary) {
  std::set<std::string> out;
  for (const std::vector<std::string>& path : categoryPaths) {
    if (path.empty()) continue;
    const std::string& level1 = path[0];
    const bool knownLevel1 = vocabulary.knowsCategory(level1);
    out.insert(knownLevel1 ? level1 : marked(pathMarker, level1));
    if (path.size() < 2) continue;
    const std::string& level2 = path[1];
    if (knownLevel1 && vocabulary.knowsSubCategory(level1, level2))
      out.insert(level2);
    else
      out.insert(marked(pathMarker, level1) + marked(pathMarker, level2));
    if (path.size() < 3) continue;
    out.insert(marked(pathMarker, level1) + marked(pathMarker, level2) + marked(pathMarker, path[2]));
  }
  for (const std::string& name : secondNames) out.insert(vocabulary.knowsName(name) ? name : marked(listMarker, name));
  return out;
}

std::map<std::string, std::string> flattenSoundProperties(const std::map<std::string, std::string>& firstList,
                                                          const std::map<std::string, std::string>& secondList,
                                                          const SoundTechnicalProperties& technical) {
  std::map<std::string, std::string> out;
  // Of equal keys the first inserted stays.
  for (const auto& [key, value] : firstList) out.emplace(marked(emptyMarker, key), value);
  for (const auto& [key, value] : secondList) out.emplace(key, value);
  out.emplace(marked(valueMarker, "devicetypeflags"), fmt::format("{:X}", technical.deviceTypeFlags));
  out.emplace(marked(valueMarker, "soundtype"), std::to_string(technical.soundType));
  out.emplace(marked(valueMarker, "tempo"), fmt::format("{:X}", technical.tempo));
  out.emplace(marked(valueMarker, "color"), technical.color);
  out.emplace(marked(valueMarker, "visib"), technical.visib);
  out.emplace(marked(valueMarker, "verl"), technical.verl);
  out.emplace(marked(valueMarker, "verm"), technical.verm);
  return out;
}

bool foldSynthCategories(std::set<std::string>& categories) {
  if (categories.erase(synthCategory) == 0) return false;
  if (categories.erase(leadCategory) != 0)
    categories.insert(synthLeadCategory);
  else if (categories.erase(padCategory) != 0)
    categories.insert(synthPadCategory);
  else
    categories.insert(synthMiscCategory);
  return true;
}

}  // namespace VL::SOUND
