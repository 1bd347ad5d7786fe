// The preset manager's database synchronisation: rack preset files (one at
// a time or whole folders) and the component presets of the rack's
// component-preset store become entries of the attribute database; the
// preset files stay the lasting store, so a rebuilt database gets every
// tag and order back from them.

#include <algorithm>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/storage.h"
#include "presets/container/sound_info_data.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_manager_start.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_stream.h"
#include "rack/component/component_descriptor.h"

namespace VL::PM::MGR {

namespace {

int32_t keyId(const char* name) { return VL::DB::propertyKeyId(name); }

std::string textOf(int32_t item, const char* key) {
  std::string text;
  AQ4BrowserManager::getItemStringProperty(item, keyId(key), text);
  return text;
}

// Writes the text when it differs from the stored one (a missing or
// non-text value counts as empty); true when it wrote.
bool updateText(int32_t item, const char* key, const std::string& text) {
  if (textOf(item, key) == text) return false;
  VL::DB::setItemProperty(item, keyId(key), text);
  return true;
}

bool hasRackPresetExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  return extension == "vaqr";
}

// The items a query finds.
std::vector<int32_t> queryItems(const VL::DB::QueryTerm& term) {
  AQ4BrowserManagerDatabaseResults results;
  VL::DB::runQuery(VL::DB::attachSortKeys(term, {}), results);
  std::vector<int32_t> items;
  const std::shared_ptr<VL::DB::Query::Vector::Worker> worker = results.result();
  const int64_t count = worker ? worker->count() : 0;
  items.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) items.push_back(worker->itemAt(static_cast<int32_t>(i)));
  return items;
}

}  // namespace

std::vector<int32_t> AQ4BrowserManager::itemsOfType(const char* scheme) {
  return queryItems(VL::DB::makePropertyQuery(keyId(itemTypeKey), std::string(scheme)));
}

bool AQ4BrowserManager::writeSoundInfoToDatabase(int32_t item, const VL::PM::PRS::AQSoundInfo& info) {
  bool changed = updateText(item, nameAttribute, info.name);
  changed = updateText(item, "Author", info.author) || changed;
  changed = updateText(item, "Vendor", info.vendor) || changed;
  changed = updateText(item, "Comment", info.comment) || changed;
  changed = updateText(item, "Bank", VL::PM::PRS::soundInfoBankName(info)) || changed;
  std::vector<std::string> stored;
  getItemStringListProperty(item, keyId("External Components"), stored);
  const std::set<std::string> storedSet(stored.begin(), stored.end());
  const std::set<std::string> components(info.components.begin(), info.components.end());
  if (storedSet != components) {
    VL::DB::SharedStringList list;
    for (const std::string& c : components) list.push_back(c);
    VL::DB::setItemProperty(item, keyId("External Components"), list);
    changed = true;
  }
  return changed;
}

bool AQ4BrowserManager::addImportedTag(int32_t item, const TagPath& path,
                                       const std::map<std::string, int32_t>* ordering) {
  if (path.depth() == 0 || path.kind != kRackPresetKind) return false;
  if (!isTagPathDefined(path)) defineTagPath(path, false, false, true);
  addTag(item, path, false, false, false, importOrderNumber(item, path, ordering));
  return true;
}

bool AQ4BrowserManager::importSoundInfoAttributesAsTags(int32_t item, const VL::PM::PRS::AQSoundInfo& info,
                                                        const std::map<std::string, int32_t>* ordering,
                                                        bool translateLegacyPaths) {
  bool added = false;
  for (const std::string& value : info.attributes) {
    if (isSoundTypeName(value)) continue;
    const auto marker = info.userSet.find(value);
    if (marker == info.userSet.end() || marker->second.empty()) {
      TagPath path;
      path.kind = kRackPresetKind;
      path.levels = {"PEMROSE2", value};
      added = addImportedTag(item, path, ordering) || added;
      continue;
    }
    std::set<std::string> parts;
    splitTagPathList(marker->second, parts);
    for (const std::string& part : parts) {
      if (VL::DB::itemHasAttribute(item, part)) continue;
      const TagPath parsed = parseTagPath(part);
      if (parsed.depth() == 0) continue;
      std::vector<std::string> elements{schemeForKind(parsed.kind)};
      elements.insert(elements.end(), parsed.levels.begin(), parsed.levels.end());
      // Paths of the current layout are the user's own and stay as they
      // are; only older records' paths go through the legacy mapping.
      const std::optional<std::vector<std::string>> mapped =
          translateLegacyPaths ? mapTagPath(tagMappingTable(0), elements) : std::optional(elements);
      if (!mapped || mapped->size() < 2 || mapped->size() > kMaxTagDepth + 1) continue;
      const TagPath path = parseTagPath([&] {
        std::string text = (*mapped)[0];
        for (std::size_t i = 1; i < mapped->size(); ++i) text += (i > 1 ? tagSeparator : "") + (*mapped)[i];
        return text;
      }());
      added = addImportedTag(item, path, ordering) || added;
    }
  }
  return added;
}

