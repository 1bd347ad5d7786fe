#pragma once

// The names under which the preset manager files presets in the attribute
// database: the scheme prefixes that tell rack presets from component
// presets, its own bookkeeping attributes (names beginning with two
// underscores), tag paths of up to three levels and their text form, the
// ordering keys of custom orders, the titles of the tag vocabularies and
// the sound-type names. Program-wide constants, read without a lock.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

}  // namespace VL::PM::MGR
