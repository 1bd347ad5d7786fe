#include "presets/manager/preset_manager_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/preset_attribute_keys.h"
#include "support/private_folders.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::PM::MGR;

class PresetDatabaseStartTest : public ::testing::Test {
 protected:
  ~PresetDatabaseStartTest() override { shutdownPresetDatabase(); }

  bool start() {
    return initialisePresetDatabase({}, {}, [this] {
      fs::create_directories(folder);
      return folder;
    });
  }

  ampora_test::PrivateFolders world{"ampora-pmstart"};
  fs::path folder = world.root() / "Database";
};

TEST_F(PresetDatabaseStartTest, FirstStartMakesTheTagLevelSetsAndShutdownSavesThem) {
  EXPECT_TRUE(start()) << "a new database";
  EXPECT_TRUE(presetDatabaseOpen());
  EXPECT_TRUE(presetDatabaseCreatedAnew());
  bool rescan = false;
  VL::GP::registryReadBool("RescanDatabase", false, rescan);
  EXPECT_TRUE(rescan) << "a new database asks for a rescan";
  for (const char* title : {"RP://__Root-Level-Tags__", "RP://__First-Level-Tags__", "RP://__Second-Level-Tags__",
                            "CP://__Root-Level-Tags__", "CP://__First-Level-Tags__", "CP://__Second-Level-Tags__"})
    EXPECT_TRUE(VL::DB::userSetTitles().count(title)) << title;
  EXPECT_TRUE(isSoundTypeName("Effect"));
  EXPECT_FALSE(start()) << "already open: nothing happens";

  // A preset added now reaches the file at the shutdown's close.
  const int32_t item = VL::DB::itemForIdentifier(
      VL::DB::stringValueId(VL::DB::propertyKeyId("URL"), "AQ6://RackPreset/User/Clean", true));
  VL::DB::setItemProperty(item, VL::DB::propertyKeyId(itemTypeKey), std::string(rackPresetScheme));
  fs::remove(folder / "User.pmad");
  shutdownPresetDatabase();
  EXPECT_FALSE(VL::DB::isAttributeDatabaseOpen());
  EXPECT_TRUE(fs::exists(folder / "User.pmad")) << "saved before the close";
  shutdownPresetDatabase();  // a second shutdown does nothing

  clearPresetDatabaseCreatedAnew();
  EXPECT_FALSE(start()) << "the file exists now";
  EXPECT_FALSE(presetDatabaseCreatedAnew());
  EXPECT_TRUE(VL::DB::userSetTitles().count("CP://__Second-Level-Tags__")) << "read back from User.pmad";
  EXPECT_EQ(findItemByUrl("AQ6://RackPreset/User/Clean"), item);
}

TEST_F(PresetDatabaseStartTest, WithoutAFolderTheDatabaseStaysClosed) {
  EXPECT_FALSE(initialisePresetDatabase({}, {}, [] { return fs::path(); }));
  EXPECT_TRUE(presetDatabaseOpen());
  EXPECT_FALSE(VL::DB::isAttributeDatabaseOpen());
}

}  // namespace
