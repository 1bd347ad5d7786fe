#include "ui/objects/browser/browser_library.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>

#include "presets/manager/attribute_database_names.h"

namespace vl::ampora::qt::browser_library {

namespace MGR = VL::PM::MGR;
namespace DB = VL::DB;

namespace {

int32_t key(const char* name) { return DB::propertyKeyId(name); }

QVariant textVariant(const std::string& text) { return QVariant(QString::fromStdString(text)); }

std::vector<std::string> sortedIntersection(std::vector<std::string> sortedList, const std::set<std::string>& set) {
  std::vector<std::string> out;
  std::set_intersection(sortedList.begin(), sortedList.end(), set.begin(), set.end(), std::back_inserter(out));
  return out;
}

bool isReservedName(const std::string& name) { return name == "UserSpace" || name == "curated"; }

QueryTerm orTerms(const std::vector<QueryTerm>& terms) {
  if (terms.empty()) return DB::initQueryTerm();
  QueryTerm out = terms.front();
  for (size_t i = 1; i < terms.size(); ++i) out = DB::makeOrQuery(out, terms[i]);
  return out;
}

QueryTerm userSavedTest(bool userSavedOnly) {
  return userSavedOnly ? DB::makePropertyQuery(key(MGR::packIdKey), static_cast<int32_t>(MGR::kUserPackId))
                       : DB::initQueryTerm();
}

const TagPath& hiddenComponentPath() {
  static const TagPath path = MGR::parseTagPath("CP://Hidden");
  return path;
}

// "Flanger" reads as "Chorus Flanger" in the component browser's search.
QString searchableTileName(const std::string& name) {
  return name == "Flanger" ? QStringLiteral("Chorus Flanger") : QString::fromStdString(name);
}

// Categories at the top, the paths' second levels below them, in the
// paths' order.
TagTree treeOfCategoryTiles(const std::vector<std::string>& paths) {
  TagTree tree;
  std::vector<Tag> top;
  std::map<std::string, std::vector<Tag>> tiles;
  for (const std::string& text : paths) {
    const TagPath path = MGR::parseTagPath(text);
    if (path.depth() < 2) continue;
    TagPath category = path;
    category.levels.resize(1);
    const std::string categoryText = category.text();
    if (tiles.find(categoryText) == tiles.end())
      top.push_back({textVariant(categoryText), QString::fromStdString(path.levels[0])});
    tiles[categoryText].push_back({textVariant(text), QString::fromStdString(path.levels[1])});
  }
  for (const Tag& category : top)
    tree.setChildren(category.identifier, tiles[category.identifier.toString().toStdString()]);
  tree.setTopLevel(top);
  return tree;
}

}  // namespace

// --- Tag levels ---------------------------------------------------------------

std::vector<std::string> rootTagPaths(int32_t kind) {
  std::vector<std::string> list;
  MGR::AQ4BrowserManager::definedRootTagTexts(list, kind, false);
  std::sort(list.begin(), list.end());
  return list;
}

std::vector<std::string> childTagPaths(const std::string& text) {
  std::deque<TagPath> children;
  MGR::AQ4BrowserManager::collectChildTagPaths(MGR::parseTagPath(text), children, false);
  std::vector<std::string> out;
  out.reserve(children.size());
  for (const TagPath& child : children) out.push_back(child.text());
  std::sort(out.begin(), out.end());
  return out;
}

bool isBrowsableRootTag(const Tag& node) { return !isReservedName(node.name.toStdString()); }

// --- Tag trees -----------------------------------------------------------------

std::vector<Tag> tagEntries(const std::vector<std::string>& texts) {
  std::vector<Tag> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    const TagPath path = MGR::parseTagPath(text);
    out.push_back({textVariant(text), QString::fromStdString(path.depth() ? path.levels.back() : text)});
  }
  return out;
}

TagTree tagTreeOfTags(const std::set<std::string>& carried, int32_t kind) {
  TagTree tree;
  std::vector<Tag> roots;
  for (const Tag& root : tagEntries(sortedIntersection(rootTagPaths(kind), carried))) {
    if (!isBrowsableRootTag(root)) continue;
    const std::vector<std::string> children =
        sortedIntersection(childTagPaths(root.identifier.toString().toStdString()), carried);
    if (children.empty()) continue;
    roots.push_back(root);
    const std::vector<Tag> childTags = tagEntries(children);
    tree.setChildren(root.identifier, childTags);
    for (size_t i = 0; i < children.size(); ++i)
      tree.setChildren(childTags[i].identifier, tagEntries(sortedIntersection(childTagPaths(children[i]), carried)));
  }
  tree.setTopLevel(roots);
  return tree;
}

