// Stored settings, the UI database and the start-up of the preset folders.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component_audio_base.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::EmptyRegistry;
using ampora_test::RackDocumentTest;
using ampora_test::RackWorld;
namespace fs = std::filesystem;

TEST_F(RackDocumentTest, TogglesWriteTheOppositeOfTheStoredValueOrOfTheDefault) {
  struct Case {
    const char* name;
    bool (VL::ORA::DB::UIDatabase::*toggle)();
    bool defaultValue;
  };
  const Case cases[] = {
      {"ShowTooltips", &VL::ORA::DB::UIDatabase::toggleShowTooltips, true},
      {"ShowLegacyComponents", &VL::ORA::DB::UIDatabase::toggleShowLegacyComponents, false},
      {"ShowSidechainInToolbar", &VL::ORA::DB::UIDatabase::toggleShowSidechainInToolbar, false},
      {"WheelForControlsEnabled", &VL::ORA::DB::UIDatabase::toggleWheelForControls, false},
      {"TouchscreenModeEnabled", &VL::ORA::DB::UIDatabase::toggleTouchscreenMode, false},
  };
  VL::ORA::DB::UIDatabase& ui = *db->uiDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool stored = c.defaultValue;
    ASSERT_FALSE(VL::GP::registryReadBool(c.name, c.defaultValue, stored));
    EXPECT_TRUE((ui.*c.toggle)());
    ASSERT_TRUE(VL::GP::registryReadBool(c.name, c.defaultValue, stored));
    EXPECT_EQ(stored, !c.defaultValue);
    EXPECT_TRUE((ui.*c.toggle)());
    VL::GP::registryReadBool(c.name, c.defaultValue, stored);
    EXPECT_EQ(stored, c.defaultValue);
  }
  VL::GP::registryWriteBool("ShowLegacyComponents", true);
  EXPECT_TRUE(VL::ORA::DB::readShowLegacyComponentsSetting());
  EXPECT_FALSE(VL::ORA::DB::readTouchscreenModeSetting());
  EXPECT_FALSE(VL::ORA::DB::readWheelForControlsSetting());

  // The mono preference: read at start-up, written when set.
  EXPECT_TRUE(components().tavexDefaultMono());
  components().setTavexDefaultMono(false);
  bool mono = true;
  VL::GP::registryReadBool("Tavex Components Default To Mono", true, mono);
  EXPECT_FALSE(mono);
  EmptyRegistry fresh;
  fresh.startUp();
  EXPECT_FALSE(fresh.tavexDefaultMono());
}

TEST_F(RackDocumentTest, TheUiDatabaseReadsBothLayoutsAndItsChunk) {
  VL::ORA::DB::UIDatabase& ui = *db->uiDatabase();
  EXPECT_EQ(ui.viewSize(), 0);
  EXPECT_EQ(ui.editorHeight(), 0);
  EXPECT_TRUE(ui.browserVisible());

  VL::GP::Document current;
  ASSERT_TRUE(current.readFromString(
      "<root><uidatabase formmanager=\"false\" viewsize=\"3\" editorheight=\"640\" browservisible=\"false\"/></root>"));
  ui.readXml(current.rootElement());
  EXPECT_EQ(ui.viewSize(), 3);
  EXPECT_EQ(ui.editorHeight(), 640);
  EXPECT_FALSE(ui.browserVisible());

  // The older layout goes whole to the pending editor-layout data.
  VL::GP::Document older;
  ASSERT_TRUE(older.readFromString(
      "<root><uidatabase formmanager=\"true\" viewsize=\"9\"><form name=\"main\"/></uidatabase></root>"));
  ui.readXml(older.rootElement());
  EXPECT_EQ(ui.viewSize(), 3);
  EXPECT_TRUE(ui.formManagerDataPending());
  const std::string pending = ui.pendingFormManagerData().toString();
  EXPECT_NE(pending.find("pending-formmanager-data"), std::string::npos);
  EXPECT_NE(pending.find("<form name=\"main\"/>"), std::string::npos) << pending;

  // The chunk: one block of tag 2 with one byte, read back to its end.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  ui.writeChunk(stream);
  stream.writeUInt32(0xABCD1234u);
  stream.seek(0, 0);
  ui.readChunk(stream);
  EXPECT_EQ(stream.readUInt32(), 0xABCD1234u) << "the reader stops at the block's end";

  // An empty listener is not kept; posting reaches the listeners in key
  // order.
  std::vector<int> calls;
  ui.addMessageListener(0, [&](const std::string&, const std::string&) { calls.push_back(0); });
  ui.addMessageListener(5, {});
  ui.addMessageListener(9, [&](const std::string&, const std::string&) { calls.push_back(9); });
  ui.postMessage("text", "title");
  EXPECT_EQ(calls, (std::vector<int>{0, 9}));
}

