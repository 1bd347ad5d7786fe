// The preset manager's rack preset files: loading into the instrument,
// saving over a preset, registering and indexing folders, importing,
// renaming and purging.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attribute_database_fixture.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "presets/container/items.h"
#include "presets/container/sound_library.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_stream.h"
#include "support/file_bytes.h"
#include "support/legacy_bank.h"
#include "rack/component/component.h"
#include "rack/component/component_descriptor.h"
#include "support/rack_preset_library.h"

namespace {

using namespace VL::PM::MGR;
namespace DB = VL::DB;
namespace fs = std::filesystem;

int32_t key(const char* name) { return DB::propertyKeyId(name); }

// An instrument whose whole state is one attribute.
class FakeInstrument : public PresetInstrument {
 public:
  bool writeInstrumentState(VL::GP::Document& document) override {
    if (!document.create("aq-instrument-chunk")) return false;
    document.rootElement().setAttribute("gain", gain.c_str());
    return true;
  }
  bool readInstrumentState(const VL::GP::Document& document) override {
    if (!document.rootElement().hasName("aq-instrument-chunk")) return false;
    gain = document.rootElement().getAttributeText("gain").str();
    return true;
  }
  void setEditBufferSoundInfo(const VL::PM::PRS::AQSoundInfo& info) override { soundInfos.push_back(info); }
  void applySoundObject(const VL::ORA::VLS::RackRepository* repository) override {
    ++applied;
    const auto* list = repository ? repository->firstPresetControllerAssignments() : nullptr;
    assignments = list ? *list : VL::SOUND::ControllerAssignmentList();
  }
  // A version-3 preset's rack data here is "gain=" and the gain; anything
  // else does not read.
  bool applyLegacyPreset(const Preset& preset) override {
    const std::string data(preset.rackData.begin(), preset.rackData.end());
    if (data.rfind("gain=", 0) != 0) return false;
    gain = data.substr(5);
    return true;
  }
  std::string gain = "0.5";
  std::vector<VL::PM::PRS::AQSoundInfo> soundInfos;
  int applied = 0;
  VL::SOUND::ControllerAssignmentList assignments;
};

class RackPresetFilesTest : public ampora_test::AttributeDatabaseTest {
 protected:
  RackPresetFilesTest()
      : manager((folder() / "User Rack Presets").u8string(), (folder() / "User Component Presets").u8string()),
        library(folder() / "User Rack Presets") {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    if (!VL::SOUND::soundContainerLibraryStarted()) {
      VL::SOUND::SoundLibraryIdentity identity;
      identity.applicationCode = 1;
      identity.version = {6, 3, 0, 0};
      identity.versionFlag = 1;
      VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);
    }
    open();
    for (const std::string& title : tagLevelTitles()) DB::ensureUserSet(title);
    manager.setPresetInstrument(&instrument);
    manager.presetLoadedCallbacks.subscribe([this](const std::string& name) { loaded.push_back(name); }, this);
  }

  fs::path userFolder() const { return folder() / "User Rack Presets"; }
  // A preset file written with the instrument's state.
  fs::path writePreset(const std::string& name, const std::string& gain, const std::string& sub = std::string()) {
    FakeInstrument source;
    source.gain = gain;
    ampora_test::RackPresetContent content;
    content.name = name;
    content.subFolder = sub;
    return library.write(content, &source);
  }
  static std::string text(int32_t item, const char* k) {
    std::string value;
    AQ4BrowserManager::getItemStringProperty(item, key(k), value);
    return value;
  }
  static std::vector<int32_t> rackItems() { return AQ4BrowserManager::itemsOfType(rackPresetScheme); }

  FakeInstrument instrument;
  AQ4BrowserManager manager;
  ampora_test::RackPresetLibrary library;
  std::vector<std::string> loaded;
};

