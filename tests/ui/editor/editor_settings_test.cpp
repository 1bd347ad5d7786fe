// The editor's settings values, view sizes, credits text and About version,
// with the settings store and every folder in a temporary folder.

#include "ui/editor/editor_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_module.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "rack/database/database.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::ampora::gui;

class EditorSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.set("HOME", root.string());
    environment.set("XDG_CONFIG_HOME", (root / "config").string());
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_DOCUMENTS_DIR", (root / "documents").string());
    environment.set("VL_INSTALL_PREFIX", (root / "install").string());
    VL::GP::setRegistryHiveFolders(root / "config", root / "machine");
    VL::GP::registryInit("Ampora 6");
  }
  void TearDown() override {
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  static uint32_t storedDefaultViewSize() {
    VL::GP::RegistryKey key;
    uint32_t size = 0;
    if (key.open("Software\\Velorine\\Ampora 6", VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User))
      key.readUInt("DefaultViewSize", size);
    return size;
  }

  ampora_test::TempFolder folder{"ampora-editor-settings"};
  const fs::path root = folder.path();
  ampora_test::ScopedEnvironment environment;
};

TEST_F(EditorSettingsTest, ViewSizeFromTheSavedSettingsElseTheStoredDefault) {
  EXPECT_EQ(startupViewSize(0), 100) << "nothing saved, nothing stored";
  EXPECT_EQ(startupViewSize(120), 120);

  ASSERT_TRUE(saveDefaultViewSize(150));
  EXPECT_EQ(storedDefaultViewSize(), 150u);
  EXPECT_EQ(startupViewSize(0), 150) << "a later editor without a saved size";
  EXPECT_EQ(startupViewSize(110), 110) << "a saved size wins over the default";

  EXPECT_EQ(viewSizeMenuTexts(), (QStringList{"75%", "100%", "110%", "120%", "130%", "140%", "150%", "175%", "200%"}));
}

TEST_F(EditorSettingsTest, TheLibraryResetIsClearedByTheNextStart) {
  ASSERT_TRUE(requestLibraryReset());
  bool reset = false;
  EXPECT_TRUE(VL::GP::registryReadBool("ResetDatabase", false, reset));
  EXPECT_TRUE(reset);

  VL::ORA::DB::setUpPresetManagerFolders({});
  EXPECT_TRUE(VL::GP::registryReadBool("ResetDatabase", true, reset));
  EXPECT_FALSE(reset);
}

TEST_F(EditorSettingsTest, UserImpulseResponseFolder) {
  EXPECT_EQ(userImpulseResponseFolder(), QString());
  ASSERT_TRUE(setUserImpulseResponseFolder(QStringLiteral("/home/me/IRs")));
  EXPECT_EQ(userImpulseResponseFolder(), QStringLiteral("/home/me/IRs"));
  std::string stored;
  EXPECT_TRUE(VL::GP::registryReadString("UserContent", "", stored));
  EXPECT_EQ(stored, "/home/me/IRs");
}

// The groups of a credits text: the runs of names between the headings.
std::vector<std::multiset<std::string>> namesPerRun(const std::string& text) {
  std::vector<std::multiset<std::string>> runs;
  size_t start = 0;
  for (;;) {
    const size_t heading = text.find("\n\n", start);
    const std::string run = text.substr(start, heading == std::string::npos ? std::string::npos : heading - start);
    std::multiset<std::string> names;
    size_t at = 0;
    while (!run.empty()) {
      const size_t comma = run.find(", ", at);
      names.insert(run.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 2;
    }
    runs.push_back(names);
    if (heading == std::string::npos) break;
    // Skip the heading: its text and the blank lines around it.
    const size_t end = text.find("\n\n", heading + 2);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return runs;
}

TEST(EditorCredits, HeadingsReplaceTheSeparatorAndEachGroupIsShuffledOnItsOwn) {
  const CreditsGroups& groups = creditsGroups();
  ASSERT_EQ(groups.size(), 14u);
  EXPECT_EQ(groups[7], std::vector<std::string>{"\n\nSound Design:\n\n"});
  EXPECT_EQ(groups[9], std::vector<std::string>{"\n\nAmpora 5:\n\n"});
  EXPECT_EQ(groups[11], std::vector<std::string>{"\n\nAmpora 5 Sound Design:\n\n"});
  EXPECT_EQ(groups[13], std::vector<std::string>{""});

  uint32_t seed = 0;
  const std::string first = buildCreditsText(groups, [&seed] { return ++seed; });
  const std::string second = buildCreditsText(groups, [&seed] { return ++seed; });
  for (const std::string& text : {first, second}) {
    ASSERT_GE(text.size(), 2u);
    EXPECT_NE(text.substr(text.size() - 2), ", ") << text;
    EXPECT_EQ(text.find(", \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nSound Design:\n\n"), std::string::npos) << text;
  }
  // The same names per group, in another order.
  EXPECT_EQ(namesPerRun(first), namesPerRun(second));
  EXPECT_NE(first, second);
  std::multiset<std::string> team;
  for (size_t g = 0; g < 7; ++g) team.insert(groups[g].begin(), groups[g].end());
  EXPECT_EQ(namesPerRun(first).front(), team) << "the first seven groups form one run";

  // A small table: heading after names, names after a heading, the end.
  const CreditsGroups small = {{"b", "a"}, {"\nH\n"}, {"c", "d"}, {""}};
  const std::string text = buildCreditsText(small, [] { return 7u; });
  EXPECT_TRUE(text == "a, b\nH\nc, d" || text == "b, a\nH\nc, d" || text == "a, b\nH\nd, c" || text == "b, a\nH\nd, c")
      << text;
  EXPECT_FALSE(creditsText().isEmpty());
}

TEST(EditorAbout, VersionEndsInThePluginFormatWord) {
  const uint32_t before = VL::UIA::pluginFormat();
  VL::UIA::setPluginFormat(2);
  EXPECT_EQ(aboutVersionText(), QStringLiteral("6.3.0 (R0) VST"));
  VL::UIA::setPluginFormat(1);
  EXPECT_EQ(aboutVersionText(), QStringLiteral("6.3.0 (R0) Standalone"));
  VL::UIA::setPluginFormat(0);
  EXPECT_EQ(aboutVersionText(), QStringLiteral("6.3.0 (R0) undefined"));
  VL::UIA::setPluginFormat(before);
}

}  // namespace