TEST_F(RackDocumentTest, DefaultInputSettingsComeFromTheSettingsOrTheParameters) {
  VL::ORA::COMP::ComponentAudioBase* header = rack().headerComponent()->audio();
  auto flag = [&](const char* id) { return header->findParameter(id)->asBool(); };
  // Nothing stored: every header parameter takes its own default.
  header->findParameter("G")->setValue(false);
  header->findParameter("RC")->setValue(true);
  db->soundDatabase()->applyDefaultInputSettings();
  EXPECT_TRUE(flag("G"));
  EXPECT_FALSE(flag("RC"));
  EXPECT_FALSE(db->soundDatabase()->stereoInput()) << "left on, right off";
  EXPECT_FALSE(rack().takesStereoInput(38000));

  // Stored: taken over; storing writes the present values.
  VL::GP::registryWriteBool("Default Right Channel", true);
  VL::GP::registryWriteBool("Default Limiter", false);
  db->soundDatabase()->applyDefaultInputSettings();
  EXPECT_TRUE(flag("RC"));
  EXPECT_FALSE(flag("L"));
  EXPECT_TRUE(db->soundDatabase()->stereoInput());
  // New components follow the stereo input, but for the amplifiers the
  // mono preference keeps in mono.
  EXPECT_TRUE(rack().takesStereoInput(38000));
  EXPECT_FALSE(rack().takesStereoInput(150000));
  header->findParameter("G")->setValue(false);
  db->soundDatabase()->storeDefaultInputSettings();
  bool gate = true;
  EXPECT_TRUE(VL::GP::registryReadBool("Default Gate", true, gate));
  EXPECT_FALSE(gate);

  // The global metronome: a change is stored, the same value changes
  // nothing.
  db->soundDatabase()->setGlobalMetronome(true);
  EXPECT_TRUE(db->soundDatabase()->globalMetronome());
  db->soundDatabase()->setGlobalMetronome(false);
  EXPECT_FALSE(db->soundDatabase()->globalMetronome());
}

// ---------------------------------------------------------------------------
// Start-up of the preset folders and settings