TEST_F(RackPresetFilesTest, LoadingAFileAnswersItsKindOfFailureAndAppliesOnlyWholePresets) {
  // A preset with controller assignments and a sound info.
  const fs::path good = writePreset("Good", "0.75");
  {
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    ASSERT_EQ(repository.load(status, good.u16string()), 0u);
    auto* assignments = dynamic_cast<VL::SOUND::ControllerAssignments*>(repository.firstPreset()->childByKey(2));
    ASSERT_NE(assignments, nullptr);
    assignments->groups = {{"Pedal", {{"Wah", 0.0f, 1.0f, 3, 7}}}};
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.soundInfo.author = "Ana";
    repository.setMetadata(metadata);
    ASSERT_EQ(repository.saveToFile(status, good.u16string()), 0u);
  }
  // A repository without a preset.
  const fs::path empty = userFolder() / "Empty.vaqr";
  {
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    ASSERT_EQ(repository.saveToFile(status, empty.u16string()), 0u);
  }
  // A preset whose state chunk does not read.
  const fs::path damagedState = userFolder() / "Damaged.vaqr";
  {
    VL::ORA::VLS::RackRepository repository;
    ASSERT_TRUE(repository.storeInstrumentAsNewPreset(nullptr, "Damaged"));
    ASSERT_TRUE(repository.writePresetChunk(
        repository.firstPreset(), [](VL::GP::Stream& stream) { return stream.writeBytes("XML \1\0\0\0", 8) == 8; },
        false));
    uint32_t status = 0;
    ASSERT_EQ(repository.saveToFile(status, damagedState.u16string()), 0u);
  }
  // A legacy single-sound file.
  const fs::path legacy = userFolder() / "Old.pmsd";
  {
    VL::PM::PRS::PresetFormatPMSD sound;
    ASSERT_TRUE(sound.presetDocument.create("aq-instrument-chunk"));
    sound.presetDocument.rootElement().setAttribute("gain", "0.125");
    sound.soundInfo.name = "Old";
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    ASSERT_EQ(sound.write(*stream.storage()), 0);
    const std::vector<uint8_t> bytes = stream.writtenBytes();
    std::ofstream(legacy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const fs::path textFile = userFolder() / "notes.vaqr";
  { std::ofstream(textFile) << "not a preset at all"; }

  struct Case {
    fs::path path;
    bool failed;
    int32_t kind;
    std::string gainAfter;
  };
  const Case cases[] = {
      {userFolder() / "Missing.vaqr", true, FileMissing, "0.5"},
      {empty, true, NotApplicable, "0.5"},
      {damagedState, true, FileCorrupted, "0.5"},
      {textFile, true, FileMissing, "0.5"},
      {legacy, false, 0, "0.125"},
      {good, false, 0, "0.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    instrument.gain = "0.5";
    instrument.soundInfos.clear();
    instrument.applied = 0;
    loaded.clear();
    const PresetLoadResult result = manager.loadRackPresetFile(c.path.u16string());
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(instrument.gain, c.gainAfter);
    if (c.failed) {
      EXPECT_EQ(result.kind, c.kind);
      EXPECT_EQ(result.path, c.path.u16string());
      EXPECT_TRUE(loaded.empty());
      EXPECT_TRUE(instrument.soundInfos.empty());
      EXPECT_EQ(instrument.applied, 0);
    } else {
      EXPECT_EQ(loaded.size(), 1u);
      EXPECT_EQ(instrument.soundInfos.size(), 1u);
      EXPECT_EQ(instrument.applied, 1);
    }
  }
  EXPECT_EQ(loaded, std::vector<std::string>{"Good"});
  EXPECT_EQ(instrument.soundInfos[0].author, "Ana");
  ASSERT_EQ(instrument.assignments.size(), 1u);
  EXPECT_EQ(instrument.assignments[0].assignments[0].name, "Wah");

  // A file cut anywhere: an error, nothing applied, no crash.
  const std::vector<uint8_t> bytes = ampora_test::readFileBytes(good.string());
  const fs::path cut = userFolder() / "Cut.vaqr";
  for (std::size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 97) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), n);
    instrument.gain = "0.5";
    loaded.clear();
    const PresetLoadResult result = manager.loadRackPresetFile(cut.u16string());
    if (result.failed) {
      EXPECT_EQ(instrument.gain, "0.5") << n;
      EXPECT_TRUE(loaded.empty()) << n;
    }
  }
}

