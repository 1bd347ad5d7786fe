#pragma once

// The names under which the preset manager files presets in the attribute
// database: the scheme prefixes that tell rack presets from component
// presets, its own bookkeeping attributes (names beginning with two
// underscores), tag paths of up to three levels and their text form, the
// ordering keys of custom orders, the titles of the tag vocabularies and
// the sound-type names. Program-wide constants, read without a lock.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VL::GP {
class Document;
}

namespace VL::PM::MGR {

// Scheme prefixes and their kind numbers.
constexpr const char* rackPresetScheme = "RP://";
constexpr const char* componentPresetScheme = "CP://";
constexpr int32_t kRackPresetKind = 0;
constexpr int32_t kComponentPresetKind = 1;
// What a text that is neither prefix maps to.
constexpr int32_t kInvalidPresetKind = 2;

// 0 "RP://", 1 "CP://", any other number "INVALID".
const std::string& schemeForKind(int32_t kind);
// Exact, case-sensitive: "RP://" 0, "CP://" 1, anything else 2.
int32_t kindForScheme(const std::string& text);

// The preset manager's attribute keys.
constexpr const char* itemTypeKey = "__ITEM_TYPE";                   // text: "RP://" or "CP://"
constexpr const char* componentTypeIdKey = "__COMPONENTS_TABLE_ID";  // component presets: the type id
constexpr const char* packIdKey = "__PACK_ID";                       // four-character code of the content pack
constexpr const char* presetPathKey = "__PRESET_PATH";               // rack presets: the folder, UTF-8
constexpr const char* presetRatingKey = "__PRESET_RATING";
constexpr const char* modificationDateKey = "__MODIFICATION_DATE";
constexpr const char* presetOrderingPrefix = "__PRESET_ORDERING=";

// Content packs, first character in the most significant byte.
constexpr uint32_t kUserPackId = 0x75736572u;       // 'user': saved or imported by the user
constexpr uint32_t kFactoryPackId = 0x66616374u;    // 'fact'
constexpr uint32_t kUndefinedPackId = 0x756E6466u;  // 'undf': an item without "__PACK_ID"
// The pack of an item: its stored "__PACK_ID", 'undf' when it has none.
uint32_t packIdOf(std::optional<int32_t> stored);
bool isUserPack(uint32_t packId);
// Any pack but 'user' and 'undf'.
bool isFactoryPack(uint32_t packId);

// Tag paths: a scheme prefix and up to three levels (texts without tabs),
// written as the prefix followed by the levels joined by one tab.
constexpr const char* tagSeparator = "\t";
constexpr size_t tagSeparatorLength = std::char_traits<char>::length(tagSeparator);
constexpr size_t kMaxTagDepth = 3;

struct TagPath {
  // kRackPresetKind, kComponentPresetKind, or kInvalidPresetKind for the
  // empty path.
  int32_t kind = kInvalidPresetKind;
  std::vector<std::string> levels;

