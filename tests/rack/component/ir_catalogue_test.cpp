#include "rack/component/ir_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::ORA::COMP;

class IrCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Factory content: two files at the top, one in a folder, and folders
    // that hold no file at any depth.
    const fs::path factory = content() / "Mirrovan";
    touch(factory / "Room.aqir");
    touch(factory / "Hall.aqir");
    touch(factory / "Plates" / "Bright.aqir");
    touch(factory / ".hidden.aqir");
    fs::create_directories(factory / "Empty" / "Deeper");
    touch(user() / "Mine.wav");
    VL::GP::setRegistryHiveFolders(root / "config", root / "machine");
    VL::GP::registryInit("Ampora 6");
  }
  void TearDown() override {
    rescanIrCatalogue({}, {});
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }
  static void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::path content() const { return root / "content"; }
  fs::path user() const { return root / "user irs"; }

  static std::vector<std::string> names(const IrCatalogueNode& node) {
    std::vector<std::string> out;
    for (const IrCatalogueNode& child : node.children) out.push_back(child.name);
    return out;
  }
  static std::vector<std::string> fileNames() {
    std::vector<std::string> out;
    for (const IrCatalogueNode& file : irCatalogueFiles()) out.push_back(file.name);
    return out;
  }

  ampora_test::TempFolder folder{"ampora-ir-catalogue"};
  const fs::path root = folder.path();
};

TEST_F(IrCatalogueTest, WithoutUserContentOnlyTheFactoryRootIsFilled) {
  rescanIrCatalogue(content());
  const IrCatalogueSnapshot snapshot = irCatalogueSnapshot();
  EXPECT_TRUE(snapshot.user.children.empty());
  EXPECT_EQ(names(snapshot.factory), (std::vector<std::string>{"Plates", "Hall", "Room"}))
      << "folders first, empty folders and hidden files left out";
  EXPECT_EQ(names(snapshot.factory.children[0]), std::vector<std::string>{"Bright"});
  EXPECT_EQ(snapshot.factory.children[0].number, -1);
  EXPECT_FALSE(snapshot.factory.children[0].flag);

  // The file list follows the tree; each file's number is its position.
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"Bright", "Hall", "Room"}));
  const std::vector<IrCatalogueNode> files = irCatalogueFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].number, int32_t(i));
    EXPECT_TRUE(files[i].flag);
  }
  EXPECT_EQ(fs::path(files[1].path), content() / "Mirrovan" / "Hall.aqir");

  // A reverb's own node is copied with the roots.
  const IrCatalogueSnapshot withOwn = irCatalogueSnapshot(&files[2]);
  EXPECT_EQ(withOwn.own.name, "Room");
  EXPECT_EQ(withOwn.own.number, 2);
}

TEST_F(IrCatalogueTest, TheSettingAddsTheUserRootAndARescanReplacesEverything) {
  ASSERT_TRUE(VL::GP::registryWriteString(kUserContentSetting, user().string()));
  rescanIrCatalogue(content());
  rescanIrCatalogue(content());
  IrCatalogueSnapshot snapshot = irCatalogueSnapshot();
  EXPECT_EQ(names(snapshot.user), std::vector<std::string>{"Mine"});
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"Bright", "Hall", "Room", "Mine"})) << "no file twice";

  // Folders that are gone leave empty roots; nothing throws.
  rescanIrCatalogue(root / "missing", root / "missing too");
  snapshot = irCatalogueSnapshot();
  EXPECT_TRUE(snapshot.factory.children.empty());
  EXPECT_TRUE(snapshot.user.children.empty());
  EXPECT_TRUE(irCatalogueFiles().empty());
}

TEST_F(IrCatalogueTest, ReadersCopyWhileAnotherThreadRescans) {
  std::thread scanner([this] {
    for (int i = 0; i < 50; ++i) rescanIrCatalogue(content(), user());
  });
  for (int i = 0; i < 200; ++i) {
    const std::vector<IrCatalogueNode> files = irCatalogueFiles();
    // A reader sees the state before or after a whole rescan, never half
    // of one.
    EXPECT_TRUE(files.empty() || files.size() == 4u) << files.size();
  }
  scanner.join();
  EXPECT_EQ(irCatalogueFiles().size(), 4u);
}

}  // namespace