TEST_F(RackPresetFilesTest, LoadingAnItemUsesItsFileOrTheVersion3Library) {
  writePreset("Lead", "0.25");
  ASSERT_TRUE(
      manager.addPresetFileToDatabase(userFolder() / "Lead.vaqr", kUserPackId, true, true, false, false, true).changed);
  const int32_t lead = findItemByUrl(rackPresetUrl("Lead", kUserPackId));
  ASSERT_NE(lead, -1);
  EXPECT_FALSE(manager.loadPresetItem(lead).failed);
  EXPECT_EQ(instrument.gain, "0.25");

  // Version-3 entries: a bank file on disk holds three records (whole rack
  // data, rack data that does not read, none at all); one URL names a bank
  // that is gone. The database's URLs name the banks the manager reads.
  const fs::path bank = folder() / "Old Bank.bnk";
  const std::string clean = std::string("gain=") + "0.625";
  ampora_test::writeLegacyBank(
      bank, ampora_test::legacyBankBytes(
                3, {{"Clean", {clean.begin(), clean.end()}}, {"Broken", {1, 2, 3}}, {"Hollow", {}}}));
  auto entry = [](const std::string& url, const std::string& name) {
    const int32_t i = item(url);
    DB::setItemProperty(i, key(urlAttribute), url);
    DB::setItemProperty(i, key(nameAttribute), name);
    DB::setItemProperty(i, key(authorAttribute), std::string("Old Hand"));
    return i;
  };
  const int32_t cleanItem = entry(legacyPresetUrl(bank.string(), "Clean", 0), "Clean");
  const int32_t broken = entry(legacyPresetUrl(bank.string(), "Broken", 1), "Broken");
  const int32_t hollow = entry(legacyPresetUrl(bank.string(), "Hollow", 2), "Hollow");
  const int32_t gone = entry(legacyPresetUrl("/gone/Bank.vpb", "Clean", 2), "Gone");
  manager.legacyLibrary.registerLegacyBankPresets();
  EXPECT_EQ(loaded, std::vector<std::string>{"Lead"});
  instrument.assignments = {{"Pedal", {{"Wah", 0.0f, 1.0f, 3, 7}}}};
  loaded.clear();
  instrument.soundInfos.clear();
  instrument.applied = 0;
  struct Case {
    int32_t item;
    int32_t kind;
  };
  for (const Case& c :
       {Case{broken, FileCorrupted}, Case{hollow, NotApplicable}, Case{gone, NotApplicable}, Case{-1, NotApplicable}}) {
    const PresetLoadResult result = manager.loadPresetItem(c.item);
    EXPECT_TRUE(result.failed) << c.item;
    EXPECT_EQ(result.kind, c.kind) << c.item;
    EXPECT_TRUE(result.path.empty()) << c.item;
  }
  EXPECT_EQ(instrument.gain, "0.25") << "nothing applied";
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(instrument.soundInfos.empty());
  EXPECT_EQ(instrument.applied, 0);

  // A whole record applies: its rack data, the entry's sound info, the name
  // heard once; it brings no controller assignments, so the earlier ones go.
  EXPECT_FALSE(manager.loadPresetItem(cleanItem).failed);
  EXPECT_EQ(instrument.gain, "0.625");
  EXPECT_EQ(loaded, std::vector<std::string>{"Clean"});
  ASSERT_EQ(instrument.soundInfos.size(), 1u);
  EXPECT_EQ(instrument.soundInfos[0].author, "Old Hand");
  EXPECT_EQ(instrument.applied, 1);
  EXPECT_TRUE(instrument.assignments.empty());
}