  size_t depth() const { return levels.size(); }
  // The prefix and the levels joined by tabs; "" for the empty path.
  std::string text() const;
  bool operator==(const TagPath& other) const { return kind == other.kind && levels == other.levels; }
};

// A text beginning with "RP://" or "CP://" gives a path of that kind: an
// empty rest has depth 0, a rest without a tab depth 1, with one tab depth
// 2, with more tabs depth 3 (the third level ends at the third tab; the rest
// is dropped). Any other text gives the empty path of depth 0.
TagPath parseTagPath(const std::string& text);

// Splits a text at every "\t+\t" into tag texts and inserts them into the
// set; a text without the separator gives itself.
constexpr const char* tagPathListSeparator = "\t+\t";
void splitTagPathList(const std::string& text, std::set<std::string>& out);

// The attribute that keeps an item's position in the custom order of a tag
// path: "__PRESET_ORDERING=" and the path's text with the character at index
// 2 (the colon of the prefix) turned into a full stop when the text is
// longer than two characters.
std::string orderingKey(const std::string& tagPathText);
// The tag path's text of an ordering key; false for an attribute name that
// is no ordering key.
bool tagPathOfOrderingKey(const std::string& attributeName, std::string& tagPathText);

// Tag-level keys; for each prefix the attribute database holds three named
// sets titled prefix + key, listing the tag paths of depth 1, 2 and 3.
constexpr const char* rootLevelTagsKey = "__Root-Level-Tags__";
constexpr const char* firstLevelTagsKey = "__First-Level-Tags__";
constexpr const char* secondLevelTagsKey = "__Second-Level-Tags__";
// The title of the set of tag paths of `depth` (1 to 3) of a kind; "" for a
// depth or kind without one.
std::string tagLevelTitle(int32_t kind, size_t depth);
// The six titles in the order they are registered as attribute names at
// start: "RP://" with the three keys, then "CP://" with them.
const std::array<std::string, 6>& tagLevelTitles();

// The eleven sound-type names, filled on first use and only read after.
const std::set<std::string>& soundTypeNames();
bool isSoundTypeName(const std::string& text);

// Level entries of the preset manager's built-in tag patterns.
const std::vector<std::string>& rackRootLevel();  // {"RP://"}
const std::vector<std::string>& emptyTextList();  // {""}

// Preset URLs: the "URL" text of an item, which is also its identity.
constexpr const char* rackPresetUrlPrefix = "AQ6://RackPreset/";
constexpr const char* componentPresetUrlPrefix = "AQ3://ComponentPreset/";
// Rack presets of the version-3 library: in memory only, never a file.
constexpr const char* legacyRackPresetUrlPrefix = "AQ3://RackPreset/";
// Rack presets of the previous generation: read, never made.
constexpr const char* previousRackPresetUrlPrefix = "AQ5://RackPreset/";
constexpr const char* userLocation = "User/";
constexpr const char* factoryLocation = "Factory/";
// The bank of the sound info of a rack preset the browser creates.
constexpr const char* defaultBankName = "Ampora 4";

// The content-pack catalogue as the URL builders see it: the name of an
// installed pack, none for an id it does not know. The application sets it
// at start; until then every pack is unknown.
using ContentPackNameLookup = std::function<std::optional<std::string>(uint32_t packId)>;
void setContentPackNameLookup(ContentPackNameLookup lookup);
// "User/" for 'user'; otherwise "Factory/" followed by the pack's name and
// "/" when the catalogue knows the pack.
std::string presetLocation(uint32_t packId);
std::string rackPresetUrl(const std::string& presetName, uint32_t packId);
std::string componentPresetUrl(const std::string& componentName, const std::string& bankName,
                               const std::string& presetName, uint32_t packId);
// "AQ3://RackPreset/" + bank path + tab + name + position in decimal.
std::string legacyPresetUrl(const std::string& bankPath, const std::string& presetName, uint32_t position);
// The item whose "URL" is the text, letter case ignored; -1 when none (the
// text may be interned as a side effect).
int32_t findItemByUrl(const std::string& url);
// Sets "framework-id", "component-pack-id" and "preset-pack-id" of the
// document's root element as decimal texts; nothing without a root.
void setPackIds(VL::GP::Document& document, uint32_t frameworkId, uint32_t componentPackId, uint32_t presetPackId);

// Mapping tables between tag paths and the category vocabulary of earlier
// generations. A path is a list of texts: the scheme, then the levels.
struct PatternElement {
  enum Kind : int32_t { Any = 0, OneOf = 1, NoneOf = 2 };
  int32_t kind = Any;
  std::vector<std::string> texts;
};
struct OutputStep {
  enum Kind : int32_t { Copy = 0, Skip = 1, Insert = 2, Replace = 3 };
  int32_t kind = Copy;
  std::string text;
};
struct MappingRule {
  enum Action : int32_t { Rewrite = 0, Keep = 1, Drop = 2 };
  std::vector<PatternElement> pattern;
  int32_t action = Keep;
  std::vector<OutputStep> steps;
};
using MappingTable = std::vector<MappingRule>;
// The first rule whose pattern matches the path's leading elements decides;
// no rule matching keeps the path. None: the path is dropped.
std::optional<std::vector<std::string>> mapTagPath(const MappingTable& table, const std::vector<std::string>& path);
// 0: legacy category path to current tag path; 1: tag path to the sound
// info's effect categories; 2: tag path to its input-source category. Built
// once on first use; an index outside 0..2 gives an empty table.
const MappingTable& tagMappingTable(int32_t index);
// The first level of the current hierarchy, with the reserved names last.
const std::vector<std::string>& knownTopLevelNames();
// "UserSpace" and "curated".
bool isReservedTopLevelName(const std::string& text);
// The instrument kind of earlier generations in today's words; other texts
// unchanged.
std::string translateInstrumentKind(const std::string& text);
const std::vector<std::pair<std::string, std::string>>& instrumentKindTranslations();

}  // namespace VL::PM::MGR
