#include "presets/manager/preset_attribute_keys.h"

#include <mutex>

#include "platform/xml.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"

namespace VL::PM::MGR {

namespace {

// The colon of a scheme prefix ("RP://"); turned into a full stop in
// ordering keys.
constexpr size_t kPrefixColon = 2;
constexpr size_t kSchemeLength = 5;

}  // namespace

const std::string& schemeForKind(int32_t kind) {
  static const std::string rack = rackPresetScheme;
  static const std::string component = componentPresetScheme;
  static const std::string invalid = "INVALID";
  if (kind == kRackPresetKind) return rack;
  if (kind == kComponentPresetKind) return component;
  return invalid;
}

int32_t kindForScheme(const std::string& text) {
  if (text == rackPresetScheme) return kRackPresetKind;
  if (text == componentPresetScheme) return kComponentPresetKind;
  return kInvalidPresetKind;
}

uint32_t packIdOf(std::optional<int32_t> stored) { return stored ? static_cast<uint32_t>(*stored) : kUndefinedPackId; }

bool isUserPack(uint32_t packId) { return packId == kUserPackId; }

bool isFactoryPack(uint32_t packId) { return packId != kUserPackId && packId != kUndefinedPackId; }

std::string TagPath::text() const {
  if (kind != kRackPresetKind && kind != kComponentPresetKind) return {};
  std::string out = schemeForKind(kind);
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) out += tagSeparator;
    out += levels[i];
  }
  return out;
}

TagPath parseTagPath(const std::string& text) {
  TagPath path;
  const int32_t kind = kindForScheme(text.substr(0, kSchemeLength));
  if (kind == kInvalidPresetKind) return path;
  path.kind = kind;
  const std::string rest = text.substr(kSchemeLength);
  if (rest.empty()) return path;
  size_t start = 0;
  while (path.levels.size() < kMaxTagDepth) {
    const size_t tab = rest.find(tagSeparator, start);
    if (tab == std::string::npos) {
      path.levels.push_back(rest.substr(start));
      break;
    }
    path.levels.push_back(rest.substr(start, tab - start));
    start = tab + tagSeparatorLength;
    // A tab after the third level ends it; what follows is dropped.
  }
  return path;
}

void splitTagPathList(const std::string& text, std::set<std::string>& out) {
  const std::string separator = tagPathListSeparator;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    out.insert(text.substr(start, at - start));
    start = at + separator.size();
  }
  out.insert(text.substr(start));
}

std::string orderingKey(const std::string& tagPathText) {
  std::string rest = tagPathText;
  if (rest.size() > kPrefixColon) rest[kPrefixColon] = '.';
  return presetOrderingPrefix + rest;
}

bool tagPathOfOrderingKey(const std::string& attributeName, std::string& tagPathText) {
  const std::string prefix = presetOrderingPrefix;
  if (attributeName.compare(0, prefix.size(), prefix) != 0) return false;
  tagPathText = attributeName.substr(prefix.size());
  if (tagPathText.size() > kPrefixColon) tagPathText[kPrefixColon] = ':';
  return true;
}

std::string tagLevelTitle(int32_t kind, size_t depth) {
  if (kind != kRackPresetKind && kind != kComponentPresetKind) return {};
  switch (depth) {
    case 1:
      return schemeForKind(kind) + rootLevelTagsKey;
    case 2:
      return schemeForKind(kind) + firstLevelTagsKey;
    case 3:
      return schemeForKind(kind) + secondLevelTagsKey;
    default:
      return {};
  }
}

const std::array<std::string, 6>& tagLevelTitles() {
  static const std::array<std::string, 6> titles = {
      tagLevelTitle(kRackPresetKind, 1),      tagLevelTitle(kRackPresetKind, 2),
      tagLevelTitle(kRackPresetKind, 3),      tagLevelTitle(kComponentPresetKind, 1),
      tagLevelTitle(kComponentPresetKind, 2), tagLevelTitle(kComponentPresetKind, 3)};
  return titles;
}

const std::set<std::string>& soundTypeNames() {
  static const std::set<std::string> names = {"Sound", "Performance", ".MID",      "Component", "Instrument", "Effect",
                                              "MIDI",  "VST",         "AudioUnit", "Internal",  "Built-In"};
  return names;
}

bool isSoundTypeName(const std::string& text) { return soundTypeNames().count(text) != 0; }

const std::vector<std::string>& rackRootLevel() {
  static const std::vector<std::string> level = {rackPresetScheme};
  return level;
}