std::set<std::string> carriedTags(const std::vector<int32_t>& items, int32_t kind) {
  const std::string& scheme = MGR::schemeForKind(kind);
  std::set<std::string> out;
  for (int32_t item : items)
    for (const std::string& attribute : DB::itemAttributes(item))
      if (attribute.compare(0, scheme.size(), scheme) == 0) out.insert(attribute);
  return out;
}

QueryTerm anyTagQuery(const std::vector<TagPath>& paths) {
  std::vector<QueryTerm> terms;
  terms.reserve(paths.size());
  for (const TagPath& path : paths) terms.push_back(DB::makeTagQuery(path.text()));
  return orTerms(terms);
}

std::map<std::string, std::vector<Tag>> secondLevelGroups(const std::vector<TagPath>& paths) {
  std::map<std::string, std::vector<Tag>> groups;
  for (const TagPath& path : paths) {
    if (path.depth() < 2) continue;
    TagPath first = path;
    first.levels.resize(1);
    groups[first.text()].push_back({textVariant(path.text()), QString::fromStdString(path.levels[1])});
  }
  return groups;
}

QueryTerm anyComponentTypeQuery(const std::set<int32_t>& typeIds) {
  std::vector<QueryTerm> terms;
  for (int32_t id : typeIds) terms.push_back(DB::makePropertyQuery(key(MGR::componentTypeIdKey), id));
  return orTerms(terms);
}

// --- Queries -------------------------------------------------------------------

bool tagTextQuery(int32_t kind, const QString& searchText, bool rootLevel, bool secondLevel, QueryTerm& out) {
  if (searchText.isEmpty()) return false;
  std::vector<std::string> candidates;
  if (rootLevel) MGR::AQ4BrowserManager::definedRootTagTexts(candidates, kind, true);
  MGR::AQ4BrowserManager::definedFirstLevelTagTexts(candidates, kind, true);
  if (secondLevel) MGR::AQ4BrowserManager::definedSecondLevelTagTexts(candidates, kind, true);
  std::vector<TagPath> kept;
  for (const std::string& text : candidates) {
    const TagPath path = MGR::parseTagPath(text);
    if (path.depth() == 0 || isReservedName(path.levels[0])) continue;
    if (path.kind == MGR::kComponentPresetKind && path.depth() == 3 &&
        (path.levels[2] == "Factory" || path.levels[2] == "User"))
      continue;
    if (QString::fromStdString(path.levels.back()).contains(searchText, Qt::CaseInsensitive)) kept.push_back(path);
  }
  if (kept.empty()) return false;
  out = anyTagQuery(kept);
  return true;
}

QueryTerm rackQuery(const QString& searchText, bool userSavedOnly, const UserSpaceIdentifiers& userSpaces) {
  const QueryTerm kind = DB::makePropertyQuery(key(MGR::itemTypeKey), std::string(MGR::rackPresetScheme));
  std::vector<QueryTerm> spaces;
  for (const QVariant& space : userSpaces)
    spaces.push_back(DB::makeTagQuery(userSpaceTagPath(MGR::kRackPresetKind, space).text()));
  QueryTerm text = DB::initQueryTerm();
  if (!searchText.isEmpty()) {
    const std::string needle = searchText.toStdString();
    text = orTerms({DB::makeKeyTextQuery(key(MGR::nameAttribute), needle),
                    DB::makeKeyTextQuery(key(MGR::authorAttribute), needle),
                    DB::makeKeyTextQuery(key(MGR::vendorAttribute), needle)});
    QueryTerm tags;
    if (tagTextQuery(MGR::kRackPresetKind, searchText, false, true, tags)) text = DB::makeOrQuery(text, tags);
  }
  return DB::makeAndQuery(DB::makeAndQuery(DB::makeAndQuery(kind, userSavedTest(userSavedOnly)), orTerms(spaces)),
                          text);
}

QueryTerm componentQuery(const QString& searchText, bool userSavedOnly) {
  QueryTerm base =
      DB::makeAndQuery(DB::makePropertyQuery(key(MGR::itemTypeKey), std::string(MGR::componentPresetScheme)),
                       userSavedTest(userSavedOnly));
  base = DB::makeAndQuery(base, DB::makeNotQuery(DB::makeTagQuery(hiddenComponentPath().text())));
  if (searchText.isEmpty()) return base;
  QueryTerm text = DB::makeKeyTextQuery(key(MGR::nameAttribute), searchText.toStdString());
  if (QStringLiteral("Chorus Flanger").contains(searchText, Qt::CaseInsensitive))
    text = DB::makeOrQuery(text, DB::makeTagQuery(MGR::parseTagPath("CP://Modulation\tFlanger").text()));
  QueryTerm tags;
  if (tagTextQuery(MGR::kComponentPresetKind, searchText, true, false, tags)) text = DB::makeOrQuery(text, tags);
  return DB::makeAndQuery(base, text);
}