TEST_F(RackPresetFilesTest, SavingOverAPresetWritesStateAndMetadataOrAnswersMinusOne) {
  writePreset("Crunch", "0.25");
  const int32_t crunch =
      manager.addPresetFileToDatabase(userFolder() / "Crunch.vaqr", kUserPackId, true, true, false, false, true).item;
  ASSERT_NE(crunch, -1);
  DB::setItemProperty(crunch, key(authorAttribute), std::string("Bo"));
  std::vector<std::string> written;
  manager.presetFileWrittenCallbacks.subscribe([&](const std::string& url) { written.push_back(url); }, this);

  instrument.gain = "0.9";
  EXPECT_EQ(manager.saveRackOverPreset(crunch), crunch);
  EXPECT_EQ(manager.saveRackOverPreset(-1), -1);
  EXPECT_FALSE(written.empty());
  instrument.gain = "0";
  ASSERT_FALSE(manager.loadRackPresetFile((userFolder() / "Crunch.vaqr").u16string()).failed);
  EXPECT_EQ(instrument.gain, "0.9");
  EXPECT_EQ(instrument.soundInfos.back().author, "Bo");
  EXPECT_EQ(instrument.soundInfos.back().banks, std::set<std::string>{"Ampora 4"});

  // In a folder that cannot be written: -1, the file as it was, and the
  // entry stays user content even in sound design mode.
  if (::geteuid() != 0) {
    const std::vector<uint8_t> before = ampora_test::readFileBytes((userFolder() / "Crunch.vaqr").string());
    ::chmod(userFolder().c_str(), 0555);
    manager.saveAsFactoryContent = true;
    instrument.gain = "0.1";
    EXPECT_EQ(manager.saveRackOverPreset(crunch), -1);
    ::chmod(userFolder().c_str(), 0755);
    EXPECT_EQ(ampora_test::readFileBytes((userFolder() / "Crunch.vaqr").string()), before);
    int32_t pack = 0;
    ASSERT_TRUE(AQ4BrowserManager::getItemIntProperty(crunch, key(packIdKey), pack));
    EXPECT_EQ(static_cast<uint32_t>(pack), kUserPackId);
    manager.saveAsFactoryContent = false;
  }
  // In sound design mode a saved preset becomes factory content, in its
  // file and its entry.
  manager.saveAsFactoryContent = true;
  EXPECT_EQ(manager.saveRackOverPreset(crunch), crunch);
  manager.saveAsFactoryContent = false;
  int32_t pack = 0;
  ASSERT_TRUE(AQ4BrowserManager::getItemIntProperty(crunch, key(packIdKey), pack));
  EXPECT_EQ(static_cast<uint32_t>(pack), kFactoryPackId);
  VL::ORA::VLS::RackRepository saved;
  uint32_t status = 0;
  ASSERT_EQ(saved.load(status, (userFolder() / "Crunch.vaqr").u16string()), 0u);
  EXPECT_EQ(saved.metadata().presetPackId, kFactoryPackId);
  manager.presetFileWrittenCallbacks.unsubscribe(this);
}

TEST_F(RackPresetFilesTest, NewPresetPathsStayInTheUserFolderAndNamesIgnoreCase) {
  const fs::path user = fs::u8path(manager.userRackPresetsFolder());
  struct Case {
    std::string name;
    std::string file;
  };
  const Case cases[] = {{"Clean", "Clean.vaqr"},
                        {"../x", "___x.vaqr"},
                        {"a/b", "a_b.vaqr"},
                        {"Lead: 2", "Lead_ 2.vaqr"},
                        {std::string("ctl\x01\x1f", 5), "ctl__.vaqr"},
                        {"", "_.vaqr"}};
  for (const Case& c : cases) {
    const fs::path path = manager.newRackPresetFilePath(c.name);
    EXPECT_EQ(path.parent_path(), user) << c.name;
    EXPECT_EQ(path.filename().u8string(), c.file) << c.name;
  }
  writePreset("Clean", "0.5");
  manager.addPresetFileToDatabase(userFolder() / "Clean.vaqr", kUserPackId, true, true, false, false, true);
  EXPECT_TRUE(AQ4BrowserManager::rackPresetNameExists("Clean"));
  EXPECT_TRUE(AQ4BrowserManager::rackPresetNameExists("CLEAN"));
  EXPECT_FALSE(AQ4BrowserManager::rackPresetNameExists("Clea"));
}

