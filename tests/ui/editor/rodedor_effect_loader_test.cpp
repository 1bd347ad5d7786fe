// The effects library loader with stand-in libraries installed under the
// library's file name in the install folder: eight tables in index order,
// one load shared by every owner, and each way a library can fail leaves
// nothing loaded.

#include "ui/editor/rodedor_effect_loader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/shell.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::ampora::gui;

bool isNull(const RodedorEffectEntry& entry) {
  for (auto f : entry.functions)
    if (f != nullptr) return false;
  return true;
}

uintptr_t slot(const RodedorEffectEntry& entry, int k) { return reinterpret_cast<uintptr_t>(entry.functions[k]); }

class RodedorEffectLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fs::exists(VL::GP::moduleFilePath().parent_path() / "FX_x64.so"))
      GTEST_SKIP() << "an effects library lies beside the test";
    VL::GP::setRegistryHiveFolders(hives_.path() / "user", hives_.path() / "machine");
    VL::GP::registryInit("Ampora 6");
    VL::GP::registryWriteString(VL::UIA::kInstallDirSetting, install_.path().string());
  }
  void TearDown() override {
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  // Installs a stand-in (or any file) under the library's name.
  void install(const char* file) { fs::copy_file(file, library(), fs::copy_options::overwrite_existing); }
  fs::path library() const { return install_.path() / "FX_x64.so"; }
  // Whether the installed library is loaded in the process now.
  bool loaded() const {
    void* handle = ::dlopen(library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
  }
  int loadCalls() const {
    void* handle = ::dlopen(library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return -1;
    auto calls = reinterpret_cast<int (*)()>(::dlsym(handle, "fakeFxLoadCalls"));
    const int n = calls != nullptr ? calls() : -1;
    ::dlclose(handle);
    return n;
  }

  ampora_test::TempFolder hives_{"loader-hives"};
  ampora_test::TempFolder install_{"loader-install"};
};

TEST_F(RodedorEffectLoaderTest, ALibraryGivesEightTablesInIndexOrderLoadedOnceForAllOwners) {
  install(AMPORA_FAKE_FX_GOOD);
  std::shared_ptr<RodedorEffectLoader> first = getRodedorEffectLoader();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->entries().size(), 8u);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 19; ++k) ASSERT_EQ(slot(first->entries()[size_t(i)], k), 0x1000u * uintptr_t(i + 1) + k);
  const RodedorEffectEntry seven = getRodedorEffectEntry(kRodedorLex480);
  EXPECT_EQ(std::memcmp(&seven, &first->entries()[7], sizeof seven), 0);
  EXPECT_TRUE(isNull(getRodedorEffectEntry(-1)));
  EXPECT_TRUE(isNull(getRodedorEffectEntry(8)));

  // A second owner shares the first load.
  std::shared_ptr<RodedorEffectLoader> second = getRodedorEffectLoader();
  EXPECT_EQ(second, first);
  EXPECT_EQ(loadCalls(), 8);

  // The last owner gone, the library goes with it, and nothing is handed
  // out any more.
  first.reset();
  EXPECT_TRUE(loaded());
  second.reset();
  EXPECT_FALSE(loaded());
  EXPECT_TRUE(isNull(getRodedorEffectEntry(0)));
}

TEST_F(RodedorEffectLoaderTest, EveryFailureSaysWhyAndLeavesNothingLoaded) {
  struct Case {
    const char* installed;  // null: no library at all
    const char* message;
  };
  const fs::path notALibrary = install_.path() / "text.so";
  std::ofstream(notALibrary) << "not a shared object";
  const std::string text = notALibrary.string();
  const Case cases[] = {
      {AMPORA_FAKE_FX_REFUSES_INDEX_5, "Cannot load FX from library"},
      {AMPORA_FAKE_FX_NO_LOAD, "Cannot load FX Library"},
      {text.c_str(), "Cannot load FX Library"},
      {nullptr, "Cannot resolve plugin FX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(library());
    if (c.installed != nullptr) install(c.installed);
    try {
      getRodedorEffectLoader();
      ADD_FAILURE() << "the loader was made";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_FALSE(loaded());
    EXPECT_TRUE(isNull(getRodedorEffectEntry(0)));
  }

  // A good library afterwards loads as if nothing had happened.
  install(AMPORA_FAKE_FX_GOOD);
  EXPECT_EQ(getRodedorEffectLoader()->entries().size(), 8u);
}

TEST_F(RodedorEffectLoaderTest, GarbageTablesAreKeptAsTheyCameAndNeverCalled) {
  install(AMPORA_FAKE_FX_GARBAGE);
  std::shared_ptr<RodedorEffectLoader> loader = getRodedorEffectLoader();
  ASSERT_EQ(loader->entries().size(), 8u);
  for (const RodedorEffectEntry& entry : loader->entries())
    for (int k = 0; k < 19; ++k) EXPECT_EQ(slot(entry, k), uintptr_t(0xA5A5A5A5A5A5A5A5ull));
  loader.reset();
  EXPECT_FALSE(loaded());
}

}  // namespace
