#include "presets/manager/browser_manager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/debug_log.h"
#include "platform/file_io.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/container/sound_info_data.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_stream.h"
#include "rack/component/component_descriptor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"

namespace VL::PM::MGR {

namespace {

int32_t keyId(const char* name) { return VL::DB::propertyKeyId(name); }

// The integer under the ordering key, -1 when absent or not an integer.
int32_t orderNumberUnderKey(int32_t item, int32_t orderingKeyId) {
  const int32_t valueId = VL::DB::findItemProperty(item, orderingKeyId);
  if (valueId < 0) return -1;
  const VL::DB::PropertyValue value = VL::DB::getPropertyValue(valueId);
  return value.tag() == VL::DB::PropertyValue::kInteger ? value.integer() : -1;
}

bool userFlagOf(int32_t item) {
  int32_t pack = 0;
  return AQ4BrowserManager::getItemIntProperty(item, keyId(packIdKey), pack) &&
         static_cast<uint32_t>(pack) == kUserPackId;
}

// A tag definition set exists when it is defined (a deleted user set keeps
// its row, empty, for a set of that title made later).
bool setExists(const std::string& title) { return VL::DB::definitionTitles().count(title) != 0; }
int32_t existingSetRow(const std::string& title) { return setExists(title) ? VL::DB::findOrAddSet(title) : -1; }
bool setHasMember(const std::string& title, const std::string& text) {
  const int32_t row = existingSetRow(title);
  if (row < 0) return false;
  const std::vector<std::string> members = VL::DB::setMembers(row);
  return std::find(members.begin(), members.end(), text) != members.end();
}
void addMember(const std::string& title, const std::string& text) {
  const int32_t row = existingSetRow(title);
  if (row >= 0) VL::DB::addSetMember(row, text);
}
void removeMember(const std::string& title, const std::string& text) {
  const int32_t row = existingSetRow(title);
  if (row >= 0) VL::DB::removeSetMember(row, text);
}
std::string withoutScheme(const std::string& text, const std::string& scheme) {
  return text.compare(0, scheme.size(), scheme) == 0 ? text.substr(scheme.size()) : text;
}
bool namesOfSet(const std::string& title, const std::string& scheme, std::vector<std::string>& list) {
  const int32_t row = existingSetRow(title);
  if (row < 0) return false;
  for (const std::string& member : VL::DB::setMembers(row)) list.push_back(withoutScheme(member, scheme));
  return true;
}
void levelTexts(size_t depth, std::vector<std::string>& list, int32_t kind, bool append) {
  if (!append) list.clear();
  const int32_t row = existingSetRow(tagLevelTitle(kind, depth));
  if (row < 0) return;
  for (const std::string& member : VL::DB::setMembers(row)) list.push_back(member);
}

TagPath cutPath(const TagPath& path, size_t depth) {
  TagPath cut = path;
  cut.levels.resize(std::min(depth, path.levels.size()));
  return cut;
}

}  // namespace

// --- Browser log ---

AQ4BrowserLog::AQ4BrowserLog() = default;
AQ4BrowserLog::~AQ4BrowserLog() = default;

AQ4BrowserLogAction& AQ4BrowserLog::appendAction() {
  actions_.push_back(std::make_unique<AQ4BrowserLogAction>());
  return *actions_.back();
}

void AQ4BrowserLog::clear() { actions_.clear(); }

std::size_t AQ4BrowserLog::countLogActions(int32_t type, const std::function<void(AQ4BrowserLogAction&)>& visitor) {
  std::size_t count = 0;
  for (const auto& action : actions_) {
    if (action->type == type) {
      ++count;
      if (visitor) visitor(*action);
    } else {
      count += action->countLogActions(type, visitor);
    }
  }
  return count;
}

// --- Chunk ---

Chunk::~Chunk() = default;

bool Chunk::writeChunkToStream(VL::GP::Stream& stream) const {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return false;
  const auto size = static_cast<uint32_t>(bytes.size());
  return stream.writeUInt32(1) == 4 && stream.writeUInt32(size) == 4 &&
         stream.writeBytes(bytes.data(), bytes.size()) == bytes.size();
}

bool Chunk::readChunkFromStream(VL::GP::Stream& stream) {
  bytes.clear();
  stream.readUInt32();
  const uint32_t length = stream.readUInt32();
  std::string data;
  if (!stream.good() || !stream.readExactly(length, data)) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

bool Chunk::loadChunkFromStorage(VL::GP::IStorage& storage, int64_t length) {
  bytes.clear();
  if (length == -1) length = storage.size();
  if (length < 0) return false;
  // A length beyond what the storage holds is refused before allocating;
  // where the storage cannot tell, the bytes are read in bounded pieces.
  const int64_t size = storage.size();
  if (size >= 0 && length > size) return false;
  storage.seek(0, 0);
  constexpr uint64_t kPiece = 1 << 16;
  for (uint64_t done = 0; done < static_cast<uint64_t>(length);) {
    const uint64_t piece = std::min<uint64_t>(kPiece, static_cast<uint64_t>(length) - done);
    bytes.resize(static_cast<std::size_t>(done + piece));
    if (storage.read(bytes.data() + done, piece) != piece) {
      bytes.clear();
      return false;
    }
    done += piece;
  }
  return true;
}

void Chunk::attachChunkToMemoryStream(VL::GP::MemoryStream& stream) const {
  if (!bytes.empty()) stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
}

// --- Construction ---

BrowserControllerLink::~BrowserControllerLink() = default;

namespace {
BrowserControllerFactory& controllerFactory() {
  static BrowserControllerFactory factory;
  return factory;
}
}  // namespace

void setBrowserControllerFactory(BrowserControllerFactory factory) { controllerFactory() = std::move(factory); }

AQ4BrowserManager::AQ4BrowserManager(std::string userRackPresetsFolder, std::string userComponentPresetsFolder)
    : userRackPresetsFolder_(std::move(userRackPresetsFolder)),
      userComponentPresetsFolder_(std::move(userComponentPresetsFolder)) {
  if (controllerFactory()) browserController_ = controllerFactory()(*this);
}

// The controller goes first: its worker may still call the manager.
AQ4BrowserManager::~AQ4BrowserManager() { browserController_.reset(); }

void AQ4BrowserManager::attachInstrument(VL::ORA::AUDIO::AmporaInstrument* instrument) {
  if (browserController_) browserController_->attachManager(*this);
  instrument_ = instrument;
}

void AQ4BrowserManager::databaseChanged() {
  legacyLibrary.registerLegacyBankPresets();
  if (browserController_) browserController_->subscribeToDatabase(database_);
}

void AQ4BrowserManager::shutdownBrowser() {
  if (browserController_) browserController_->shutdown();
  VL::DB::commitAttributeDatabase();
}

void AQ4BrowserManager::setPresetNameProvider(PresetNameProvider provider) { nameProvider_ = std::move(provider); }
void AQ4BrowserManager::setComponentPresetFiles(ComponentPresetFiles files) {
  componentPresetFiles_ = std::move(files);
}

void AQ4BrowserManager::addComponentFavorite(const std::string& idText) {
  if (database_ && database_->componentsDatabase()) database_->componentsDatabase()->addFavorite(idText);
  notifyDatabaseListeners();
}

void AQ4BrowserManager::removeComponentFavorite(const std::string& idText) {
  if (database_ && database_->componentsDatabase()) database_->componentsDatabase()->removeFavorite(idText);
  notifyDatabaseListeners();
}

// --- Query results ---

uint32_t AQ4BrowserManager::collectQueryResults(const VL::DB::QueryTerm& term, PresetResultList& list,
                                                int32_t sortMode) {
  VL::DB::SharedList<VL::DB::SortKey> keys;
  if (sortMode == NameAscending || sortMode == NameDescending)
    keys.push_back(VL::DB::makeSortKey(keyId(nameAttribute), std::string(), sortMode == NameDescending ? 1 : 0));
  AQ4BrowserManagerDatabaseResults results;
  VL::DB::runQuery(VL::DB::attachSortKeys(term, keys), results);
  const std::shared_ptr<VL::DB::Query::Vector::Worker> worker = results.result();
  const int64_t count = worker ? worker->count() : 0;

  const std::size_t first = list.entries.size();
  list.entries.reserve(first + static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    list.entries.push_back(PresetResultEntry{std::string(), false, worker->itemAt(static_cast<int32_t>(i)), -1});

  if ((sortMode == Custom || sortMode == Curated) && !list.name.empty()) {
    const int32_t orderingKeyId = VL::DB::propertyKeyId(orderingKey(list.name));
    // Lists of tags nobody ordered are not touched.
    if (!VL::DB::valueIdsInUse(orderingKeyId).empty()) {
      for (PresetResultEntry& entry : list.entries) entry.order = orderNumberUnderKey(entry.item, orderingKeyId);
      std::stable_sort(list.entries.begin(), list.entries.end(), [](const auto& a, const auto& b) {
        return static_cast<uint32_t>(a.order) < static_cast<uint32_t>(b.order);
      });
    }
  }
  return static_cast<uint32_t>(count);
}

uint32_t AQ4BrowserManager::queryTagPathItems(const TagPath& path, PresetResultList& list, int32_t sortMode) {
  list.name = path.text();
  return collectQueryResults(tagPathQuery(path, true), list, sortMode);
}

void AQ4BrowserManager::fillEntryNames(PresetResultList& list) {
  const int32_t nameKey = keyId(nameAttribute);
  for (PresetResultEntry& entry : list.entries) {
    std::string name;
    const bool found =
        nameProvider_ ? nameProvider_(entry.item, name) : getItemStringProperty(entry.item, nameKey, name);
    entry.name = found ? name : std::string();
    entry.user = userFlagOf(entry.item);
  }
}

void AQ4BrowserManager::runBrowserQuery(PresetResultList& list, VL::DB::QueryTerm term, const std::string& name,
                                        int32_t sortMode) {
  // The list shows this query only: entries of an earlier one would be
  // sorted and numbered among the new hits.
  list.name = name;
  list.entries.clear();
  collectQueryResults(term, list, sortMode);
  fillEntryNames(list);
  if (sortMode == Custom) return;
  if (sortMode == Curated) return sortCurated(list);
  for (std::size_t i = 0; i < list.entries.size(); ++i) list.entries[i].order = static_cast<int32_t>(i);
}

void AQ4BrowserManager::sortCurated(PresetResultList& list) {
  const auto curatedEnd = std::partition(list.entries.begin(), list.entries.end(),
                                         [](const PresetResultEntry& e) { return e.order >= 0 && !e.user; });
  std::sort(list.entries.begin(), curatedEnd, [](const auto& a, const auto& b) { return a.order < b.order; });
  // Names upper-cased once, by the platform's simple case mapping (as the
  // database's own name order), so the order does not follow the locale.
  std::vector<std::pair<std::string, PresetResultEntry>> rest;
  rest.reserve(static_cast<std::size_t>(list.entries.end() - curatedEnd));
  for (auto it = curatedEnd; it != list.entries.end(); ++it)
    rest.emplace_back(VL::DB::upperCaseBytes(it->name), std::move(*it));
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto out = curatedEnd;
  for (auto& entry : rest) *out++ = std::move(entry.second);
  for (std::size_t i = 0; i < list.entries.size(); ++i) list.entries[i].order = static_cast<int32_t>(i);
}

bool AQ4BrowserManager::orderedItemsOfTag(const std::string& tagText, PresetResultList& list) {
  const int32_t orderingKeyId = VL::DB::propertyKeyId(orderingKey(tagText));
  const VL::DB::SharedIdList valueIds = VL::DB::valueIdsInUse(orderingKeyId);
  if (valueIds.empty()) return false;
  std::map<int32_t, int32_t> itemOfNumber;
  for (int32_t valueId : valueIds) {
    AQ4BrowserManagerDatabaseResults results;
    VL::DB::runQuery(VL::DB::attachSortKeys(VL::DB::makeValueQuery(valueId), {}), results);
    if (results.result()->count() == 0) continue;
    const VL::DB::PropertyValue value = VL::DB::getPropertyValue(valueId);
    const int32_t number = value.tag() == VL::DB::PropertyValue::kInteger ? value.integer() : 0;
    itemOfNumber.emplace(number, results.result()->itemAt(0));
  }
  list.entries.resize(valueIds.size());
  std::size_t i = 0;
  for (const auto& mapped : itemOfNumber)
    list.entries[i++] = PresetResultEntry{std::string(), false, mapped.second, -1};
  return true;
}

int32_t AQ4BrowserManager::entryOrderNumber(const PresetResultList& list, int32_t item) {
  for (const PresetResultEntry& entry : list.entries)
    if (entry.item == item) return entry.order;
  return -1;
}

void AQ4BrowserManager::reserveEntries(PresetResultList& list, std::size_t n) { list.entries.reserve(n); }

void AQ4BrowserManager::appendEntry(PresetResultList& list, int32_t item) {
  list.entries.push_back(PresetResultEntry{std::string(), false, item, -1});
}

void AQ4BrowserManager::clearResultList(PresetResultList& list) {
  list.name.clear();
  list.entries.clear();
}

// --- Item properties ---

void AQ4BrowserManager::setItemProperty(int32_t item, int32_t key, const VL::DB::PropertyValue& value, bool commit,
                                        bool notify) {
  VL::DB::setItemProperty(item, key, value);
  if (commit) VL::DB::commitAttributeDatabase();
  if (notify) notifyDatabaseListeners();
}

void AQ4BrowserManager::setItemStringList(int32_t item, int32_t key, const std::set<std::string>& strings, bool commit,
                                          bool notify) {
  setItemProperty(item, key, VL::DB::SharedStringList(std::vector<std::string>(strings.begin(), strings.end())), commit,
                  notify);
}

void AQ4BrowserManager::setPresetRating(int32_t item, int32_t rating, bool commit) {
  if (item != -1) VL::DB::setItemProperty(item, keyId(presetRatingKey), rating);
  if (commit) VL::DB::commitAttributeDatabase();
  notifyDatabaseListeners();
}

void AQ4BrowserManager::setModificationDate(int32_t item, const std::string& text) {
  VL::DB::setItemProperty(item, keyId(modificationDateKey), text);
}

bool AQ4BrowserManager::getItemIntProperty(int32_t item, int32_t key, int32_t& value) {
  const int32_t valueId = item < 0 ? -1 : VL::DB::findItemProperty(item, key);
  if (valueId < 0) return false;
  const VL::DB::PropertyValue stored = VL::DB::getPropertyValue(valueId);
  if (stored.tag() != VL::DB::PropertyValue::kInteger) return false;
  value = stored.integer();
  return true;
}

bool AQ4BrowserManager::getItemStringProperty(int32_t item, int32_t key, std::string& value) {
  const int32_t valueId = item < 0 ? -1 : VL::DB::findItemProperty(item, key);
  if (valueId < 0) return false;
  const VL::DB::PropertyValue stored = VL::DB::getPropertyValue(valueId);
  if (stored.tag() != VL::DB::PropertyValue::kText) return false;
  value = stored.text();
  return true;
}

bool AQ4BrowserManager::getItemStringListProperty(int32_t item, int32_t key, std::vector<std::string>& value) {
  const int32_t valueId = item < 0 ? -1 : VL::DB::findItemProperty(item, key);
  if (valueId < 0) return false;
  const VL::DB::PropertyValue stored = VL::DB::getPropertyValue(valueId);
  if (stored.tag() != VL::DB::PropertyValue::kTextList) return false;
  value = stored.textList().values();
  return true;
}

int32_t AQ4BrowserManager::itemKind(int32_t item) {
  std::string type;
  if (!getItemStringProperty(item, keyId(itemTypeKey), type)) {
    if (item >= 0) dumpItem(item);
    return kInvalidPresetKind;
  }
  return kindForScheme(type);
}

bool AQ4BrowserManager::isComponentPresetItem(int32_t item) {
  std::string type;
  return getItemStringProperty(item, keyId(itemTypeKey), type) && type == componentPresetScheme;
}

bool AQ4BrowserManager::isLegacyRackPresetUrl(int32_t item) {
  std::string url;
  getItemStringProperty(item, keyId(urlAttribute), url);
  return url.compare(0, std::char_traits<char>::length(legacyRackPresetUrlPrefix), legacyRackPresetUrlPrefix) == 0;
}

bool AQ4BrowserManager::isNonUserPackPreset(int32_t item) {
  int32_t pack = 0;
  return getItemIntProperty(item, keyId(packIdKey), pack) && static_cast<uint32_t>(pack) != kUserPackId;
}

bool AQ4BrowserManager::mayRewritePresetFile(int32_t item) {
  return item >= 0 && !isLegacyRackPresetUrl(item) && !isComponentPresetItem(item) && !isNonUserPackPreset(item);
}

void AQ4BrowserManager::dumpItem(int32_t item) {
  if (!VL::GP::debugChannelEnabled("PM.Manager")) return;
  char line[64];
  std::snprintf(line, sizeof line, "Attributes for item with index: %i\n", item);
  std::string text = line;
  for (const std::string& attribute : VL::DB::itemAttributes(item)) text += "-> " + attribute + "\n";
  std::snprintf(line, sizeof line, "Properties for item with index: %i\n", item);
  text += line;
  for (int32_t valueId : VL::DB::itemProperties(item)) {
    const VL::DB::PropertyValue value = VL::DB::getPropertyValue(valueId);
    text += "key: " + VL::DB::propertyKeyName(VL::DB::keyOfValue(valueId)) +
            " value: " + (value.tag() == VL::DB::PropertyValue::kText ? value.text() : std::string()) + "\n";
  }
  VL::GP::debugLog("PM.Manager", text);
}

// --- Tags and orders ---

const TagPath& AQ4BrowserManager::curatedTagPath() {
  static const TagPath path = parseTagPath(std::string(rackPresetScheme) + "curated\tfactory");
  return path;
}

VL::DB::QueryTerm AQ4BrowserManager::tagPathQuery(const TagPath& path, bool narrowByItemType) {
  VL::DB::QueryTerm term = path.depth() >= 1 ? VL::DB::makeTagQuery(path.text()) : VL::DB::initQueryTerm();
  if (narrowByItemType) {
    const char* type = path.kind == kRackPresetKind ? rackPresetScheme : componentPresetScheme;
    term = VL::DB::makeAndQuery(term, VL::DB::makePropertyQuery(keyId(itemTypeKey), std::string(type)));
  }
  return term;
}

void AQ4BrowserManager::addTagAttributes(int32_t item, const TagPath& path) {
  // The scheme of the path's kind: a path of no known kind gives "INVALID".
  std::string text = schemeForKind(path.kind);
  for (std::size_t i = 0; i < path.depth(); ++i) {
    if (i > 0) text += tagSeparator;
    text += path.levels[i];
    VL::DB::addItemAttribute(item, text);
  }
}

int32_t AQ4BrowserManager::nextOrderNumber(const std::string& tagText) {
  const std::vector<VL::DB::PropertyValue> values = VL::DB::valuesInUse(VL::DB::propertyKeyId(orderingKey(tagText)));
  if (values.empty()) return 0;
  // Values compare by kind first, then by value.
  const VL::DB::PropertyValue* largest = &values.front();
  for (const VL::DB::PropertyValue& value : values) {
    if (value.tag() > largest->tag() ||
        (value.tag() == largest->tag() && value.tag() == VL::DB::PropertyValue::kInteger &&
         value.integer() > largest->integer()))
      largest = &value;
  }
  return largest->tag() == VL::DB::PropertyValue::kInteger ? largest->integer() + 1 : 1;
}

void AQ4BrowserManager::addTag(int32_t item, const TagPath& path, bool commit, bool notify, bool writeBack,
                               int32_t orderNumber) {
  addTagAttributes(item, path);
  const std::string text = path.text();
  const int32_t orderingKeyId = VL::DB::propertyKeyId(orderingKey(text));
  if (orderNumber == -1) {
    VL::DB::setItemProperty(item, orderingKeyId, nextOrderNumber(text));
  } else if (orderNumberUnderKey(item, orderingKeyId) != orderNumber) {
    VL::DB::removeItemPropertyByKey(item, orderingKeyId);
    VL::DB::setItemProperty(item, orderingKeyId, orderNumber);
  }
  if (commit) VL::DB::commitAttributeDatabase();
  if (writeBack && mayRewritePresetFile(item)) writeTagsToPresetFile(item);
  if (notify) notifyDatabaseListeners();
}

void AQ4BrowserManager::addTagBatch(std::map<std::string, std::vector<int32_t>>& batch, bool commit, bool notify,
                                    bool writeBack) {
  std::set<int32_t> touched;
  for (const auto& [text, items] : batch) {
    const TagPath path = parseTagPath(text);
    for (int32_t item : items) addTagAttributes(item, path);
    const std::string tagText = path.text();
    const int32_t orderingKeyId = VL::DB::propertyKeyId(orderingKey(tagText));
    int32_t next = nextOrderNumber(tagText);
    for (int32_t item : items) {
      VL::DB::setItemProperty(item, orderingKeyId, next++);
      touched.insert(item);
    }
  }
  batch.clear();
  if (commit) VL::DB::commitAttributeDatabase();
  if (writeBack)
    for (int32_t item : touched)
      if (mayRewritePresetFile(item)) writeTagsToPresetFile(item);
  if (notify) notifyDatabaseListeners();
}

bool AQ4BrowserManager::removeTagPathOnly(int32_t item, const TagPath& path) {
  if (path.depth() < 1 || path.depth() > kMaxTagDepth) return false;
  const std::string text = path.text();
  if (!VL::DB::itemHasAttribute(item, text)) return false;
  VL::DB::removeItemAttribute(item, text);
  VL::DB::removeItemPropertyByKey(item, VL::DB::propertyKeyId(orderingKey(text)));
  return true;
}

bool AQ4BrowserManager::removeTag(int32_t item, const TagPath& path, int32_t scope, bool commit, bool notify,
                                  bool writeBack) {
  bool removed = removeTagPathOnly(item, path);
  if (scope == WithDescendantsAndAncestors || scope == WithDescendants) {
    std::deque<TagPath> descendants;
    collectChildTagPaths(path, descendants, true);
    for (const TagPath& descendant : descendants) removed = removeTagPathOnly(item, descendant) || removed;
  }
  if (scope == WithDescendantsAndAncestors || scope == WithAncestors) {
    // An ancestor removed counts as a change: the caller must learn of it
    // (commit, file, listeners), or the browser would show a tag the item
    // no longer carries.
    for (std::size_t d = path.depth(); d >= 2; --d) removed = removeTagPathOnly(item, cutPath(path, d - 1)) || removed;
  }
  if (!removed) return false;
  if (commit) VL::DB::commitAttributeDatabase();
  if (writeBack && mayRewritePresetFile(item)) writeTagsToPresetFile(item);
  if (notify) notifyDatabaseListeners();
  return true;
}

void AQ4BrowserManager::removeTagBatch(std::map<std::string, std::vector<int32_t>>& batch, int32_t scope, bool commit,
                                       bool notify) {
  for (const auto& [text, items] : batch) {
    const TagPath path = parseTagPath(text);
    for (int32_t item : items) removeTag(item, path, scope, commit, notify, true);
  }
  batch.clear();
}

void AQ4BrowserManager::setPresetOrder(const PresetResultList& list, bool raise) {
  const int32_t orderingKeyId = VL::DB::propertyKeyId(orderingKey(list.name));
  int32_t number = 0;
  for (const PresetResultEntry& entry : list.entries) {
    VL::DB::removeItemPropertyByKey(entry.item, orderingKeyId);
    VL::DB::setItemProperty(entry.item, orderingKeyId, number++);
  }
  VL::DB::commitAttributeDatabase();
  for (const PresetResultEntry& entry : list.entries) {
    if (entry.item < 0 || isLegacyRackPresetUrl(entry.item) || isNonUserPackPreset(entry.item)) continue;
    if (isComponentPresetItem(entry.item))
      writeComponentPresetOrder(entry.item);
    else
      writeTagsToPresetFile(entry.item);
  }
  if (raise) orderingCallbacks.raise(list.name);
}

int32_t AQ4BrowserManager::orderNumberOfItem(int32_t item, const std::string& tagText) {
  if (item < 0) return -1;
  return orderNumberUnderKey(item, VL::DB::propertyKeyId(orderingKey(tagText)));
}

bool AQ4BrowserManager::isOrderNumberUsed(const TagPath& path, int32_t orderNumber) {
  for (const VL::DB::PropertyValue& value : VL::DB::valuesInUse(VL::DB::propertyKeyId(orderingKey(path.text()))))
    if (value.tag() == VL::DB::PropertyValue::kInteger && value.integer() == orderNumber) return true;
  return false;
}

int32_t AQ4BrowserManager::importOrderNumber(int32_t item, const TagPath& path,
                                             const std::map<std::string, int32_t>* table) {
  const bool curated = path == curatedTagPath();
  const std::string text = path.text();
  const int32_t current = orderNumberOfItem(item, text);
  if (!table || (current != -1 && !curated)) return current;
  const auto found = table->find(text);
  if (found == table->end()) return current;
  const int32_t n = found->second;
  if ((curated && isNonUserPackPreset(item)) || !isOrderNumberUsed(path, n)) return n;
  return current;
}

bool AQ4BrowserManager::removeNonUserSpaceTags(int32_t item) {
  const std::string userSpace = std::string(rackPresetScheme) + "UserSpace";
  bool removed = false;
  for (const std::string& attribute : VL::DB::itemAttributes(item)) {
    if (attribute.compare(0, userSpace.size(), userSpace) == 0) continue;
    VL::DB::removeItemAttribute(item, attribute);
    removed = true;
  }
  return removed;
}

// --- Files of items ---

std::filesystem::path AQ4BrowserManager::presetFilePathOfItem(int32_t item) {
  std::string folder;
  std::string name;
  getItemStringProperty(item, keyId(presetPathKey), folder);
  getItemStringProperty(item, keyId(nameAttribute), name);
  // The name is one file name inside the folder: a name that would lead
  // elsewhere names no file.
  // An item without a folder or a name names no file (the path would
  // otherwise be relative to the working folder, or name the folder itself).
  if (folder.empty() || name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    return {};
  std::string path = folder;
  const char last = folder.back();
  if (last != '/' && last != '\\' && last != ':') path += '/';
  path += name;
  const std::size_t fileStart = path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot >= fileStart) path.erase(dot);
  path += ".vaqr";
  return std::filesystem::u8path(path);
}

std::map<std::string, int32_t> AQ4BrowserManager::presetOrderingOfItem(int32_t item) {
  std::map<std::string, int32_t> ordering;
  if (item < 0) return ordering;
  for (const int32_t valueId : VL::DB::itemProperties(item)) {
    std::string tagText;
    if (!tagPathOfOrderingKey(VL::DB::propertyKeyName(VL::DB::keyOfValue(valueId)), tagText)) continue;
    const VL::DB::PropertyValue value = VL::DB::getPropertyValue(valueId);
    ordering.emplace(tagText, value.tag() == VL::DB::PropertyValue::kInteger ? value.integer() : 0);
  }
  return ordering;
}

namespace {

// The attribute's user-set marker becomes the set of the texts it lists
// and the new one, in byte order, joined by "\t+\t".
void mergeTagPathValue(VL::PM::PRS::AQSoundInfo& info, const std::string& attribute, const std::string& text) {
  const auto found = info.userSet.find(attribute);
  if (found == info.userSet.end() || found->second.empty()) {
    VL::PM::PRS::setSoundInfoUserAttribute(info, attribute, text);
    return;
  }
  if (found->second == text) return;
  std::set<std::string> texts;
  splitTagPathList(found->second, texts);
  texts.insert(text);
  std::string merged;
  for (const std::string& t : texts) merged += (merged.empty() ? "" : tagPathListSeparator) + t;
  VL::PM::PRS::setSoundInfoUserAttribute(info, attribute, merged);
}

}  // namespace

bool AQ4BrowserManager::readSoundInfoFromDatabase(VL::PM::PRS::AQSoundInfo& info, int32_t item) {
  std::string bank;
  if (!getItemStringProperty(item, keyId(bankAttribute), bank)) bank = defaultBankName;
  VL::PM::PRS::setSoundInfoBankName(info, bank);
  std::string text;
  if (getItemStringProperty(item, keyId(commentAttribute), text)) info.comment = text;
  if (getItemStringProperty(item, keyId(authorAttribute), text)) info.author = text;
  if (getItemStringProperty(item, keyId(vendorAttribute), text)) info.vendor = text;
  if (getItemStringProperty(item, keyId(nameAttribute), text)) info.name = text;
  const std::set<std::string> old = info.attributes;
  for (const std::string& attribute : old) VL::PM::PRS::removeSoundInfoAttribute(info, attribute);
  if (item < 0) return true;
  for (const std::string& attribute : VL::DB::itemAttributes(item)) {
    const TagPath path = parseTagPath(attribute);
    if (path.depth() == 0) {
      VL::PM::PRS::insertSoundInfoAttribute(info, attribute);
      continue;
    }
    for (std::size_t depth = 1; depth <= path.depth(); ++depth) {
      TagPath cut = path;
      cut.levels.resize(depth);
      mergeTagPathValue(info, path.levels[depth - 1], cut.text());
    }
  }
  return true;
}

void AQ4BrowserManager::writeSoundInfoRecord(VL::ORA::VLS::RackRepository& repository,
                                             const VL::PM::PRS::AQSoundInfo& info) const {
  std::optional<VL::SOUND::SoundInfoData> record = repository.firstPresetSoundInfo();
  if (!record) return;
  record->soundName = info.name;
  record->comment = info.comment;
  record->author = info.author;
  record->vendor = info.vendor;
  if (writeCategoriesToSoundInfo) writeCategories(info, *record);
  repository.setFirstPresetSoundInfo(*record);
}

bool AQ4BrowserManager::writeTagsToPresetFile(int32_t item) {
  const std::filesystem::path path = presetFilePathOfItem(item);
  if (path.empty()) return false;
  const std::map<std::string, int32_t> ordering = presetOrderingOfItem(item);

  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  if (repository.load(status, path.u16string()) == 0) {
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.presetOrdering.clear();
    for (const auto& [text, number] : ordering) metadata.presetOrdering.emplace(text, static_cast<uint32_t>(number));
    VL::PM::PRS::AQSoundInfo info = metadata.soundInfo;
    readSoundInfoFromDatabase(info, item);
    metadata.soundInfo = info;
    writeSoundInfoRecord(repository, info);
    repository.setMetadata(metadata);
    if (repository.saveToFile(status, path.u16string()) != 0) return false;
    std::string url;
    getItemStringProperty(item, keyId(urlAttribute), url);
    presetFileWrittenCallbacks.raise(url);
    return true;
  }

  // A legacy single-sound file, written back in its own format. The file
  // is replaced only once the new bytes are complete.
  VL::PM::PRS::PresetFormatPMSD legacy;
  {
    VL::GP::FileStorage file;
    if (!file.open(path.u16string(), 1) || legacy.read(file) != VL::PM::PRS::LegacySoundOk) return false;
  }
  legacy.presetOrdering = ordering;
  readSoundInfoFromDatabase(legacy.soundInfo, item);
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1 << 16);
  if (legacy.write(*stream.storage()) != VL::PM::PRS::LegacySoundOk) return false;
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  return VL::GP::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void AQ4BrowserManager::writeCategories(const VL::PM::PRS::AQSoundInfo& info, VL::SOUND::SoundInfoData& record) {
  record.categories.clear();
  record.attributes.clear();
  for (const auto& [attribute, marker] : info.userSet) {
    std::set<std::string> texts;
    splitTagPathList(marker, texts);
    for (const std::string& text : texts) {
      const TagPath path = parseTagPath(text);
      if (path.depth() == 0) continue;
      std::vector<std::string> elements{schemeForKind(path.kind)};
      elements.insert(elements.end(), path.levels.begin(), path.levels.end());
      const auto mapped = [&](int32_t table) {
        const std::optional<std::vector<std::string>> out = mapTagPath(tagMappingTable(table), elements);
        // A path no row matched keeps its own level names.
        return out && *out == elements ? path.levels : out.value_or(std::vector<std::string>{});
      };
      const std::vector<std::string> categories = mapped(1);
      if (!categories.empty()) {
        record.ensureSoundInfoGroup(categories[0]);
        if (categories.size() > 1) record.ensureSoundInfoSubgroup(categories[0], categories[1]);
        if (categories.size() > 2) record.addSoundInfoGroupEntry(categories[0], categories[1], categories[2]);
      }
      const std::vector<std::string> free = mapped(2);
      if (!free.empty()) record.attributes.insert(free[0]);
    }
  }
}

bool AQ4BrowserManager::writeComponentPresetOrder(int32_t item) {
  std::string name;
  std::string bank;
  int32_t typeId = 0;
  getItemStringProperty(item, keyId(nameAttribute), name);
  getItemStringProperty(item, keyId(bankAttribute), bank);
  getItemIntProperty(item, keyId(componentTypeIdKey), typeId);
  const std::map<std::string, int32_t> ordering = presetOrderingOfItem(item);
  if (ordering.empty() || !componentPresetFiles_) return false;
  const int32_t position = ordering.begin()->second;
  if (position < 0) return false;
  for (const std::filesystem::path& file : componentPresetFiles_(static_cast<uint32_t>(typeId))) {
    VL::SOUND::Repository repository;
    uint32_t status = 0;
    if (repository.load(status, file.u16string()) >= 2 || !repository.findModuleBank(bank)) continue;
    return moveComponentPresetInFile(file, name, bank, static_cast<uint32_t>(position));
  }
  return false;
}

bool moveComponentPresetInFile(const std::filesystem::path& path, const std::string& presetName,
                               const std::string& bankName, uint32_t position) {
  VL::SOUND::Repository repository;
  uint32_t status = 0;
  // Only a file read whole is saved back, so nothing of it is lost.
  if (repository.load(status, path.u16string()) != 0) return false;
  const VL::SOUND::HModuleBank bank = repository.findModuleBank(bankName);
  const VL::SOUND::HModule module = repository.findModuleByNames(presetName, bankName);
  if (!bank || !module || !repository.moveChild(bank, module, position)) return false;
  repository.saveToFile(status, path.u16string());
  return true;
}

// --- Tag definitions ---

bool AQ4BrowserManager::isTagPathDefined(const TagPath& path) {
  const auto& l = path.levels;
  switch (path.depth()) {
    case 1:
      return isRootTagDefined(l[0], path.kind);
    case 2:
      return isFirstLevelTagDefined(l[0], l[1], path.kind);
    case 3:
      return isSecondLevelTagDefined(l[0], l[1], l[2], path.kind);
    default:
      return false;
  }
}

bool AQ4BrowserManager::defineTagPath(const TagPath& path, bool saveDefinitions, bool notify, bool allLevels) {
  if (path.depth() < 1 || (path.kind != kRackPresetKind && path.kind != kComponentPresetKind)) return false;
  bool defined = false;
  const std::size_t from = allLevels ? 1 : path.depth();
  for (std::size_t d = from; d <= path.depth(); ++d) {
    const TagPath level = cutPath(path, d);
    if (isTagPathDefined(level)) continue;
    const auto& l = level.levels;
    if (d == 1) defineRootTag(l[0], path.kind, false);
    if (d == 2) defineFirstLevelTag(l[0], l[1], path.kind, false);
    if (d == 3) defineSecondLevelTag(l[0], l[1], l[2], path.kind, false);
    defined = true;
  }
  if (saveDefinitions && defined) VL::DB::saveUserDefinitions();
  if (notify) tagTreeCallbacks.raise(static_cast<uint32_t>(path.depth()));
  return defined;
}

void AQ4BrowserManager::saveTagDefinitions() { VL::DB::saveUserDefinitions(); }

void AQ4BrowserManager::collectChildTagPaths(const TagPath& path, std::deque<TagPath>& out, bool recursive) {
  if (path.depth() >= kMaxTagDepth) return;
  const std::string scheme = schemeForKind(path.kind);
  const int32_t row = existingSetRow(path.text());
  if (row < 0) return;
  for (const std::string& member : VL::DB::setMembers(row)) {
    TagPath child = path;
    child.levels.push_back(withoutScheme(member, scheme));
    out.push_back(child);
    if (recursive) collectChildTagPaths(child, out, true);
  }
}

bool AQ4BrowserManager::defineRootTag(const std::string& l1, int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  addMember(tagLevelTitle(kind, 1), s + l1);
  const bool created = tagLevelTitle(kind, 1).empty() ? false : VL::DB::ensureUserSet(s + l1);
  if (save && created) VL::DB::saveUserDefinitions();
  return created;
}

bool AQ4BrowserManager::defineFirstLevelTag(const std::string& l1, const std::string& l2, int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  addMember(tagLevelTitle(kind, 2), s + l1 + tagSeparator + l2);
  bool created = false;
  if (!tagLevelTitle(kind, 2).empty() && setExists(s + l1)) {
    addMember(s + l1, s + l2);
    created = VL::DB::ensureUserSet(s + l1 + tagSeparator + l2);
  }
  if (save && created) VL::DB::saveUserDefinitions();
  return created;
}

bool AQ4BrowserManager::defineSecondLevelTag(const std::string& l1, const std::string& l2, const std::string& l3,
                                             int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  addMember(tagLevelTitle(kind, 3), s + l1 + tagSeparator + l2 + tagSeparator + l3);
  const std::string parent = s + l1 + tagSeparator + l2;
  const bool found = !tagLevelTitle(kind, 3).empty() && setExists(parent);
  if (found) addMember(parent, s + l3);
  if (save && found) VL::DB::saveUserDefinitions();
  return found;
}

bool AQ4BrowserManager::isRootTagDefined(const std::string& l1, int32_t kind) {
  return setHasMember(tagLevelTitle(kind, 1), schemeForKind(kind) + l1);
}

bool AQ4BrowserManager::isFirstLevelTagDefined(const std::string& l1, const std::string& l2, int32_t kind) {
  return setHasMember(tagLevelTitle(kind, 2), schemeForKind(kind) + l1 + tagSeparator + l2);
}

bool AQ4BrowserManager::isSecondLevelTagDefined(const std::string& l1, const std::string& l2, const std::string& l3,
                                                int32_t kind) {
  return setHasMember(tagLevelTitle(kind, 3), schemeForKind(kind) + l1 + tagSeparator + l2 + tagSeparator + l3);
}

void AQ4BrowserManager::undefineSecondLevelTag(const std::string& l1, const std::string& l2, const std::string& l3,
                                               int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  removeMember(s + l1 + tagSeparator + l2, s + l3);
  removeMember(tagLevelTitle(kind, 3), s + l1 + tagSeparator + l2 + tagSeparator + l3);
  if (save) VL::DB::saveUserDefinitions();
}

void AQ4BrowserManager::undefineFirstLevelTag(const std::string& l1, const std::string& l2, int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  const std::string own = s + l1 + tagSeparator + l2;
  const int32_t row = existingSetRow(own);
  if (row >= 0) {
    for (const std::string& child : VL::DB::setMembers(row))
      undefineSecondLevelTag(l1, l2, withoutScheme(child, s), kind, true);
    VL::DB::deleteUserSet(own);
  }
  removeMember(s + l1, s + l2);
  removeMember(tagLevelTitle(kind, 2), own);
  if (save) VL::DB::saveUserDefinitions();
}

void AQ4BrowserManager::undefineRootTag(const std::string& l1, int32_t kind, bool save) {
  const std::string& s = schemeForKind(kind);
  const int32_t row = existingSetRow(s + l1);
  if (row >= 0) {
    for (const std::string& child : VL::DB::setMembers(row))
      undefineFirstLevelTag(l1, withoutScheme(child, s), kind, true);
    VL::DB::deleteUserSet(s + l1);
    removeMember(tagLevelTitle(kind, 1), s + l1);
  }
  if (save) VL::DB::saveUserDefinitions();
}

void AQ4BrowserManager::definedRootTagTexts(std::vector<std::string>& list, int32_t kind, bool append) {
  levelTexts(1, list, kind, append);
}
void AQ4BrowserManager::definedFirstLevelTagTexts(std::vector<std::string>& list, int32_t kind, bool append) {
  levelTexts(2, list, kind, append);
}
void AQ4BrowserManager::definedSecondLevelTagTexts(std::vector<std::string>& list, int32_t kind, bool append) {
  levelTexts(3, list, kind, append);
}

bool AQ4BrowserManager::rootTagNames(std::vector<std::string>& list, int32_t kind) {
  return namesOfSet(tagLevelTitle(kind, 1), schemeForKind(kind), list);
}

bool AQ4BrowserManager::childTagNames(const std::string& l1, std::vector<std::string>& list, int32_t kind) {
  const std::string& s = schemeForKind(kind);
  return namesOfSet(s + l1, s, list);
}

bool AQ4BrowserManager::grandchildTagNames(const std::string& l1, const std::string& l2, std::vector<std::string>& list,
                                           int32_t kind) {
  const std::string& s = schemeForKind(kind);
  return namesOfSet(s + l1 + tagSeparator + l2, s, list);
}

bool AQ4BrowserManager::addTagAttribute(int32_t item, const std::string& text, int32_t kind, bool commit) {
  VL::DB::addItemAttribute(item, schemeForKind(kind) + text);
  if (commit) VL::DB::commitAttributeDatabase();
  return true;
}

void AQ4BrowserManager::deleteTag(const TagPath& path, bool withChildren, bool untagPresets, bool commit, bool notify) {
  std::deque<TagPath> queue = {path};
  if (withChildren) {
    collectChildTagPaths(path, queue, true);
    std::sort(queue.begin(), queue.end(), [](const TagPath& a, const TagPath& b) { return a.text() < b.text(); });
  }
  if (untagPresets && path.depth() >= 1) {
    AQ4BrowserManagerDatabaseResults results;
    VL::DB::runQuery(VL::DB::attachSortKeys(tagPathQuery(path, false), {}), results);
    const auto& worker = results.result();
    for (int64_t i = 0; i < worker->count(); ++i) {
      const int32_t item = worker->itemAt(static_cast<int32_t>(i));
      // The file of a changed user rack preset is rewritten once, after all
      // the paths are gone.
      bool changed = false;
      for (const TagPath& queued : queue) changed = removeTag(item, queued, PathOnly, false, false, false) || changed;
      if (changed && mayRewritePresetFile(item)) writeTagsToPresetFile(item);
    }
    if (commit && worker->count() > 0) VL::DB::commitAttributeDatabase();
  }
  for (const TagPath& queued : queue) {
    const auto& l = queued.levels;
    if (queued.depth() == 1) undefineRootTag(l[0], queued.kind, false);
    if (queued.depth() == 2) undefineFirstLevelTag(l[0], l[1], queued.kind, false);
    if (queued.depth() == 3) undefineSecondLevelTag(l[0], l[1], l[2], queued.kind, false);
  }
  VL::DB::saveUserDefinitions();
  if (notify) tagTreeCallbacks.raise(static_cast<uint32_t>(path.depth()));
}

namespace {

void entryTagNamesAtLevel(int32_t item, std::size_t depth, std::vector<std::string>& list) {
  const int32_t kind = AQ4BrowserManager::itemKind(item);
  for (const std::string& attribute : VL::DB::itemAttributes(item)) {
    const TagPath path = parseTagPath(attribute);
    if (path.kind == kind && path.depth() == depth) list.push_back(path.levels[depth - 1]);
  }
}

}  // namespace

void AQ4BrowserManager::entryTagNamesAtLevel2(int32_t item, std::vector<std::string>& list) {
  entryTagNamesAtLevel(item, 2, list);
}

void AQ4BrowserManager::entryTagNamesAtLevel3(int32_t item, std::vector<std::string>& list) {
  entryTagNamesAtLevel(item, 3, list);
}

// --- Status ---

std::string AQ4BrowserManager::databaseMessage() { return VL::DB::attributeDatabaseMessage(); }

bool AQ4BrowserManager::hasDatabaseMessage() { return !databaseMessage().empty(); }

// --- Available components ---

namespace {

std::vector<const VL::ORA::COMP::ComponentDescriptor*>& availableComponents() {
  static std::vector<const VL::ORA::COMP::ComponentDescriptor*> list;
  return list;
}

}  // namespace

bool registerAvailableComponent(const VL::ORA::COMP::ComponentDescriptor* descriptor) {
  if (!descriptor || isComponentAvailable(descriptor->typeId())) return false;
  availableComponents().push_back(descriptor);
  return true;
}

const std::vector<const VL::ORA::COMP::ComponentDescriptor*>& availableComponentList() { return availableComponents(); }

const VL::ORA::COMP::ComponentDescriptor* findAvailableComponent(uint32_t typeId) {
  for (const auto* descriptor : availableComponents())
    if (descriptor->typeId() == typeId) return descriptor;
  return nullptr;
}

bool isComponentAvailable(uint32_t typeId) { return findAvailableComponent(typeId) != nullptr; }

void clearAvailableComponents() { availableComponents().clear(); }

}  // namespace VL::PM::MGR