TEST_F(RackPresetFilesTest, FolderScansRegisterEachNameOnceWithProgressAndStop) {
  writePreset("Clean", "0.1", "A");
  writePreset("Clean", "0.2", "B");
  writePreset("clean", "0.3", "C");
  ampora_test::RackPresetContent renamed;
  renamed.name = "Inner";
  renamed.fileStem = "Outer";
  library.write(renamed);
  writePreset("Lead", "0.4");

  std::vector<float> fractions;
  EXPECT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, [&](const ScanProgress& progress) {
    EXPECT_EQ(progress.phase, 0);
    fractions.push_back(progress.fraction);
  }));
  ASSERT_EQ(fractions.size(), 5u);
  for (std::size_t i = 0; i < fractions.size(); ++i) EXPECT_FLOAT_EQ(fractions[i], float(i + 1) / 5.0f);
  EXPECT_EQ(rackItems().size(), 2u) << "Clean (in any case) and Lead; Outer's inner name differs";
  EXPECT_EQ(findItemByUrl(rackPresetUrl("Inner", kUserPackId)), -1);

  // An unchanged folder changes nothing.
  EXPECT_FALSE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));

  // A stop during the walk adds nothing.
  writePreset("Later", "0.5");
  manager.requestStop(true);
  EXPECT_FALSE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  EXPECT_EQ(findItemByUrl(rackPresetUrl("Later", kUserPackId)), -1);
  manager.requestStop(false);

  // A link loop and an unreadable folder do not hold the walk.
  fs::create_symlink(userFolder(), userFolder() / "A" / "loop");
  fs::create_directories(userFolder() / "Locked");
  ::chmod((userFolder() / "Locked").c_str(), 0);
  EXPECT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  ::chmod((userFolder() / "Locked").c_str(), 0755);
  EXPECT_NE(findItemByUrl(rackPresetUrl("Later", kUserPackId)), -1);
}

TEST_F(RackPresetFilesTest, FactoryRescansReplaceTagsButKeepUserSpaces) {
  const fs::path factory = folder() / "Factory";
  ampora_test::RackPresetLibrary factoryLibrary(factory);
  ampora_test::RackPresetContent stagePreset;
  stagePreset.name = "Stage";
  stagePreset.tags = {"RP://Amps\tClean"};
  factoryLibrary.write(stagePreset);
  const uint32_t fpk = 0x66706B20u;
  ASSERT_TRUE(manager.scanPresetFolder(factory, fpk, nullptr));
  const int32_t stage = findItemByUrl(rackPresetUrl("Stage", fpk));
  ASSERT_NE(stage, -1);
  EXPECT_TRUE(DB::itemHasAttribute(stage, "RP://Amps\tClean"));
  DB::addItemAttribute(stage, "RP://UserSpace\tMine");
  DB::addItemAttribute(stage, "RP://Stray");
  const std::vector<uint8_t> before = ampora_test::readFileBytes((factory / "Stage.vaqr").string());
  manager.scanPresetFolder(factory, fpk, nullptr);
  EXPECT_TRUE(DB::itemHasAttribute(stage, "RP://Amps\tClean"));
  EXPECT_TRUE(DB::itemHasAttribute(stage, "RP://UserSpace\tMine"));
  EXPECT_FALSE(DB::itemHasAttribute(stage, "RP://Stray"));
  EXPECT_EQ(ampora_test::readFileBytes((factory / "Stage.vaqr").string()), before)
      << "factory files are never rewritten";
}

TEST_F(RackPresetFilesTest, TagsAndOrdersWrittenIntoUserFilesComeBackAfterTheDatabaseIsRebuilt) {
  writePreset("Lead", "0.5");
  ASSERT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  const int32_t lead = findItemByUrl(rackPresetUrl("Lead", kUserPackId));
  TagPath path;
  path.kind = kRackPresetKind;
  path.levels = {"Amps", "Clean"};
  manager.defineTagPath(path, false, false, true);
  manager.addTag(lead, path, true, false, true, 4);

  DB::closeAttributeDatabase();
  fs::remove(file());
  fs::remove(file().string() + "-wal");
  open();
  for (const std::string& title : tagLevelTitles()) DB::ensureUserSet(title);
  ASSERT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  const int32_t again = findItemByUrl(rackPresetUrl("Lead", kUserPackId));
  ASSERT_NE(again, -1);
  EXPECT_TRUE(DB::itemHasAttribute(again, "RP://Amps\tClean"));
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(again, "RP://Amps\tClean"), 4);
}

