#include "app/shell.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <QString>

#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::UIA;

namespace {

using VL::GP::utf8ToWide;

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

using ampora_test::TempFolder;

TEST(PluginLibrary, FileNames) {
  EXPECT_EQ(pluginLibraryFileName("FX", 1), "FX_x64.so");
  EXPECT_EQ(pluginLibraryFileName("FX", 2), "FX64.so");
  EXPECT_EQ(pluginLibraryFileName("FX", 0), "FX_x64.so");
}

TEST(PluginLibrary, SearchOrderIsModuleFolderThenInstallFolder) {
  TempFolder a, b;
  const std::vector<fs::path> folders{a.path(), b.path()};
  EXPECT_TRUE(resolvePluginLibraryPathIn(folders, "FX", 1).empty());

  touch(b.path() / "FX_x64.so");
  touch(a.path() / "FX_x64D.so");  // a debug build is never preferred, nor taken
  EXPECT_EQ(resolvePluginLibraryPathIn(folders, "FX", 1), b.path() / "FX_x64.so");
  touch(a.path() / "FX_x64.so");
  EXPECT_EQ(resolvePluginLibraryPathIn(folders, "FX", 1), a.path() / "FX_x64.so");

  // Names that would leave the folders, and relative folders, find nothing.
  fs::create_directories(a.path() / "sub");
  touch(a.path() / "sub" / "Y_x64.so");
  EXPECT_TRUE(resolvePluginLibraryPathIn({a.path() / "sub" / ".."}, "../FX", 1).empty());
  EXPECT_TRUE(resolvePluginLibraryPathIn({a.path()}, "sub/Y", 1).empty());
  EXPECT_TRUE(resolvePluginLibraryPathIn({a.path()}, "", 1).empty());
  EXPECT_TRUE(resolvePluginLibraryPathIn({fs::path("relative")}, "FX", 1).empty());
}

class PluginLibraryLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::setRegistryHiveFolders(hives_.path() / "user", hives_.path() / "machine");
    VL::GP::registryInit("Ampora 6");
  }
  void TearDown() override {
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }
  TempFolder hives_;
  TempFolder install_;
};

TEST_F(PluginLibraryLoading, FoldersComeFromTheModuleAndTheSetting) {
  const fs::path moduleFolder = VL::GP::moduleFilePath().parent_path();
  auto folders = pluginLibrarySearchFolders("Ampora 6");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], moduleFolder);

  for (const std::string& ignored : {std::string("relative/folder"), (install_.path() / "missing").string()}) {
    VL::GP::registryWriteString(kInstallDirSetting, ignored);
    EXPECT_EQ(pluginLibrarySearchFolders("Ampora 6").size(), 1u) << ignored;
  }
  VL::GP::registryWriteString(kInstallDirSetting, install_.path().string());
  folders = pluginLibrarySearchFolders("Ampora 6");
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1], install_.path());
}

TEST_F(PluginLibraryLoading, LoadsFromTheInstallFolderOrFailsClearly) {
  VL::GP::registryWriteString(kInstallDirSetting, install_.path().string());
  const fs::path moduleFolder = VL::GP::moduleFilePath().parent_path();
  if (fs::exists(moduleFolder / "FX_x64.so")) GTEST_SKIP() << "an FX library lies beside the test";

  try {
    loadPluginLibrary("FX", "Ampora 6", 1);
    FAIL() << "no library should have been found";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot resolve plugin FX");
  }
  EXPECT_TRUE(resolvePluginLibraryPath("FX", "Ampora 6", 1).empty());

  // A candidate that cannot be loaded gives a null handle, not a crash.
  fs::create_directories(install_.path() / "FX_x64.so");
  EXPECT_EQ(loadPluginLibrary("FX", "Ampora 6", 1), nullptr);
  EXPECT_FALSE(pluginLibraryLastError().empty());
  fs::remove(install_.path() / "FX_x64.so");

  // A real shared object (zlib) under the library's name.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &info), 0);
  fs::copy_file(info.dli_fname, install_.path() / "FX_x64.so");
  EXPECT_EQ(resolvePluginLibraryPath("FX", "Ampora 6", 1), utf8ToWide((install_.path() / "FX_x64.so").string()));
  PluginLibraryHandle handle = loadPluginLibrary("FX", "Ampora 6", 1);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(pluginLibrarySymbol(handle, "zlibVersion"), nullptr);
  EXPECT_EQ(pluginLibrarySymbol(handle, "noSuchSymbol"), nullptr);
  EXPECT_EQ(pluginLibrarySymbol(nullptr, "zlibVersion"), nullptr);
  unloadPluginLibrary(handle);
  unloadPluginLibrary(nullptr);
}

TEST(ShowFilesInFolder, RequestNamesTheFolderAndTheFiles) {
  TempFolder folder;
  const fs::path a = folder.path() / "a b.preset";
  const fs::path b = folder.path() / "\xC3\xA9#1.preset";
  touch(a);
  touch(b);

  ShowFilesRequest r = buildShowFilesRequest(
      {utf8ToWide(a.string()), utf8ToWide(""), utf8ToWide((folder.path() / "gone").string()), utf8ToWide(b.string())});
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.folder, folder.path());
  ASSERT_EQ(r.itemUris.size(), 2u);
  EXPECT_EQ(r.itemUris[0], "file://" + folder.path().string() + "/a%20b.preset");
  EXPECT_EQ(r.itemUris[1], "file://" + folder.path().string() + "/%C3%A9%231.preset");

  EXPECT_FALSE(buildShowFilesRequest({}).valid);
  EXPECT_FALSE(buildShowFilesRequest({utf8ToWide("bare.preset")}).valid);
  EXPECT_FALSE(buildShowFilesRequest({utf8ToWide((folder.path() / "nowhere" / "x.preset").string())}).valid);
  showFilesInFolder({});  // nothing to show: returns quietly
}

}  // namespace