const std::vector<std::string>& emptyTextList() {
  static const std::vector<std::string> level = {std::string()};
  return level;
}

namespace {

std::mutex g_packLookupMutex;
ContentPackNameLookup g_packLookup;

}  // namespace

void setContentPackNameLookup(ContentPackNameLookup lookup) {
  std::lock_guard<std::mutex> lock(g_packLookupMutex);
  g_packLookup = std::move(lookup);
}

std::string presetLocation(uint32_t packId) {
  if (isUserPack(packId)) return userLocation;
  ContentPackNameLookup lookup;
  {
    std::lock_guard<std::mutex> lock(g_packLookupMutex);
    lookup = g_packLookup;
  }
  std::string location = factoryLocation;
  if (lookup) {
    if (std::optional<std::string> name = lookup(packId)) location += *name + "/";
  }
  return location;
}

std::string rackPresetUrl(const std::string& presetName, uint32_t packId) {
  return rackPresetUrlPrefix + presetLocation(packId) + presetName;
}

std::string componentPresetUrl(const std::string& componentName, const std::string& bankName,
                               const std::string& presetName, uint32_t packId) {
  return componentPresetUrlPrefix + presetLocation(packId) + componentName + tagSeparator + bankName + tagSeparator +
         presetName;
}

std::string legacyPresetUrl(const std::string& bankPath, const std::string& presetName, uint32_t position) {
  return legacyRackPresetUrlPrefix + bankPath + tagSeparator + presetName + std::to_string(position);
}

int32_t findItemByUrl(const std::string& url) {
  std::lock_guard<std::recursive_mutex> lock(attributeDatabaseMutex());
  const int32_t valueId = VL::DB::stringValueId(VL::DB::propertyKeyId(urlAttribute), url, false);
  if (valueId < 0 || !VL::DB::hasItemWithIdentifier(valueId)) return -1;
  return VL::DB::itemForIdentifier(valueId);
}

void setPackIds(VL::GP::Document& document, uint32_t frameworkId, uint32_t componentPackId, uint32_t presetPackId) {
  VL::GP::XmlNode root = document.rootElement();
  if (root.isNull()) return;
  root.setAttribute("framework-id", std::to_string(frameworkId).c_str());
  root.setAttribute("component-pack-id", std::to_string(componentPackId).c_str());
  root.setAttribute("preset-pack-id", std::to_string(presetPackId).c_str());
}