PresetEntryResult AQ4BrowserManager::addPresetFileToDatabase(const std::filesystem::path& path, uint32_t packId,
                                                             bool importFileAttributes, bool commit,
                                                             bool updateExisting, bool notify, bool useFileOrdering) {
  std::string name;
  VL::PM::PRS::AQSoundInfo info;
  std::map<std::string, int32_t> ordering;
  bool olderRecord = true;
  {
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    if (repository.load(status, path.u16string()) == 0) {
      const std::optional<VL::SOUND::SoundInfoData> record = repository.firstPresetSoundInfo();
      name = record ? record->soundName : std::string();
      info = repository.metadata().soundInfo;
      olderRecord = info.legacy;
      if (useFileOrdering)
        for (const auto& [text, number] : repository.metadata().presetOrdering)
          ordering.emplace(text, static_cast<int32_t>(number));
    } else {
      VL::PM::PRS::PresetFormatPMSD legacy;
      VL::GP::FileStorage file;
      if (!file.open(path.u16string(), 1) || legacy.read(file) != VL::PM::PRS::LegacySoundOk) return {};
      name = legacy.soundInfo.name;
      info = legacy.soundInfo;
      if (useFileOrdering) ordering = legacy.presetOrdering;
    }
  }
  // A file renamed outside the system is registered only once its inner
  // name matches its file name again.
  if (name.empty() || path.stem().u8string() != name) return {};

  const std::string url = rackPresetUrl(name, packId);
  const int32_t urlValue = VL::DB::stringValueId(keyId(urlAttribute), url, false);
  bool created = false;
  int32_t item = -1;
  if (VL::DB::hasItemWithIdentifier(urlValue)) {
    item = VL::DB::itemForIdentifier(urlValue);
    if (!updateExisting) return {item, false};
    // Another file of the same URL (the same name in another sub-folder or
    // letter case) does not refresh the entry of an existing file: two
    // files would otherwise overwrite each other's metadata at every scan.
    const std::filesystem::path own = presetFilePathOfItem(item);
    std::error_code error;
    if (!own.empty() && own != path && std::filesystem::exists(own, error)) return {item, false};
  } else {
    item = VL::DB::itemForIdentifier(urlValue);
    VL::DB::setItemProperty(item, keyId(urlAttribute), url);
    VL::DB::setItemProperty(item, keyId(itemTypeKey), std::string(rackPresetScheme));
    VL::DB::setItemProperty(item, keyId(packIdKey), static_cast<int32_t>(packId));
    VL::DB::setItemProperty(item, keyId(presetPathKey), path.parent_path().u8string());
    created = true;
  }
  bool changed = writeSoundInfoToDatabase(item, info) || created;
  // A refreshed factory entry takes the file's tags anew; the user's own
  // collections stay.
  if (!created && !isUserPack(packId) && !writeTagsToFilesOnAdd) changed = removeNonUserSpaceTags(item) || changed;
  if (importFileAttributes)
    changed =
        importSoundInfoAttributesAsTags(item, info, useFileOrdering ? &ordering : nullptr, olderRecord) || changed;
  if (commit && changed) VL::DB::commitAttributeDatabase();
  if (writeTagsToFilesOnAdd) writeTagsToPresetFile(item);
  if (notify) notifyDatabaseListeners();
  return {item, changed};
}

bool AQ4BrowserManager::scanPresetFolder(const std::filesystem::path& folder, uint32_t packId,
                                         ScanProgressCallable progress) {
  bool changed = false;
  std::error_code error;
  if (std::filesystem::exists(folder, error)) {
    // Links to folders are not followed and unreadable sub-folders are
    // skipped, so a link loop cannot hold a scan.
    std::vector<std::filesystem::path> files;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
      if (stopRequested_.load()) return false;
      std::error_code typeError;
      if (it->is_regular_file(typeError) && hasRackPresetExtension(it->path())) files.push_back(it->path());
    }
    const std::size_t n = files.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (progress) progress(ScanProgress{0, static_cast<float>(i + 1) / static_cast<float>(n)});
      changed = addPresetFileToDatabase(files[i], packId, true, false, true, false, true).changed || changed;
    }
    if (changed) VL::DB::commitAttributeDatabase();
  }
  if (presetDatabaseCreatedAnew()) {
    clearPresetDatabaseCreatedAnew();
    removeUnusedTags(true, true);
  }
  return changed;
}