TEST_F(RackPresetFilesTest, ImportsGetUniqueNamesAndTheImportTag) {
  const fs::path outside = folder() / "Outside";
  ampora_test::RackPresetLibrary elsewhere(outside);
  ampora_test::RackPresetContent crunch;
  crunch.name = "Crunch";
  elsewhere.write(crunch);
  ampora_test::RackPresetContent numbered;
  numbered.name = "Crunch3";
  elsewhere.write(numbered);
  ampora_test::RackPresetContent tagged;
  tagged.name = "Tagged";
  tagged.tags = {"RP://Amps"};
  elsewhere.write(tagged);

  const int32_t first = manager.importPreset(outside / "Crunch.vaqr", true, false, 1);
  const int32_t second = manager.importPreset(outside / "Crunch.vaqr", true, false, 1);
  manager.importPreset(outside / "Crunch3.vaqr", true, false, 1);
  manager.importPreset(outside / "Crunch3.vaqr", true, false, 1);
  const int32_t kind2 = manager.importPreset(outside / "Tagged.vaqr", true, false, 2);
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_NE(first, second);
  EXPECT_EQ(text(second, nameAttribute), "Crunch 1");
  for (const char* stem : {"Crunch", "Crunch 1", "Crunch3", "Crunch3 1"}) {
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    ASSERT_EQ(repository.load(status, (userFolder() / (std::string(stem) + ".vaqr")).u16string()), 0u) << stem;
    EXPECT_EQ(repository.firstPresetSoundInfo()->soundName, stem);
  }
  EXPECT_TRUE(DB::itemHasAttribute(first, "RP://Import"));
  // A file that already lies in the user folder is copied under a new name.
  const int32_t again = manager.importPreset(userFolder() / "Crunch.vaqr", true, false, 1);
  ASSERT_NE(again, -1);
  EXPECT_EQ(text(again, nameAttribute), "Crunch 2");
  EXPECT_TRUE(DB::itemHasAttribute(kind2, "RP://Amps"));
  EXPECT_FALSE(DB::itemHasAttribute(kind2, "RP://Import"));
}

