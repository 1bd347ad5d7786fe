#include "rack/database/temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/registry.h"
#include "platform/stream.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::ORA::DB;

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "data");
    environment.set("HOME", root.string());
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_CONFIG_HOME", (root / "config").string());
    VL::GP::setRegistryHiveFolders(root / "config", root / "machine");
    VL::GP::registryInit("Ampora 6");
  }
  void TearDown() override {
    deleteLoggedTempFiles();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }
  fs::path defaultFolder() const { return root / "data" / "Ampora 6" / "Temp"; }

  ampora_test::TempFolder folder{"ampora-temp-files"};
  const fs::path root = folder.path();
  ampora_test::ScopedEnvironment environment;
};

TEST_F(TempFolderTest, TheSettingNamesTheFolderOnlyWhenItExists) {
  struct Case {
    const char* what;
    std::string setting;
    bool settingUsed;
  };
  fs::create_directories(root / "mine");
  const Case cases[] = {{"no setting", "", false},
                        {"an existing folder", (root / "mine").string(), true},
                        {"a missing folder", (root / "missing").string(), false},
                        {"a relative path", "mine", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setting.empty())
      VL::GP::registryDeleteValue("TempDir");
    else
      VL::GP::registryWriteString("TempDir", c.setting);
    EXPECT_TRUE(initTempFolder());
    EXPECT_TRUE(tempFolderUsable());
    EXPECT_EQ(tempFolderPath(), c.settingUsed ? root / "mine" : defaultFolder());
    EXPECT_TRUE(fs::is_directory(tempFolderPath()));
    const fs::path made = makeRandomFileName("raw");
    EXPECT_EQ(made.parent_path(), tempFolderPath());
    deleteLoggedTempFiles();
    EXPECT_FALSE(tempFolderUsable());
    EXPECT_TRUE(makeRandomFileName("raw").empty()) << "nothing is made while the folder is not usable";
    EXPECT_FALSE(logTempFile(made));
  }
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(TempFolderTest, TimestampedNamesCountUpWithinOneSecond) {
  ASSERT_TRUE(initTempFolder());
  // 5 March, 09:07:02 local time.
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 7;
  local.tm_sec = 2;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);

  const fs::path first = makeTimestampedFileName("TapeDeck 1 ", "wav", when);
  EXPECT_EQ(first.filename(), "TapeDeck 1  Mar  5 09-07-02.wav");
  EXPECT_EQ(first.parent_path(), defaultFolder());
  touch(first);
  const fs::path second = makeTimestampedFileName("TapeDeck 1 ", "wav", when);
  EXPECT_EQ(second.filename(), "TapeDeck 1  Mar  5 09-07-02 - 2.wav");
  touch(second);
  EXPECT_EQ(makeTimestampedFileName("TapeDeck 1 ", "wav", when).filename(), "TapeDeck 1  Mar  5 09-07-02 - 3.wav");
  // Separators in a base name never lead out of the folder.
  EXPECT_EQ(makeTimestampedFileName("../up/", "wav", when).parent_path(), defaultFolder());

  // Random names are new and distinct.
  std::set<fs::path> names;
  for (int i = 0; i < 50; ++i) {
    const fs::path made = makeRandomFileName("raw");
    EXPECT_EQ(made.extension(), ".raw");
    EXPECT_FALSE(fs::exists(made));
    touch(made);
    names.insert(made);
  }
  EXPECT_EQ(names.size(), 50u);

  deleteLoggedTempFiles();
  for (const fs::path& name : names) EXPECT_FALSE(fs::exists(name));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(fs::exists(defaultFolder() / kTempLogFileName));
}

TEST_F(TempFolderTest, ACrashedRunsFilesGoAtTheNextShutdownAndNothingOutsideTheFolder) {
  // A run that ends without shutting down leaves its files and its log.
  ASSERT_TRUE(initTempFolder());
  const fs::path orphan = makeRandomFileName("raw");
  touch(orphan);
  ASSERT_TRUE(fs::exists(defaultFolder() / kTempLogFileName));

  // The log also names things the clean-up must leave alone.
  fs::create_directories(root / "outside");
  const fs::path outside = root / "outside" / "keep.wav";
  touch(outside);
  fs::create_directory_symlink(root / "outside", defaultFolder() / "link");
  const fs::path insideFolder = defaultFolder() / "sub";
  fs::create_directories(insideFolder);
  touch(defaultFolder() / "unlogged.wav");
  for (const fs::path& p : {outside, defaultFolder() / ".." / "Temp" / ".." / "keep.txt",
                            defaultFolder() / "link" / "keep.wav", insideFolder, fs::path("relative.wav")})
    EXPECT_TRUE(logTempFile(p));
  touch(root / "data" / "Ampora 6" / "keep.txt");

  // The next run: a fresh start, files of its own, an orderly end.
  ASSERT_TRUE(initTempFolder());
  const fs::path own = makeRandomFileName("raw");
  touch(own);
  deleteLoggedTempFiles();
  EXPECT_FALSE(fs::exists(orphan)) << "the earlier run's file is gone";
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(root / "data" / "Ampora 6" / "keep.txt"));
  EXPECT_TRUE(fs::is_directory(insideFolder));
  EXPECT_TRUE(fs::exists(defaultFolder() / "unlogged.wav"));
  EXPECT_FALSE(fs::exists(defaultFolder() / kTempLogFileName));

  // A damaged log (a length beyond its end) stops the clean-up cleanly.
  ASSERT_TRUE(initTempFolder());
  std::ofstream(defaultFolder() / kTempLogFileName, std::ios::binary) << std::string(
      "\xff\xff\xff\x7f"
      "abc",
      7);
  deleteLoggedTempFiles();
  EXPECT_FALSE(fs::exists(defaultFolder() / kTempLogFileName));
}

}  // namespace
