#include "presets/container/sound_library.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VL::SOUND;

void expectZeroIdentity(const SoundLibraryIdentity& identity) {
  EXPECT_EQ(identity.applicationCode, 0);
  EXPECT_EQ(identity.version.major, 0u);
  EXPECT_EQ(identity.version.minor, 0u);
  EXPECT_EQ(identity.version.micro, 0u);
  EXPECT_EQ(identity.version.fourth, 0u);
  EXPECT_EQ(identity.versionFlag, 0);
}

TEST(SoundLibraryObjects, TheIdentityIsZeroOutsideTheStartAndTheFactoryIsOneObject) {
  // Nothing started this process's library yet.
  ASSERT_FALSE(soundContainerLibraryStarted());
  expectZeroIdentity(soundLibraryIdentity());

  ItemFactory* factory = soundItemFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(soundItemFactory(), factory);
  EXPECT_NE(dynamic_cast<RepositoryFactory*>(factory), nullptr) << "the repositories' factory";

  // The start copies every field; a second start changes nothing.
  SoundLibraryIdentity identity;
  identity.applicationCode = 7;
  identity.version = {6, 3, 1, 0xFFFFFFFFu};
  identity.versionFlag = -2;
  static RepositoryFactory own;  // stays installed after the stop
  ASSERT_TRUE(startSoundContainerLibrary(own, identity));
  EXPECT_FALSE(startSoundContainerLibrary(*factory, SoundLibraryIdentity{}));
  const SoundLibraryIdentity stored = soundLibraryIdentity();
  EXPECT_EQ(stored.applicationCode, 7);
  EXPECT_EQ(stored.version.major, 6u);
  EXPECT_EQ(stored.version.minor, 3u);
  EXPECT_EQ(stored.version.micro, 1u);
  EXPECT_EQ(stored.version.fourth, 0xFFFFFFFFu);
  EXPECT_EQ(stored.versionFlag, -2);
  EXPECT_EQ(currentItemFactory(), &own);

  stopSoundContainerLibrary();
  expectZeroIdentity(soundLibraryIdentity());
  EXPECT_EQ(soundItemFactory(), factory);
}

TEST(SoundLibraryConstants, VersionSplitsAndPacks) {
  static_assert(soundLibraryVersion.major == 1 && soundLibraryVersion.minor == 7 && soundLibraryVersion.patch == 14);
  EXPECT_EQ(soundLibraryVersion.build, 0u);
  EXPECT_FALSE(soundLibraryVersion.hasBuild);
  EXPECT_EQ(packedLibraryVersion(soundLibraryVersion), 0x10700Eu);
  EXPECT_EQ(packedLibraryVersion(soundLibraryVersion), 1077262u);
  const struct {
    int32_t number;
    uint32_t major, minor, patch;
  } cases[] = {{10700014, 1, 7, 14}, {0, 0, 0, 0}, {29999999, 2, 99, 99999}, {10000001, 1, 0, 1}};
  for (const auto& c : cases) {
    const LibraryVersion v = libraryVersionFromNumber(c.number);
    EXPECT_EQ(v.major, c.major) << c.number;
    EXPECT_EQ(v.minor, c.minor) << c.number;
    EXPECT_EQ(v.patch, c.patch) << c.number;
  }
  EXPECT_EQ(kNullContentId, 0u);
}

TEST(SoundLibraryConstants, SynthCategoriesFoldForInstruments) {
  const struct {
    std::set<std::string> before;
    std::set<std::string> after;
  } cases[] = {
      {{"Synth", "Pad"}, {"Synth Pad"}},    {{"Synth", "Lead", "Pad"}, {"Synth Lead", "Pad"}},
      {{"Synth"}, {"Synth Misc"}},          {{"Synth", "Bright"}, {"Synth Misc", "Bright"}},
      {{"Lead", "Pad"}, {"Lead", "Pad"}},   {{"Organ"}, {"Organ"}},
      {{"synth", "Pad"}, {"synth", "Pad"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> categories = c.before;
    EXPECT_EQ(foldSynthCategories(categories), c.before.count("Synth") != 0);
    EXPECT_EQ(categories, c.after);
  }
}

// Knows "Guitar" with "Electric", and the name "Clean".
class FakeVocabulary : public SoundKindVocabulary {
 public:
  bool knowsCategory(const std::string& level1) const override { return level1 == "Guitar"; }
  bool knowsSubCategory(const std::string& level1, const std::string& level2) const override {
    return level1 == "Guitar" && level2 == "Electric";
  }
  bool knowsName(const std::string& name) const override { return name == "Clean"; }
};

TEST(SoundLibraryConstants, FlattenedAttributesMarkWhatTheVocabularyDoesNotKnow) {
  const FakeVocabulary vocabulary;
  const struct {
    std::vector<std::vector<std::string>> paths;
    std::vector<std::string> names;
    std::set<std::string> flat;
  } cases[] = {
      {{{"Guitar"}}, {}, {"Guitar"}},
      {{{"Bass\\Amp"}}, {}, {"\\:Bass\\\\Amp"}},
      {{{"Guitar", "Electric"}}, {}, {"Guitar", "Electric"}},
      {{{"Guitar", "Nylon"}}, {}, {"Guitar", "\\:Guitar\\:Nylon"}},
      {{{"Keys", "Electric"}}, {}, {"\\:Keys", "\\:Keys\\:Electric"}},
      {{{"Guitar", "Electric", "Strat"}}, {}, {"Guitar", "Electric", "\\:Guitar\\:Electric\\:Strat"}},
      {{}, {"Clean", "Dirty\\"}, {"Clean", "\\.Dirty\\\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(flattenSoundAttributes(c.paths, c.names, vocabulary), c.flat);
  EXPECT_EQ(escapeMarkedName("a\\b\\\\c"), "a\\\\b\\\\\\\\c");
}

TEST(SoundLibraryConstants, FlattenedPropertiesPutTheTechnicalOnesBehindTheirMarker) {
  SoundTechnicalProperties technical;
  technical.deviceTypeFlags = 0xAB;
  technical.soundType = 12;
  technical.tempo = 0x1F4;
  technical.color = "red";
  const std::map<std::string, std::string> flat = flattenSoundProperties({{"a\\b", "1"}}, {{"plain", "2"}}, technical);
  const std::map<std::string, std::string> expected = {
      {"a\\\\b", "1"},        {"plain", "2"},      {"\\@devicetypeflags", "AB"},
      {"\\@soundtype", "12"}, {"\\@tempo", "1F4"}, {"\\@color", "red"},
      {"\\@visib", ""},       {"\\@verl", ""},     {"\\@verm", ""}};
  EXPECT_EQ(flat, expected);
}

}  // namespace