TEST_F(RackPresetFilesTest, RenamesMoveFileAndEntryOrChangeNothing) {
  writePreset("Lead", "0.5");
  writePreset("Other", "0.5");
  ASSERT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  const int32_t lead = findItemByUrl(rackPresetUrl("Lead", kUserPackId));
  const int32_t other = findItemByUrl(rackPresetUrl("Other", kUserPackId));

  // Onto another preset's name in any case: refused, both files unchanged.
  const std::vector<uint8_t> leadBytes = ampora_test::readFileBytes((userFolder() / "Lead.vaqr").string());
  const std::vector<uint8_t> otherBytes = ampora_test::readFileBytes((userFolder() / "Other.vaqr").string());
  EXPECT_EQ(manager.renamePreset(lead, "OTHER", false), -1);
  EXPECT_EQ(manager.renamePreset(lead, "Lead", false), -1);
  EXPECT_EQ(ampora_test::readFileBytes((userFolder() / "Lead.vaqr").string()), leadBytes);
  EXPECT_EQ(ampora_test::readFileBytes((userFolder() / "Other.vaqr").string()), otherBytes);

  // Names no file can take: refused, the file and its inner name kept.
  for (const std::string& bad : {std::string("a\0b", 3), std::string("x\x01"), std::string(300, 'a')}) {
    EXPECT_EQ(manager.renamePreset(lead, bad, false), -1) << bad.size();
    EXPECT_EQ(text(lead, nameAttribute), "Lead");
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    ASSERT_EQ(repository.load(status, (userFolder() / "Lead.vaqr").u16string()), 0u);
    EXPECT_EQ(repository.firstPresetSoundInfo()->soundName, "Lead");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(userFolder()), fs::directory_iterator()), 2);

  // Only the case: the same entry and URL.
  EXPECT_EQ(manager.renamePreset(lead, "lead", false), lead);
  EXPECT_TRUE(fs::exists(userFolder() / "lead.vaqr"));
  EXPECT_EQ(text(lead, nameAttribute), "lead");

  const int32_t renamed = manager.renamePreset(lead, "Lead: Clean", false);
  ASSERT_NE(renamed, -1);
  EXPECT_EQ(text(renamed, nameAttribute), "Lead_ Clean");
  EXPECT_TRUE(fs::exists(userFolder() / "Lead_ Clean.vaqr"));
  EXPECT_FALSE(fs::exists(userFolder() / "lead.vaqr"));
  EXPECT_EQ(findItemByUrl(rackPresetUrl("lead", kUserPackId)), -1);
  EXPECT_FALSE(manager.loadPresetItem(renamed).failed);
  EXPECT_EQ(loaded.back(), "Lead_ Clean");

  // Removing entries never touches files; a purge drops entries of gone
  // files and logs them.
  AQ4BrowserLog log;
  manager.removePreset(other, log, true, false);
  EXPECT_TRUE(fs::exists(userFolder() / "Other.vaqr"));
  fs::remove(userFolder() / "Lead_ Clean.vaqr");
  EXPECT_TRUE(manager.removeMissingPresets(log));
  EXPECT_EQ(findItemByUrl(rackPresetUrl("Lead_ Clean", kUserPackId)), -1);
  ASSERT_EQ(log.actions().size(), 2u);
  EXPECT_EQ(log.actions()[0]->text, "Remove Preset: Other");
  EXPECT_EQ(log.actions()[1]->text, "Remove Preset: Lead_ Clean");
}

// Component presets of a store with one named and one unnamed bank.
class FakeStore : public ComponentPresetStore {
 public:
  std::vector<std::string> bankNames(uint32_t typeId) override {
    return typeId == 7 ? std::vector<std::string>{"", "Mine"} : std::vector<std::string>{};
  }
  std::vector<std::string> presetNames(uint32_t typeId, const std::string& bank) override {
    if (typeId != 7) return {};
    return bank.empty() ? std::vector<std::string>{"Plain"} : std::vector<std::string>{"Bright"};
  }
  std::optional<uint32_t> findPreset(uint32_t typeId, const std::string& name, const std::string& bank) override {
    if (typeId != 7 || gone.count(name) != 0) return std::nullopt;
    if ((bank.empty() && name == "Plain") || (bank == "Mine" && name == "Bright")) return kUserPackId;
    return std::nullopt;
  }
  std::set<std::string> gone;
};

class SevenDescriptor : public VL::ORA::COMP::ComponentDescriptor {
 public:
  SevenDescriptor() : ComponentDescriptor("Fuzz Seven", 7, "Drive") {}
  std::unique_ptr<VL::ORA::COMP::Component> create() const override { return nullptr; }
};

TEST_F(RackPresetFilesTest, ComponentPresetsAreIndexedAndPurgedThroughTheStore) {
  FakeStore store;
  SevenDescriptor seven;
  clearAvailableComponents();
  ASSERT_TRUE(registerAvailableComponent(&seven));
  manager.setComponentPresetStore(&store);
  std::vector<ScanProgress> progress;
  EXPECT_TRUE(manager.scanComponentPresets(true, std::string(), [&](const ScanProgress& p) { progress.push_back(p); }));
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].phase, 1);
  EXPECT_FLOAT_EQ(progress[0].fraction, 1.0f);
  const int32_t plain = findItemByUrl(componentPresetUrl("Fuzz Seven", "Default", "Plain", kUserPackId));
  const int32_t bright = findItemByUrl(componentPresetUrl("Fuzz Seven", "Mine", "Bright", kUserPackId));
  ASSERT_NE(plain, -1);
  ASSERT_NE(bright, -1);
  EXPECT_TRUE(DB::itemHasAttribute(bright, "CP://Drive\tFuzz Seven\tMine"));
  EXPECT_FALSE(manager.scanComponentPresets(true, std::string(), nullptr)) << "existing entries are not refreshed";

  // A typeless entry and a preset the store lost go; the rest stays.
  const std::string url = componentPresetUrl("X", "B", "Typeless", kUserPackId);
  const int32_t typeless = item(url);
  DB::setItemProperty(typeless, key(urlAttribute), url);
  DB::setItemProperty(typeless, key(itemTypeKey), std::string(componentPresetScheme));
  store.gone.insert("Bright");
  AQ4BrowserLog log;
  EXPECT_TRUE(manager.removeMissingPresets(log));
  EXPECT_EQ(findItemByUrl(url), -1);
  EXPECT_EQ(findItemByUrl(componentPresetUrl("Fuzz Seven", "Mine", "Bright", kUserPackId)), -1);
  EXPECT_NE(findItemByUrl(componentPresetUrl("Fuzz Seven", "Default", "Plain", kUserPackId)), -1);
  clearAvailableComponents();
}

