#include "presets/manager/preset_attribute_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <string>
#include <vector>

namespace {

using namespace VL::PM::MGR;

TEST(PresetAttributeKeys, SchemesAndKinds) {
  const struct {
    int32_t kind;
    const char* scheme;
  } kinds[] = {{0, "RP://"}, {1, "CP://"}, {2, "INVALID"}, {-1, "INVALID"}};
  for (const auto& k : kinds) EXPECT_EQ(schemeForKind(k.kind), k.scheme) << k.kind;

  const struct {
    const char* text;
    int32_t kind;
  } texts[] = {{"RP://", 0}, {"CP://", 1}, {"rp://", 2}, {"RP:/", 2}, {"RP://x", 2}, {"", 2}};
  for (const auto& t : texts) EXPECT_EQ(kindForScheme(t.text), t.kind) << t.text;
}

TEST(PresetAttributeKeys, TagPathsParseToTheirDepth) {
  const struct {
    std::string text;
    int32_t kind;
    std::vector<std::string> levels;
    std::string written;  // the text form of the parsed path
  } cases[] = {
      {"RP://", 0, {}, "RP://"},
      {"RP://curated", 0, {"curated"}, "RP://curated"},
      {"CP://Amplifiers\tGuitar Amps", 1, {"Amplifiers", "Guitar Amps"}, "CP://Amplifiers\tGuitar Amps"},
      {"RP://a\tb\tc", 0, {"a", "b", "c"}, "RP://a\tb\tc"},
      {"RP://a\tb\tc\td", 0, {"a", "b", "c"}, "RP://a\tb\tc"},
      {"RP://a\tb\tc\t", 0, {"a", "b", "c"}, "RP://a\tb\tc"},
      {"RP://a\t", 0, {"a", ""}, "RP://a\t"},
      {"XP://a", 2, {}, ""},
      {"rp://a", 2, {}, ""},
      {"", 2, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TagPath path = parseTagPath(c.text);
    EXPECT_EQ(path.kind, c.kind);
    EXPECT_EQ(path.levels, c.levels);
    EXPECT_EQ(path.depth(), c.levels.size());
    EXPECT_EQ(path.text(), c.written);
  }
  EXPECT_EQ(tagSeparatorLength, 1u);
}

TEST(PresetAttributeKeys, OrderingKeysRoundTrip) {
  const struct {
    std::string tagPath;
    std::string key;
  } cases[] = {
      {"CP://Amplifiers\tGuitar Amps", "__PRESET_ORDERING=CP.//Amplifiers\tGuitar Amps"},
      {"RP://curated", "__PRESET_ORDERING=RP.//curated"},
      {"RP", "__PRESET_ORDERING=RP"},
      {"", "__PRESET_ORDERING="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tagPath);
    EXPECT_EQ(orderingKey(c.tagPath), c.key);
    std::string back = "untouched";
    ASSERT_TRUE(tagPathOfOrderingKey(c.key, back));
    EXPECT_EQ(back, c.tagPath);
  }
  std::string untouched = "kept";
  EXPECT_FALSE(tagPathOfOrderingKey("__PRESET_RATING", untouched));
  EXPECT_FALSE(tagPathOfOrderingKey("__PRESET_ORDERING", untouched));
  EXPECT_EQ(untouched, "kept");
}

TEST(PresetAttributeKeys, PacksAndTagLevelTitles) {
  // Four-character codes, first character in the most significant byte.
  EXPECT_EQ(kUserPackId, uint32_t('u') << 24 | uint32_t('s') << 16 | uint32_t('e') << 8 | uint32_t('r'));
  EXPECT_EQ(kFactoryPackId, 0x66616374u);
  const struct {
    std::optional<int32_t> stored;
    uint32_t pack;
    bool user;
    bool factory;
  } packs[] = {{std::nullopt, 0x756E6466u, false, false},
               {int32_t(0x75736572), kUserPackId, true, false},
               {int32_t(0x66616374), kFactoryPackId, false, true},
               {int32_t(0x41513650), 0x41513650u, false, true}};
  for (const auto& p : packs) {
    EXPECT_EQ(packIdOf(p.stored), p.pack);
    EXPECT_EQ(isUserPack(packIdOf(p.stored)), p.user);
    EXPECT_EQ(isFactoryPack(packIdOf(p.stored)), p.factory);
  }

  EXPECT_EQ(tagLevelTitles(), (std::array<std::string, 6>{"RP://__Root-Level-Tags__", "RP://__First-Level-Tags__",
                                                          "RP://__Second-Level-Tags__", "CP://__Root-Level-Tags__",
                                                          "CP://__First-Level-Tags__", "CP://__Second-Level-Tags__"}));
  EXPECT_EQ(tagLevelTitle(0, 0), "");
  EXPECT_EQ(tagLevelTitle(0, 4), "");
  EXPECT_EQ(tagLevelTitle(2, 1), "");

  EXPECT_EQ(soundTypeNames().size(), 11u);
  EXPECT_TRUE(isSoundTypeName(".MID"));
  EXPECT_TRUE(isSoundTypeName("Built-In"));
  EXPECT_FALSE(isSoundTypeName("built-in"));
  EXPECT_EQ(rackRootLevel(), std::vector<std::string>{"RP://"});
  EXPECT_EQ(emptyTextList(), std::vector<std::string>{""});
}

TEST(PresetAttributeKeys, PresetUrls) {
  setContentPackNameLookup([](uint32_t id) -> std::optional<std::string> {
    if (id == 0x62617373u) return std::string("Bass");
    return std::nullopt;
  });
  const struct {
    std::string url;
    std::string expected;
  } cases[] = {
      {rackPresetUrl("Clean", kUserPackId), "AQ6://RackPreset/User/Clean"},
      {rackPresetUrl("Clean", 0x12345678u), "AQ6://RackPreset/Factory/Clean"},
      {rackPresetUrl("Clean", 0x62617373u), "AQ6://RackPreset/Factory/Bass/Clean"},
      {rackPresetUrl("Clean", kUndefinedPackId), "AQ6://RackPreset/Factory/Clean"},
      {legacyPresetUrl("B", "N", 12), "AQ3://RackPreset/B\tN12"},
      {componentPresetUrl("Type", "Bank", "Name", kUserPackId), "AQ3://ComponentPreset/User/Type\tBank\tName"},
      {componentPresetUrl("Type", "Bank", "Name", kFactoryPackId), "AQ3://ComponentPreset/Factory/Type\tBank\tName"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.url, c.expected);
  setContentPackNameLookup({});
  EXPECT_EQ(rackPresetUrl("Clean", 0x62617373u), "AQ6://RackPreset/Factory/Clean");
}

using Path = std::vector<std::string>;

TEST(PresetAttributeKeys, MappingTables) {
  const std::optional<Path> dropped;
  const struct {
    int32_t table;
    Path in;
    std::optional<Path> out;
  } cases[] = {
      {0, {"RP://", "Effects", "Coloured"}, Path{"RP://", "Characters", "Colored"}},
      {0, {"RP://", "Effects", "Distorted", "X"}, Path{"RP://", "Characters", "Distorted"}},
      {0, {"RP://", "Effects", "Remix"}, Path{"RP://", "Characters", "Mash-Up"}},
      {0, {"RP://", "Effects", "Acoustic"}, Path{"RP://", "Input Sources", "Guitar"}},
      {0, {"RP://", "Guitar Amps", "X", "Y"}, Path{"RP://", "Amplifiers", "X", "Y"}},
      {0, {"RP://", "Songs"}, Path{"RP://", "Genres"}},
      {0, {"CP://", "Whatever", "X"}, Path{"CP://", "Whatever", "X"}},
      {0, {"RP://", "UserSpace", "N"}, Path{"RP://", "UserSpace", "N"}},
      {0, {"RP://", "Effects"}, dropped},
      {0, {"RP://", "Unknown", "X"}, dropped},
      {0, {"RP://"}, dropped},
      {1, {"RP://", "FX Types", "Delay", "Tape"}, Path{"Delay", "Tape"}},
      {1, {"RP://", "Characters", "Warm"}, Path{"Multi-FX", "Warm"}},
      {1, {"RP://", "FX Types"}, dropped},
      {1, {"RP://", "FX Types", ""}, dropped},
      {1, {"CP://", "FX Types", "Delay"}, dropped},
      {2, {"RP://", "Input Sources", "Drums", "X"}, Path{"Drums"}},
      {2, {"RP://", "Genres", "Drums"}, dropped},
  };
  for (const auto& c : cases) {
    std::string in;
    for (const auto& e : c.in) in += e + "|";
    EXPECT_EQ(mapTagPath(tagMappingTable(c.table), c.in), c.out) << c.table << " " << in;
  }
  // No rule: unchanged. A step giving an empty text ends the output.
  EXPECT_EQ(mapTagPath(tagMappingTable(7), {"RP://", "A"}), (Path{"RP://", "A"}));
  EXPECT_EQ(mapTagPath(tagMappingTable(1), {"RP://", "Characters", "Warm", "", "Z"}), (Path{"Multi-FX", "Warm"}));
  EXPECT_EQ(knownTopLevelNames().size(), 8u);
  EXPECT_TRUE(isReservedTopLevelName("curated"));
  EXPECT_FALSE(isReservedTopLevelName("Genres"));
  EXPECT_EQ(translateInstrumentKind("Guitar, electric, humbucker"), "E-Guitar, Humb.");
  EXPECT_EQ(translateInstrumentKind("Banjo"), "Banjo");
}

TEST(PresetAttributeKeys, SplitTagPathLists) {
  std::set<std::string> out;
  splitTagPathList("RP://A\tB\t+\tRP://C\t+\tRP://A\tB", out);
  EXPECT_EQ(out, (std::set<std::string>{"RP://A\tB", "RP://C"}));
  out.clear();
  splitTagPathList("RP://A\t+B", out);
  EXPECT_EQ(out, (std::set<std::string>{"RP://A\t+B"}));
}

}  // namespace
