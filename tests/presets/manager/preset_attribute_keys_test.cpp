#include "presets/manager/preset_attribute_keys.h"

#include <gtest/gtest.h>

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

}  // namespace