bool AQ4BrowserManager::scanComponentPresets(bool commit, const std::string& defaultBankName,
                                             ScanProgressCallable progress) {
  ComponentPresetStore* store = componentPresetStore_;
  if (store == nullptr) return false;
  const std::vector<const VL::ORA::COMP::ComponentDescriptor*>& descriptors = availableComponentList();
  const std::size_t n = descriptors.size();
  bool added = false;
  for (std::size_t k = 0; k < n; ++k) {
    const VL::ORA::COMP::ComponentDescriptor& descriptor = *descriptors[k];
    const std::vector<std::string> banks = store->bankNames(descriptor.typeId());
    if (progress) progress(ScanProgress{1, static_cast<float>(k + 1) / static_cast<float>(n)});
    for (const std::string& bank : banks) {
      for (const std::string& name : store->presetNames(descriptor.typeId(), bank)) {
        if (stopRequested_.load()) return false;
        std::string bankName = defaultBankName.empty() ? std::string("Default") : defaultBankName;
        if (!bank.empty()) bankName = bank;
        added = addComponentPresetToDatabase(descriptor, name, bankName, false, false) || added;
      }
    }
  }
  if (commit && added) VL::DB::commitAttributeDatabase();
  return added;
}

bool AQ4BrowserManager::addComponentPresetToDatabase(const VL::ORA::COMP::ComponentDescriptor& descriptor,
                                                     const std::string& name, const std::string& bank, bool commit,
                                                     bool notify) {
  if (componentPresetStore_ == nullptr) return false;
  // A bank without a name is stored as such; the entry names it by the
  // bank it is listed under.
  std::optional<uint32_t> found = componentPresetStore_->findPreset(descriptor.typeId(), name, bank);
  if (!found) found = componentPresetStore_->findPreset(descriptor.typeId(), name, std::string());
  if (!found) return false;
  const uint32_t packId = *found;
  const std::string url = componentPresetUrl(descriptor.name(), bank, name, packId);
  const int32_t urlValue = VL::DB::stringValueId(keyId(urlAttribute), url, false);
  if (VL::DB::hasItemWithIdentifier(urlValue)) return false;
  const int32_t item = VL::DB::itemForIdentifier(urlValue);
  VL::DB::setItemProperty(item, keyId(urlAttribute), url);
  VL::DB::setItemProperty(item, keyId(itemTypeKey), std::string(componentPresetScheme));
  VL::DB::setItemProperty(item, keyId(componentTypeIdKey), static_cast<int32_t>(descriptor.typeId()));
  VL::DB::setItemProperty(item, keyId("Bank"), bank);
  VL::DB::setItemProperty(item, keyId(nameAttribute), name);
  VL::DB::setItemProperty(item, keyId(packIdKey), static_cast<int32_t>(packId));
  TagPath path;
  path.kind = kComponentPresetKind;
  path.levels = {descriptor.category(), descriptor.name(), bank};
  if (!path.levels[0].empty()) {
    if (!isTagPathDefined(path)) defineTagPath(path, false, false, true);
    addTag(item, path, false, false, false);
  }
  if (commit) VL::DB::commitAttributeDatabase();
  if (notify) notifyDatabaseListeners();
  return true;
}

void AQ4BrowserManager::removeAllPresetEntries() {
  const int32_t urlKey = keyId(urlAttribute);
  for (const std::string& url : VL::DB::stringValuesOfKey(urlKey)) {
    if (url.empty()) continue;
    const int32_t value = VL::DB::stringValueId(urlKey, url, false);
    if (VL::DB::hasItemWithIdentifier(value)) VL::DB::removeItem(VL::DB::itemForIdentifier(value));
  }
  VL::DB::clearQueryCaches();
}

void AQ4BrowserManager::removeUnusedTags(bool commit, bool notify) {
  std::set<std::string> used;
  for (int32_t item : itemsOfType(rackPresetScheme))
    for (const std::string& attribute : VL::DB::itemAttributes(item)) used.insert(attribute);
  std::vector<std::string> defined;
  definedSecondLevelTagTexts(defined, kRackPresetKind, false);
  definedFirstLevelTagTexts(defined, kRackPresetKind, true);
  definedRootTagTexts(defined, kRackPresetKind, true);
  uint32_t smallest = 3;
  for (const std::string& text : defined) {
    if (used.count(text) != 0) continue;
    const TagPath path = parseTagPath(text);
    if (path.depth() == 0 || !isTagPathDefined(path)) continue;
    if (path.depth() == 1) undefineRootTag(path.levels[0], kRackPresetKind, true);
    if (path.depth() == 2) undefineFirstLevelTag(path.levels[0], path.levels[1], kRackPresetKind, true);
    if (path.depth() == 3)
      undefineSecondLevelTag(path.levels[0], path.levels[1], path.levels[2], kRackPresetKind, true);
    smallest = std::min<uint32_t>(smallest, static_cast<uint32_t>(path.depth()));
  }
  if (commit) VL::DB::commitAttributeDatabase();
  if (notify) tagTreeCallbacks.raise(smallest);
}

ComponentPresetStore::~ComponentPresetStore() = default;

}  // namespace VL::PM::MGR
