#include "presets/container/sound_info_categories.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using VL::PM::PRS::LegacyVocabulary;

namespace {

bool inGroup(const char* group, bool instrument, const char* word) {
  LegacyVocabulary which;
  if (!VL::PM::PRS::legacyGroupVocabulary(group, instrument, which)) return false;
  return VL::PM::PRS::inLegacyVocabulary(which, word);
}

}  // namespace

TEST(SoundInfoCategories, LegacyGroupsKeepOnlyTheirOwnWords) {
  VL::PM::PRS::fillLegacyVocabularies();
  VL::PM::PRS::fillLegacyVocabularies();  // again: nothing changes
  const struct {
    const char* group;
    const char* word;
    bool instrument;
    bool effect;
  } cases[] = {
      {"Instrument", "Synth", true, false},
      {"Instrument", "Synth Pad", false, false},
      {"Instrument", "piano/keys", false, false},
      {"Instrument", "Piano/Keys", true, false},
      {"Instrument", "Other", true, true},
      {"Timbre", "Slow", false, true},
      {"Timbre", "Bright", true, true},
      {"Timbre", "Dark", true, true},
      {"Timbre", "Warm", true, true},
      {"Timbre", "Cold", true, true},
      {"Timbre", "Metallic", true, true},
      {"Articulation", "Pad", true, false},
      {"Articulation", "Lead", true, true},
      {"Type", "Granular", true, true},
      {"Genre", "Rock", true, true},
      {"Genre", "rock", false, false},
      {"Mood", "Rock", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inGroup(c.group, true, c.word), c.instrument) << c.group << " / " << c.word << " (instrument)";
    EXPECT_EQ(inGroup(c.group, false, c.word), c.effect) << c.group << " / " << c.word << " (effect)";
  }
  const struct {
    LegacyVocabulary which;
    size_t size;
  } sizes[] = {
      {LegacyVocabulary::Instrument, 18},
      {LegacyVocabulary::InstrumentType, 19},
      {LegacyVocabulary::InstrumentTimbre, 19},
      {LegacyVocabulary::InstrumentArticulation, 19},
      {LegacyVocabulary::Effect, 20},
      {LegacyVocabulary::EffectType, 20},
      {LegacyVocabulary::EffectTimbre, 19},
      {LegacyVocabulary::EffectArticulation, 15},
      {LegacyVocabulary::Genre, 18},
  };
  for (const auto& s : sizes) EXPECT_EQ(VL::PM::PRS::legacyVocabulary(s.which).size(), s.size) << int(s.which);
}

TEST(SoundInfoCategories, TheTwoVocabularySetsHoldTheirTypesSubtypesAndModes) {
  // Built by the first lookup, from several threads at once.
  std::atomic<bool> go{false};
  std::vector<const VL::PM::PRS::VocabularyList*> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) {
      }
      seen[i] = VL::PM::PRS::categoryTypes(1);
    });
  go.store(true);
  for (auto& t : threads) t.join();
  for (const auto* list : seen) EXPECT_EQ(list, seen[0]);
  ASSERT_NE(seen[0], nullptr);

  const VL::PM::PRS::VocabularySet& instruments = VL::PM::PRS::categoryVocabulary(1);
  const VL::PM::PRS::VocabularySet& effects = VL::PM::PRS::categoryVocabulary(2);
  EXPECT_TRUE(VL::PM::PRS::categoryVocabulary(0).empty());
  EXPECT_EQ(VL::PM::PRS::categoryTypes(0), nullptr);
  EXPECT_EQ(VL::PM::PRS::categoryModes(3), nullptr);
  EXPECT_EQ(VL::PM::PRS::categoryTypes(1), &instruments.at("Type"));
  EXPECT_EQ(VL::PM::PRS::categorySubTypes(2), &effects.at("SubType"));
  EXPECT_EQ(VL::PM::PRS::categoryModes(2), &effects.at("Mode"));

  EXPECT_EQ(instruments.at("Type").size(), 19u);
  EXPECT_EQ(effects.at("Type").size(), 19u);
  EXPECT_EQ(instruments.at("Mode").size(), 19u);
  EXPECT_EQ(effects.at("Mode").size(), 20u);
  // "Multitrack" has the genre words as subtypes: "Rock" is a subtype of
  // set 1, found under "Multitrack".
  EXPECT_EQ(instruments.at("Multitrack").count("Rock"), 1u);
  EXPECT_EQ(instruments.at("SubType").count("Rock"), 1u);
  EXPECT_EQ(instruments.at("SubType").count("Grand Piano"), 1u);
  EXPECT_EQ(instruments.at("Type").count("piano/keys"), 0u);
  // "Vocoder" is a type of set 2 without subtypes, and no subtype list
  // names it.
  ASSERT_EQ(effects.count("Vocoder"), 1u);
  EXPECT_TRUE(effects.at("Vocoder").empty());
  EXPECT_EQ(effects.at("SubType").count("Vocoder"), 0u);
  size_t subtypes = 0;
  for (const std::string& type : effects.at("Type")) subtypes += effects.at(type).size();
  EXPECT_EQ(effects.at("SubType").size(), subtypes) << "the subtype lists of set 2 do not overlap";
  // "Granular" and "Tempo-synced" are modes of both sets, "Chord" of set 1
  // only.
  for (const char* mode : {"Granular", "Tempo-synced"}) {
    EXPECT_EQ(instruments.at("Mode").count(mode), 1u) << mode;
    EXPECT_EQ(effects.at("Mode").count(mode), 1u) << mode;
  }
  EXPECT_EQ(instruments.at("Mode").count("Chord"), 1u);
  EXPECT_EQ(effects.at("Mode").count("Chord"), 0u);
  VL::PM::PRS::buildCategoryVocabularies();  // again: the same lists
  EXPECT_EQ(VL::PM::PRS::categoryTypes(1), seen[0]);
}

TEST(SoundInfoCategories, AValueIsFoundUnderItsAttributeInTheKindsTheFlagsChoose) {
  const struct {
    const char* value;
    uint32_t flags;
    const char* attribute;
  } cases[] = {
      {"Convolution Reverb", 2, "Reverb"},
      {"Convolution Reverb", 3, "Reverb"},
      {"Convolution Reverb", 1, ""},
      {"Convolution Reverb", 0, ""},
      {"Classic Synth", 1, "Synth Misc"},
      {"Classic Synth", 2, ""},
      // Type, subtype and mode lists take no part.
      {"Reverb", 3, ""},
      {"Tempo-synced", 3, ""},
      {"convolution reverb", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VL::PM::PRS::categoryAttributeOf(c.value, c.flags), c.attribute) << c.value << " " << c.flags;
}
