// The version-3 library: bank files, their preset records and the manager's
// registration of the presets that database URLs name.
#include "presets/manager/legacy_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "attribute_database_fixture.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "support/legacy_bank.h"

namespace {

using namespace VL::PM::MGR;
namespace DB = VL::DB;

using RecordSpec = ampora_test::LegacyRecordSpec;

using ampora_test::legacyBankBytes;

bool readBank(const std::vector<uint8_t>& bytes, LegacyBank& bank) {
  VL::GP::MemoryStream s;
  s.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  return readLegacyBank(bank, s);
}

TEST(LegacyBankTest, VersionsReadTheirFields) {
  for (int32_t version : {1, 2, 3, 4, 5, 6}) {
    LegacyBank bank;
    ASSERT_TRUE(readBank(legacyBankBytes(version, {{"Clean", {1, 2}}, {"", {}}, {"Lead", {}}}), bank)) << version;
    EXPECT_TRUE(bank.loaded);
    EXPECT_EQ(bank.name, "Bank");
    ASSERT_EQ(bank.records.size(), 3u);
    EXPECT_EQ(bank.records[1], nullptr) << "an empty slot";
    EXPECT_EQ(bank.records[0]->rackData, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(bank.records[0]->instrumentKind, "E-Guitar") << "translated";
    EXPECT_EQ(bank.records[0]->time, 1234u);
    EXPECT_EQ(bank.records[0]->texts.at(9), "note");
    EXPECT_EQ(bank.texts.empty(), version < 3);
    if (version >= 3) EXPECT_EQ(bank.texts.at(1), "b") << "a later key replaces an earlier one";
  }
  LegacyBank wideRecords;
  ASSERT_TRUE(readBank(legacyBankBytes(2, {{"Wide", {}}}, "Velorine Preset Bank", 3), wideRecords));
  EXPECT_EQ(wideRecords.records[0]->name, "Wide");
  EXPECT_TRUE(wideRecords.records[0]->valid);
}

TEST(LegacyBankTest, RefusedAndBrokenBanks) {
  LegacyBank wrongMagic;
  EXPECT_FALSE(readBank(legacyBankBytes(2, {{"Clean", {}}}, "Other Bank"), wrongMagic));
  EXPECT_TRUE(wrongMagic.records.empty());
  LegacyBank zero;
  EXPECT_FALSE(readBank(legacyBankBytes(0, {}), zero));

  // Cut inside the second record: the first is kept.
  std::vector<uint8_t> bytes = legacyBankBytes(3, {{"One", {}}, {"Two", {1, 2, 3, 4}}});
  bytes.resize(bytes.size() - 40);
  LegacyBank cut;
  EXPECT_FALSE(readBank(bytes, cut));
  EXPECT_FALSE(cut.loaded);
  ASSERT_FALSE(cut.records.empty());
  EXPECT_EQ(cut.records[0]->name, "One");

  // Counts and lengths far beyond the file allocate nothing and fail.
  VL::GP::MemoryStream s(VL::GP::StorageMode::ReadWrite, 0, 64);
  s.writeInt32(1);
  s.writeString("B");
  s.writeInt32(0);
  s.writeInt32(0x7fffffff);
  s.writeUInt8(1);
  s.writeInt32(1);
  s.writeString("R");
  s.writeInt32(0);
  s.writeInt32(0x7ffffff0);
  LegacyBank huge;
  EXPECT_FALSE(readBank(s.writtenBytes(), huge));
  EXPECT_LE(huge.records.size(), 1u);
}

TEST(LegacyBankTest, NamesAndUrls) {
  EXPECT_EQ(cleanLegacyPresetName("Clean "), "Clean");
  EXPECT_EQ(cleanLegacyPresetName("A\x1f"
                                  "B\t\n"),
            "A B");
  EXPECT_EQ(cleanLegacyPresetName("Caf\xc3\xa9"), "Caf") << "bytes of 128 or more count as blanks";
  EXPECT_EQ(cleanLegacyPresetName("   "), "");
  EXPECT_EQ(legacyBankPathOfUrl("AQ3://RackPreset/b/x.bank\tClean3"), "b/x.bank");
  EXPECT_EQ(legacyBankPathOfUrl("AQ3://RackPreset/a\tb\tc"), "a\tb");
  EXPECT_EQ(legacyBankPathOfUrl("AQ3://RackPreset/noTab"), "noTab");
}

TEST(LegacyPresetTest, CopiesWholeRecordsAndMetadata) {
  Preset a;
  a.name = "N";
  a.rackData = {1, 2};
  a.fifthText = "5";
  a.flag = 1;
  Preset whole;
  a.copyTo(&whole);
  EXPECT_EQ(whole.rackData, a.rackData);
  EXPECT_EQ(whole.fifthText, "5");
  a.copyTo(nullptr);
  Preset meta;
  a.copyMetadataTo(&meta);
  EXPECT_EQ(meta.name, "N");
  EXPECT_EQ(meta.flag, 1);
  EXPECT_TRUE(meta.rackData.empty());
  EXPECT_TRUE(meta.modified);
  EXPECT_EQ(meta.soundTypes.at("Guitar, acoustic"), "Acoustic Guitar");
}

class LegacyLibraryTest : public ampora_test::AttributeDatabaseTest {
 protected:
  LegacyLibraryTest() { open(); }
  void urlItem(const std::string& url) { DB::setItemProperty(item(url), DB::propertyKeyId(urlAttribute), url); }
};

TEST_F(LegacyLibraryTest, DatabaseUrlsNameTheBanksThatAreRead) {
  const std::string bankPath = (folder() / "old.bank").string();
  const std::vector<uint8_t> bytes = legacyBankBytes(3, {{"Clean ", {}}, {"", {}}, {"   ", {}}, {"Lead", {7}}});
  ampora_test::writeLegacyBank(bankPath, bytes);
  urlItem(legacyPresetUrl(bankPath, "Clean", 0));
  urlItem(legacyPresetUrl(bankPath, "Lead", 3));
  urlItem(legacyPresetUrl((folder() / "missing.bank").string(), "X", 0));
  urlItem(rackPresetUrl("Current", kUserPackId));

  AQ4BrowserManager manager{"rack", "component"};
  manager.databaseChanged();
  LegacyLibrary& library = manager.legacyLibrary;
  EXPECT_EQ(library.legacyBanks.size(), 1u) << "one read for two URLs; a missing file is not cached";
  ASSERT_EQ(library.legacyPresets.size(), 2u) << "empty slots and blank names are skipped";
  EXPECT_EQ(library.legacyPresets.count("AQ3://RackPreset/" + bankPath + "\tClean0"), 1u);
  EXPECT_EQ(library.legacyPresets.at("AQ3://RackPreset/" + bankPath + "\tLead3")->rackData, (std::vector<uint8_t>{7}));

  // Registering again reads nothing anew and keeps the entries.
  std::filesystem::remove(bankPath);
  manager.databaseChanged();
  EXPECT_EQ(library.legacyPresets.size(), 2u);
}

// Name and position join without a separator: "Clean1" at 2 and "Clean" at
// 12 share a URL, and the first record keeps it.
TEST_F(LegacyLibraryTest, ACollidingUrlKeepsItsFirstRecord) {
  std::vector<RecordSpec> records(13);
  records[2] = {"Clean1", {1}};
  records[12] = {"Clean", {2}};
  const std::vector<uint8_t> bytes = legacyBankBytes(3, records);
  const std::string bankPath = (folder() / "collide.bank").string();
  ampora_test::writeLegacyBank(bankPath, bytes);
  LegacyLibrary library;
  library.importLegacyBank(bankPath);
  ASSERT_EQ(library.legacyPresets.size(), 1u);
  EXPECT_EQ(library.legacyPresets.begin()->second->rackData, (std::vector<uint8_t>{1}));
}

}  // namespace