BrowserQuery buildRackQueryRecord(const OraQuery& request) {
  BrowserQuery query;
  query.base = rackQuery(request.searchText, request.userSavedOnly, request.userSpaces);
  query.kind = MGR::kRackPresetKind;
  switch (request.sortType) {
    case 0:
      query.sort = MGR::Curated;
      break;
    case 2:
      query.sort = MGR::NameDescending;
      break;
    case 3:
      query.sort = MGR::Custom;
      break;
    default:
      query.sort = MGR::NameAscending;
  }
  for (const TagIdentifiers& group : request.tagGroups) {
    std::vector<TagPath> paths;
    for (const QVariant& id : group) {
      const TagPath path = MGR::parseTagPath(id.toString().toStdString());
      if (path.depth() > 0) paths.push_back(path);
    }
    query.tagGroups.push_back(std::move(paths));
  }
  query.orderingName = request.userSpaces.size() == 1 && request.sortType != 0
                           ? userSpaceTagPathString(request.userSpaces.front())
                           : curatedFactoryTagPath().text();
  return query;
}

BrowserQuery buildComponentQueryRecord(const ComponentQuery& request) {
  BrowserQuery query;
  query.base = componentQuery(request.searchText, request.userSavedOnly);
  query.kind = MGR::kComponentPresetKind;
  const TagPath tile = MGR::parseTagPath(request.tile.toString().toStdString());
  // A tile that is no component tag lists nothing.
  if (tile.kind != MGR::kComponentPresetKind || tile.depth() == 0) query.kind = MGR::kInvalidPresetKind;
  query.tagGroups.push_back({tile});
  query.orderingName = tile.text();
  return query;
}

QueryTerm fullQueryTerm(const BrowserQuery& query) {
  QueryTerm term = query.base;
  for (const std::vector<TagPath>& group : query.tagGroups)
    if (!group.empty()) term = DB::makeAndQuery(term, anyTagQuery(group));
  return term;
}

std::vector<int32_t> queryItems(const QueryTerm& term) {
  DB::Query::SimpleCallback callback;
  DB::runQuery(DB::attachSortKeys(term, {}), callback);
  const auto& worker = callback.result();
  std::vector<int32_t> items;
  items.reserve(static_cast<size_t>(worker->count()));
  for (int64_t i = 0; i < worker->count(); ++i) items.push_back(worker->itemAt(static_cast<int32_t>(i)));
  return items;
}

TagTree rackTagTree(const OraTopLevelFilter& filter) {
  return tagTreeOfTags(carriedTags(queryItems(rackQuery(filter.searchText, filter.userSavedOnly, filter.userSpaces)),
                                   MGR::kRackPresetKind),
                       MGR::kRackPresetKind);
}

TagTree componentTagTree(const ComponentTopLevelFilter& filter) {
  return tagTreeOfTags(
      carriedTags(queryItems(componentQuery(filter.searchText, filter.userSavedOnly)), MGR::kComponentPresetKind),
      MGR::kComponentPresetKind);
}

TagTree componentTopLevelTags(const ComponentTopLevelFilter& filter, const std::vector<std::string>& categoryTiles,
                              bool showLegacy) {
  if (!filter.userSavedOnly && filter.searchText.isEmpty()) return treeOfCategoryTiles(categoryTiles);
  const TagTree found = componentTagTree(filter);
  if (filter.userSavedOnly) return found;
  std::set<std::string> ids;
  for (const Tag& category : found.topLevel()) {
    const std::string text = category.identifier.toString().toStdString();
    if (!showLegacy && text == "CP://Legacy") continue;
    for (const Tag& tile : found.children(category.identifier)) ids.insert(tile.identifier.toString().toStdString());
  }
  std::vector<std::string> matching;
  for (const std::string& text : categoryTiles) {
    const TagPath path = MGR::parseTagPath(text);
    if (path.depth() < 2 || !ids.count(text)) continue;
    if (QString::fromStdString(path.levels[0]).contains(filter.searchText, Qt::CaseInsensitive) ||
        searchableTileName(path.levels[1]).contains(filter.searchText, Qt::CaseInsensitive))
      matching.push_back(text);
  }
  return treeOfCategoryTiles(matching);
}

std::set<QVariant, VariantLess> pinnedComponentTiles(const TagTree& tree, const std::set<std::string>& pinnedNames) {
  TagIdentifiers top;
  for (const Tag& category : tree.topLevel()) top.push_back(category.identifier);
  std::set<QVariant, VariantLess> pinned;
  for (const Tag& tile : tree.children(top))
    if (pinnedNames.count(tile.name.toStdString())) pinned.insert(tile.identifier);
  return pinned;
}

QVariant presetIdentifier(int32_t item) {
  std::string url;
  if (!MGR::AQ4BrowserManager::getItemStringProperty(item, key(MGR::urlAttribute), url)) return QVariant(QString());
  return textVariant(url);
}