TEST(PresetManagerFolders, RescanIsRequestedWhenTheVersionTheDatabaseOrTheManagerSaySo) {
  struct Case {
    const char* what;
    bool storedVersionCurrent;
    bool userDatabasePresent;
    bool managerAsks;
    bool rescan;
  };
  const Case cases[] = {{"nothing changed", true, true, false, false},
                        {"the manager asks", true, true, true, true},
                        {"another version", false, true, false, true},
                        {"no user database", true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RackWorld world;
    RackWorld::writeFile(world.common() / "Database" / "aq6db" / "entries", "factory");
    RackWorld::writeFile(world.common() / "Database" / "User.pmad", "definitions");
    RackWorld::writeFile(world.common() / "Controller Assignments" / "Controller Assignments.shm", "factory");
    if (c.storedVersionCurrent) VL::GP::registryWriteInt("version", VL::ORA::DB::kProductSettingsVersion);
    if (c.userDatabasePresent) RackWorld::writeFile(world.local() / "Database" / "aq6db" / "entries", "user");

    VL::ORA::DB::setUpPresetManagerFolders([&] { return c.managerAsks; });

    bool rescan = false;
    EXPECT_EQ(VL::GP::registryReadBool("RescanDatabase", false, rescan), c.rescan);
    EXPECT_EQ(rescan, c.rescan);
    int32_t version = 0;
    VL::GP::registryReadInt("version", 0, version);
    EXPECT_EQ(version, VL::ORA::DB::kProductSettingsVersion);
    EXPECT_EQ(VL::ORA::DB::userDatabaseRestored(), !c.userDatabasePresent);
    EXPECT_EQ(RackWorld::readFile(world.local() / "Database" / "aq6db" / "entries"),
              c.userDatabasePresent ? "user" : "factory");
    std::string directory;
    VL::GP::registryReadString("Ampora 6 PresetManagerDirectory", "", directory);
    EXPECT_EQ(fs::path(directory), world.local() / "Database");
    EXPECT_TRUE(fs::is_directory(world.root / "documents" / "Velorine" / "User Content" / "Ampora 6" / "Rack Presets"));
    EXPECT_TRUE(
        fs::is_directory(world.root / "documents" / "Velorine" / "User Content" / "Ampora 6" / "Component Presets"));
    EXPECT_EQ(RackWorld::readFile(world.local() / "Controller Assignments.shm"), "factory");
    VL::ORA::DB::clearUserDatabaseRestored();
  }
}

TEST(PresetManagerFolders, AResetRecreatesTheDatabaseFolderAndTouchesNothingOutsideIt) {
  RackWorld world;
  RackWorld::writeFile(world.common() / "Database" / "aq6db" / "entries", "factory");
  RackWorld::writeFile(world.common() / "Database" / "User.pmad", "definitions");
  VL::GP::registryWriteInt("version", VL::ORA::DB::kProductSettingsVersion);
  VL::GP::registryWriteBool("ResetDatabase", true);
  const fs::path database = world.local() / "Database";
  RackWorld::writeFile(database / "aq6db" / "entries", "user");
  RackWorld::writeFile(database / "stale.tmp", "stale");
  // What lies beside the folder, and what a link inside it points at, stay.
  RackWorld::writeFile(world.local() / "Controller Assignments.shm", "mine");
  RackWorld::writeFile(world.root / "elsewhere" / "keep.txt", "keep");
  fs::create_directory_symlink(world.root / "elsewhere", database / "link");

  VL::ORA::DB::setUpPresetManagerFolders({});

  bool reset = true;
  EXPECT_TRUE(VL::GP::registryReadBool("ResetDatabase", true, reset));
  EXPECT_FALSE(reset);
  bool rescan = false;
  VL::GP::registryReadBool("RescanDatabase", false, rescan);
  EXPECT_TRUE(rescan);
  EXPECT_TRUE(VL::ORA::DB::userDatabaseRestored());
  EXPECT_EQ(RackWorld::readFile(database / "aq6db" / "entries"), "factory");
  EXPECT_EQ(RackWorld::readFile(database / "User.pmad"), "definitions");
  EXPECT_FALSE(fs::exists(database / "stale.tmp"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(database / "link")));
  EXPECT_EQ(RackWorld::readFile(world.root / "elsewhere" / "keep.txt"), "keep");
  EXPECT_EQ(RackWorld::readFile(world.local() / "Controller Assignments.shm"), "mine");
  VL::ORA::DB::clearUserDatabaseRestored();

  // A "Database" that is itself a link is replaced by a folder of its own.
  fs::remove_all(database);
  fs::create_directory_symlink(world.root / "elsewhere", database);
  EXPECT_TRUE(VL::ORA::DB::restoreUserDatabase(true));
  EXPECT_FALSE(fs::is_symlink(database));
  EXPECT_EQ(RackWorld::readFile(world.root / "elsewhere" / "keep.txt"), "keep");
  EXPECT_EQ(RackWorld::readFile(database / "aq6db" / "entries"), "factory");
}
