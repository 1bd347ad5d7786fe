#include "presets/manager/preset_attribute_keys.h"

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

}  // namespace VL::PM::MGR