TEST_F(RackPresetFilesTest, OlderAttributesBecomeTagsAndUnusedTagDefinitionsGo) {
  writePreset("Lead", "0.5");
  ASSERT_TRUE(manager.scanPresetFolder(userFolder(), kUserPackId, nullptr));
  const int32_t lead = findItemByUrl(rackPresetUrl("Lead", kUserPackId));
  VL::PM::PRS::AQSoundInfo info;
  info.attributes = {"Warm", "Effect"};
  EXPECT_TRUE(manager.importSoundInfoAttributesAsTags(lead, info));
  EXPECT_TRUE(DB::itemHasAttribute(lead, "RP://PEMROSE2\tWarm"));
  EXPECT_FALSE(DB::itemHasAttribute(lead, "RP://PEMROSE2\tEffect")) << "a sound-type word is no tag";

  TagPath unused = parseTagPath("RP://Amps\tClean\tBright");
  manager.defineTagPath(unused, false, false, true);
  std::vector<uint32_t> depths;
  manager.tagTreeCallbacks.subscribe([&](uint32_t depth) { depths.push_back(depth); }, this);
  manager.removeUnusedTags(true, true);
  EXPECT_FALSE(AQ4BrowserManager::isTagPathDefined(unused));
  EXPECT_FALSE(AQ4BrowserManager::isTagPathDefined(parseTagPath("RP://Amps")));
  EXPECT_TRUE(AQ4BrowserManager::isTagPathDefined(parseTagPath("RP://PEMROSE2\tWarm")));
  EXPECT_EQ(depths, std::vector<uint32_t>{1});
  manager.tagTreeCallbacks.unsubscribe(this);
}

TEST(PresetFileNameTest, UniquePathsAndValidNames) {
  ampora_test::TempFolder temp("unique-preset");
  for (const char* name : {"Crunch.vaqr", "Crunch 1.vaqr", "Crunch 3.vaqr", "Crunch3.vaqr"})
    std::ofstream(temp.path() / name) << "x";
  struct Case {
    std::string stem;
    std::string expected;
  };
  const Case cases[] = {{"Crunch", "Crunch 2.vaqr"},
                        {"Crunch 3", "Crunch 2.vaqr"},
                        {"Crunch3", "Crunch3 1.vaqr"},
                        {"Fresh", "Fresh.vaqr"}};
  for (const Case& c : cases)
    EXPECT_EQ(AQ4BrowserManager::uniquePresetPath(temp.path() / (c.stem + ".vaqr"), c.stem, ".vaqr").filename(),
              c.expected)
        << c.stem;
  EXPECT_TRUE(AQ4BrowserManager::uniquePresetPath(temp.path() / "x.vaqr", "", ".vaqr").empty());
  EXPECT_FALSE(AQ4BrowserManager::isValidPresetFileName("Lead.2"));
  EXPECT_TRUE(AQ4BrowserManager::isValidPresetFileName("Lead Two"));
  EXPECT_EQ(AQ4BrowserManager::sanitizePresetFileName("a<b>c:d\"e/f\\g|h.i?j*"), "a_b_c_d_e_f_g_h_i_j_");
}

}  // namespace