int32_t findPresetItem(const QVariant& identifier) {
  if (!identifier.isValid() || identifier.isNull()) return -1;
  const std::string url = identifier.toString().toStdString();
  if (url.empty()) return -1;
  const int32_t value = DB::stringValueId(key(MGR::urlAttribute), url, true);
  return value != -1 && DB::hasItemWithIdentifier(value) ? DB::itemForIdentifier(value) : -1;
}

std::vector<QueryResult> toQueryResults(const MGR::PresetResultList& list) {
  std::vector<QueryResult> out;
  out.reserve(list.entries.size());
  for (const MGR::PresetResultEntry& entry : list.entries) {
    if (MGR::AQ4BrowserManager::isComponentPresetItem(entry.item)) {
      int32_t typeId = 0;
      MGR::AQ4BrowserManager::getItemIntProperty(entry.item, key(MGR::componentTypeIdKey), typeId);
      if (!MGR::isComponentAvailable(static_cast<uint32_t>(typeId))) continue;
    }
    QueryResult row;
    row.identifier = presetIdentifier(entry.item);
    if (entry.order >= 0) row.order = entry.order;
    row.name = QString::fromStdString(entry.name);
    row.userSaved = entry.user;
    row.userSpaces = currentUserSpacesOfPreset(entry.item);
    out.push_back(std::move(row));
  }
  return out;
}

QString fileDateText(const std::filesystem::path& path) {
  const QFileInfo info(QString::fromStdU16String(path.u16string()));
  if (path.empty() || !info.exists()) return QString();
  return info.lastModified().toLocalTime().toString(Qt::TextDate);
}

QString fileSizeText(const std::filesystem::path& path) {
  const QFileInfo info(QString::fromStdU16String(path.u16string()));
  if (path.empty() || !info.exists() || !info.isFile()) return QString();
  return QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
}

// --- User spaces ----------------------------------------------------------------

const std::vector<BrowserUserSpace>& standardUserSpaces() {
  static const std::vector<BrowserUserSpace> spaces = [] {
    const std::pair<const char*, const char*> table[] = {
        {"Fuchsia", "#FB477E"}, {"Purple", "#DA5DFA"}, {"Plum", "#8270FA"},        {"Cyan", "#1ACAFA"},
        {"Mint", "#19E5A0"},    {"Lime", "#A1FB1A"},   {"Warm Yellow", "#FBD91A"}, {"Orange", "#FA7242"}};
    std::vector<BrowserUserSpace> out;
    int n = 1;
    for (const auto& [name, color] : table)
      out.push_back({QVariant(QStringLiteral("standard%1").arg(n++)), QString::fromUtf8(name), QColor(color)});
    return out;
  }();
  return spaces;
}

BrowserUserSpace curatedUserSpace() {
  return {QVariant(QString::fromLatin1(kSoundDesignSpace)), QStringLiteral("curated"), QColor(Qt::white)};
}

TagPath curatedFactoryTagPath() {
  TagPath path;
  path.kind = MGR::kRackPresetKind;
  path.levels = {"curated", "factory"};
  return path;
}

TagPath userSpaceTagPath(int32_t kind, const QVariant& identifier) {
  const std::string text = identifier.toString().toStdString();
  if (text == kSoundDesignSpace) return curatedFactoryTagPath();
  TagPath path;
  path.kind = kind;
  path.levels = {"UserSpace", text};
  return path;
}

std::string userSpaceTagPathString(const QVariant& identifier) {
  return userSpaceTagPath(MGR::kRackPresetKind, identifier).text();
}

UserSpaceIdentifiers currentUserSpacesOfPreset(int32_t item) {
  UserSpaceIdentifiers spaces;
  for (const std::string& attribute : DB::itemAttributes(item)) {
    const TagPath path = MGR::parseTagPath(attribute);
    if (path.depth() != 2) continue;
    if (path.levels[0] == "UserSpace")
      spaces.push_back(textVariant(path.levels[1]));
    else if (path.levels[0] == "curated")
      spaces.push_back(QVariant(QString::fromLatin1(kSoundDesignSpace)));
  }
  return spaces;
}

const std::vector<QVariant>& standardFilterOrder() {
  // The categories are rack tags: the order names them by their tag paths,
  // the identifiers the rack's tag trees carry.
  static const std::vector<QVariant> order = [] {
    std::vector<QVariant> out;
    for (const char* name : {"Input Sources", "FX Types", "Characters", "Amplifiers", "Genres", "Artists"})
      out.push_back(QVariant(QString::fromStdString(std::string(MGR::rackPresetScheme) + name)));
    return out;
  }();
  return order;
}

}  // namespace vl::ampora::qt::browser_library