namespace {

bool elementMatches(const PatternElement& element, const std::string& text) {
  bool listed = false;
  for (const std::string& candidate : element.texts) listed = listed || candidate == text;
  switch (element.kind) {
    case PatternElement::OneOf:
      return listed;
    case PatternElement::NoneOf:
      return !listed;
    default:
      return true;
  }
}

std::vector<std::string> rewritePath(const std::vector<OutputStep>& steps, const std::vector<std::string>& path) {
  std::vector<std::string> out;
  size_t position = 0;
  for (const OutputStep& step : steps) {
    if (position >= path.size()) break;
    std::string text;
    bool emits = true;
    switch (step.kind) {
      case OutputStep::Copy:
        text = path[position++];
        break;
      case OutputStep::Skip:
        ++position;
        emits = false;
        break;
      case OutputStep::Insert:
        text = step.text;
        break;
      default:
        text = step.text;
        ++position;
        break;
    }
    if (!emits) continue;
    // An empty text ends the output.
    if (text.empty()) break;
    out.push_back(std::move(text));
  }
  return out;
}

PatternElement any() { return {PatternElement::Any, {}}; }
PatternElement oneOf(std::vector<std::string> texts) { return {PatternElement::OneOf, std::move(texts)}; }
PatternElement noneOf(std::vector<std::string> texts) { return {PatternElement::NoneOf, std::move(texts)}; }
OutputStep copy() { return {OutputStep::Copy, {}}; }
OutputStep skip() { return {OutputStep::Skip, {}}; }
OutputStep replace(std::string text) { return {OutputStep::Replace, std::move(text)}; }
MappingRule rewrite(std::vector<PatternElement> pattern, std::vector<OutputStep> steps) {
  return {std::move(pattern), MappingRule::Rewrite, std::move(steps)};
}
MappingRule keep(std::vector<PatternElement> pattern) { return {std::move(pattern), MappingRule::Keep, {}}; }
MappingRule drop() { return {{}, MappingRule::Drop, {}}; }

std::array<MappingTable, 3> buildMappingTables() {
  std::array<MappingTable, 3> tables;
  MappingTable& legacy = tables[0];
  legacy.push_back(keep({noneOf({rackPresetScheme})}));
  legacy.push_back(
      rewrite({any(), oneOf({"Guitar Amps", "Bass Amps"})}, {copy(), replace("Amplifiers"), copy(), copy()}));
  legacy.push_back(rewrite({any(), oneOf({"Styles", "Songs"})}, {copy(), replace("Genres"), copy(), copy()}));
  const auto effects = [&](std::vector<std::string> second, std::string top, std::optional<std::string> renamed) {
    std::vector<OutputStep> steps = {copy(), replace(std::move(top))};
    steps.push_back(renamed ? replace(*renamed) : copy());
    legacy.push_back(rewrite({any(), oneOf({"Effects"}), oneOf(std::move(second))}, std::move(steps)));
  };
  effects({"Distorted", "Special FX"}, "Characters", std::nullopt);
  effects({"Animated"}, "Characters", "Modulated");
  effects({"Coloured"}, "Characters", "Colored");
  effects({"Remix"}, "Characters", "Mash-Up");
  effects({"Break"}, "Characters", "Rhythmic");
  effects({"Reverbs and Delays"}, "Characters", "Spacious");
  effects({"Frequency"}, "Characters", "Special FX");
  effects({"Abstract"}, "Characters", "Creative");
  effects({"Drums", "Guitar", "Vocal"}, "Input Sources", std::nullopt);
  effects({"Mix"}, "Input Sources", "Mixbus");
  effects({"Lead"}, "Input Sources", "Synth");
  effects({"Acoustic"}, "Input Sources", "Guitar");
  legacy.push_back(keep({any(), oneOf(knownTopLevelNames())}));
  legacy.push_back(drop());

  tables[1].push_back(rewrite({oneOf({rackPresetScheme}), oneOf({"FX Types"}), noneOf({""})},
                              {skip(), skip(), copy(), copy(), copy()}));
  tables[1].push_back(rewrite({oneOf({rackPresetScheme}), oneOf({"Characters"}), noneOf({""})},
                              {skip(), replace("Multi-FX"), copy(), copy()}));
  tables[1].push_back(drop());

  tables[2].push_back(
      rewrite({oneOf({rackPresetScheme}), oneOf({"Input Sources"}), noneOf({""})}, {skip(), skip(), copy()}));
  tables[2].push_back(drop());
  return tables;
}

}  // namespace

std::optional<std::vector<std::string>> mapTagPath(const MappingTable& table, const std::vector<std::string>& path) {
  for (const MappingRule& rule : table) {
    if (rule.pattern.size() > path.size()) continue;
    bool matches = true;
    for (size_t i = 0; i < rule.pattern.size() && matches; ++i) matches = elementMatches(rule.pattern[i], path[i]);
    if (!matches) continue;
    switch (rule.action) {
      case MappingRule::Rewrite:
        return rewritePath(rule.steps, path);
      case MappingRule::Keep:
        return path;
      default:
        return std::nullopt;
    }
  }
  return path;
}

const MappingTable& tagMappingTable(int32_t index) {
  static const std::array<MappingTable, 3> tables = buildMappingTables();
  static const MappingTable empty;
  return index >= 0 && index < 3 ? tables[static_cast<size_t>(index)] : empty;
}

const std::vector<std::string>& knownTopLevelNames() {
  static const std::vector<std::string> names = {"Amplifiers", "Artists",       "Characters", "FX Types",
                                                 "Genres",     "Input Sources", "UserSpace",  "curated"};
  return names;
}

bool isReservedTopLevelName(const std::string& text) { return text == "UserSpace" || text == "curated"; }

const std::vector<std::pair<std::string, std::string>>& instrumentKindTranslations() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"Bass, electric", "Bass, Electric"},
      {"Bass, acoustic", "Bass, Acoustic"},
      {"Guitar, electric", "E-Guitar"},
      {"Guitar, electric, single-coil", "E-Guitar, SC"},
      {"Guitar, electric, humbucker", "E-Guitar, Humb."},
      {"Guitar, acoustic", "Acoustic Guitar"}};
  return table;
}

std::string translateInstrumentKind(const std::string& text) {
  for (const auto& [from, to] : instrumentKindTranslations())
    if (from == text) return to;
  return text;
}

}  // namespace VL::PM::MGR
