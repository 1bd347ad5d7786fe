// Rack preset files: the database information and the instrument's state.

#include "presets/manager/rack_repository.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/stream.h"
#include "presets/container/sound_library.h"
#include "support/file_bytes.h"
#include "support/rack_preset_library.h"
#include "support/temp_folder.h"

namespace {

using VL::ORA::VLS::PresetMetadata;
using VL::ORA::VLS::RackRepository;
namespace fs = std::filesystem;

// An instrument whose whole state is one attribute.
class FakeInstrument : public VL::ORA::VLS::InstrumentStateAccess {
 public:
  bool writeInstrumentState(VL::GP::Document& document) override {
    if (!document.create("aq-instrument-chunk")) return false;
    document.rootElement().setAttribute("gain", value.c_str());
    return true;
  }
  bool readInstrumentState(const VL::GP::Document& document) override {
    value = document.rootElement().getAttributeText("gain").str();
    ++reads;
    return true;
  }
  std::string value = "0.5";
  int reads = 0;
};

class RackRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    ampora_test::startSoundContainerLibrary();
  }
  std::u16string pathOf(const char* name) const { return (temp.path() / name).u16string(); }
  ampora_test::TempFolder temp{"rack-repository"};
};

PresetMetadata sampleMetadata() {
  PresetMetadata metadata;
  VL::PM::PRS::initSoundInfo(metadata.soundInfo);
  metadata.soundInfo.name = "Crunch";
  metadata.soundInfo.author = "Ana";
  metadata.presetOrdering = {{"RP://\tAmps", 3}, {"RP://\tFavourites", 7}};
  metadata.componentPackId = 1970496882;  // 'user'
  metadata.presetPackId = 1970496882;
  return metadata;
}

TEST_F(RackRepositoryTest, SavesAndLoadsThePresetAndItsDatabaseInformation) {
  FakeInstrument instrument;
  instrument.value = "0.75";
  {
    RackRepository rack;
    ASSERT_TRUE(rack.storeInstrumentAsNewPreset(&instrument, "Crunch"));
    EXPECT_FALSE(rack.storeInstrumentAsNewPreset(&instrument, "Again"));
    rack.setMetadata(sampleMetadata());
    uint32_t result = 99;
    ASSERT_EQ(rack.saveToFile(result, pathOf("Crunch.vaqr")), 0u);
  }
  PresetMetadata expected = sampleMetadata();
  VL::PM::PRS::addSoundInfoModule(expected.soundInfo, "Ampora 4", true);
  VL::PM::PRS::insertSoundInfoAttribute(expected.soundInfo, "Effect");

  for (int pass = 0; pass < 2; ++pass) {
    // A file loaded and saved again keeps its database information.
    RackRepository loaded;
    uint32_t result = 99;
    ASSERT_EQ(loaded.load(result, pathOf("Crunch.vaqr")), 0u) << pass;
    EXPECT_TRUE(loaded.databaseInfoRead());
    EXPECT_EQ(loaded.metadata().soundInfo, expected.soundInfo);
    EXPECT_EQ(loaded.metadata().presetOrdering, expected.presetOrdering);
    EXPECT_EQ(loaded.metadata().presetPackId, 1970496882u);
    EXPECT_EQ(loaded.metadata().frameworkId, 0u);
    EXPECT_EQ(loaded.firstPresetSoundInfo()->soundName, "Crunch");
    FakeInstrument fresh;
    EXPECT_TRUE(loaded.applyToInstrument(fresh));
    EXPECT_EQ(fresh.value, "0.75");
    ASSERT_EQ(loaded.saveToFile(result, pathOf("Crunch.vaqr")), 0u);
  }
}

TEST_F(RackRepositoryTest, DatabaseInformationReadingRules) {
  const struct {
    const char* name;
    const char* xml;
    std::map<std::string, uint32_t> ordering;
    uint32_t ids[3];
  } cases[] = {
      {"skips entries without a path, keeps the first of a repeated path",
       "<ampora6-database-info><preset-ordering-collection>"
       "<preset-ordering order-number='4'/><preset-ordering tag-path='' order-number='5'/>"
       "<preset-ordering tag-path='a' order-number='1'/><preset-ordering tag-path='a' order-number='2'/>"
       "<preset-ordering tag-path='b' order-number='x'/></preset-ordering-collection></ampora6-database-info>",
       {{"a", 1}, {"b", 0}},
       {9, 9, 9}},
      {"only the preset pack id: the others become 0",
       "<ampora6-database-info><other/><identifier-triple preset-pack-id='1717658484'/></ampora6-database-info>",
       {},
       {0, 0, 1717658484}},
  };
  for (const auto& c : cases) {
    VL::GP::Document document;
    ASSERT_TRUE(document.readFromString(c.xml)) << c.name;
    PresetMetadata metadata;
    metadata.frameworkId = metadata.componentPackId = metadata.presetPackId = 9;
    EXPECT_TRUE(VL::ORA::VLS::readDatabaseInfo(document, metadata)) << c.name;
    EXPECT_EQ(metadata.presetOrdering, c.ordering) << c.name;
    EXPECT_EQ(metadata.frameworkId, c.ids[0]) << c.name;
    EXPECT_EQ(metadata.componentPackId, c.ids[1]) << c.name;
    EXPECT_EQ(metadata.presetPackId, c.ids[2]) << c.name;
  }
  PresetMetadata untouched = sampleMetadata();
  EXPECT_FALSE(VL::ORA::VLS::readDatabaseInfo(VL::GP::Document(), untouched));
  EXPECT_EQ(untouched.presetOrdering, sampleMetadata().presetOrdering);
}

TEST_F(RackRepositoryTest, DamagedChunksChangeNothing) {
  FakeInstrument instrument;
  RackRepository rack;
  ASSERT_TRUE(rack.storeInstrumentAsNewPreset(&instrument, "P"));
  rack.setMetadata(sampleMetadata());
  // Damage both chunks: the state and the database information no longer
  // read as XML blocks.
  rack.writePresetChunk(
      rack.firstPreset(), [](VL::GP::Stream& s) { return s.writeUInt32(1) == 4; }, false);
  ASSERT_TRUE(rack.writeBinaryChunk(
      VL::SOUND::HBinaryChunkItem(rack.root().childAt(0)), [](VL::GP::Stream& s) { return s.writeUInt32(7) == 4; },
      false));
  uint32_t result = 99;
  ASSERT_EQ(rack.saveToFile(result, pathOf("Damaged.vaqr")), 0u);
  const std::vector<uint8_t> saved = ampora_test::readFileBytes((temp.path() / "Damaged.vaqr").string());

  RackRepository loaded;
  ASSERT_EQ(loaded.load(result, pathOf("Damaged.vaqr")), 0u);
  EXPECT_FALSE(loaded.databaseInfoRead());
  FakeInstrument target;
  target.value = "unchanged";
  EXPECT_FALSE(loaded.applyToInstrument(target));
  EXPECT_EQ(target.value, "unchanged");
  EXPECT_EQ(target.reads, 0);
  // Saved again without new metadata, the unreadable chunk is written back
  // as it was instead of an empty record.
  ASSERT_EQ(loaded.saveToFile(result, pathOf("Again.vaqr")), 0u);
  EXPECT_EQ(ampora_test::readFileBytes((temp.path() / "Again.vaqr").string()).size(), saved.size());
  RackRepository reloaded;
  ASSERT_EQ(reloaded.load(result, pathOf("Again.vaqr")), 0u);
  EXPECT_FALSE(reloaded.databaseInfoRead());
}

}  // namespace
