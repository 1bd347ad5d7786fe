#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::GP;

namespace {

class KnownFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.path() / "home";
    env.set("HOME", home.string());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR",
                             "XDG_PICTURES_DIR", "XDG_DESKTOP_DIR", "VL_INSTALL_PREFIX", "VL_MACHINE_DATA_DIR"}) {
      env.unset(name);
    }
  }
  void writeUserDirs(const fs::path& configHome, const std::string& text) {
    fs::create_directories(configHome);
    std::ofstream(configHome / "user-dirs.dirs") << text;
  }

  ampora_test::TempFolder dir{"vl-folders"};
  ampora_test::ScopedEnvironment env;
  fs::path home;
};

}  // namespace

TEST_F(KnownFoldersTest, DefaultsLieInTheHomeFolder) {
  EXPECT_EQ(getHomeFolder(), home);
  EXPECT_EQ(getKnownFolder(KnownFolder::Profile), home);
  EXPECT_EQ(getDocumentsFolder(), home / "Documents");
  EXPECT_EQ(getMusicFolder(), home / "Music");
  EXPECT_EQ(getPicturesFolder(), home / "Pictures");
  EXPECT_EQ(getDesktopFolder(), home / "Desktop");
  EXPECT_EQ(getKnownFolder(KnownFolder::RoamingAppData), home / ".config");
  EXPECT_EQ(getLocalAppDataFolder(), home / ".local" / "share");
  EXPECT_EQ(getLocalAppDataMakerFolder(), home / ".local" / "share" / "Velorine");
  EXPECT_EQ(getDocumentsMakerFolder(), home / "Documents" / "Velorine");
  EXPECT_EQ(getPublicDocumentsFolder(), fs::path("/var/lib"));
  EXPECT_EQ(getPublicDocumentsMakerFolder(), fs::path("/var/lib/Velorine"));
  EXPECT_EQ(makerFolderName(), "Velorine");
}

TEST_F(KnownFoldersTest, XdgVariablesRedirectTheFolders) {
  env.set("XDG_CONFIG_HOME", (dir.path() / "cfg").string());
  env.set("XDG_DATA_HOME", (dir.path() / "data/").string());
  env.set("XDG_MUSIC_DIR", (dir.path() / "Tunes").string());
  env.set("XDG_PICTURES_DIR", "relative/Pictures");  // not absolute: ignored
  EXPECT_EQ(getKnownFolder(KnownFolder::RoamingAppData), dir.path() / "cfg");
  EXPECT_EQ(getLocalAppDataFolder(), dir.path() / "data");
  EXPECT_EQ(getLocalAppDataMakerFolder(), dir.path() / "data" / "Velorine");
  EXPECT_EQ(getMusicFolder(), dir.path() / "Tunes");
  EXPECT_EQ(getPicturesFolder(), home / "Pictures");

  env.set("XDG_CONFIG_HOME", "not/absolute");
  EXPECT_EQ(getKnownFolder(KnownFolder::RoamingAppData), home / ".config");
}

TEST_F(KnownFoldersTest, UserDirsFileComesBeforeTheEnvironment) {
  env.set("XDG_CONFIG_HOME", (dir.path() / "cfg").string());
  env.set("XDG_DOCUMENTS_DIR", (dir.path() / "FromEnvironment").string());
  env.set("XDG_DESKTOP_DIR", (dir.path() / "EnvDesktop").string());
  writeUserDirs(dir.path() / "cfg",
                "# written by xdg-user-dirs-update\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                "XDG_MUSIC_DIR=\"/srv/music/\"\n"
                "XDG_PICTURES_DIR=\"relative\"\n"
                "  XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
                "XDG_VIDEOS_DIR=\"$HOMEWORK\"\n");
  EXPECT_EQ(getDocumentsFolder(), home / "My \"Docs\"");
  EXPECT_EQ(getDocumentsMakerFolder(), home / "My \"Docs\"" / "Velorine");
  EXPECT_EQ(getMusicFolder(), fs::path("/srv/music"));
  EXPECT_EQ(getPicturesFolder(), home / "Pictures");         // relative entries are ignored
  EXPECT_EQ(getDesktopFolder(), dir.path() / "EnvDesktop");  // not in the file: the environment

  // Without the file, the environment holds.
  fs::remove(dir.path() / "cfg" / "user-dirs.dirs");
  EXPECT_EQ(getDocumentsFolder(), dir.path() / "FromEnvironment");
}

TEST_F(KnownFoldersTest, MachineFoldersFollowTheInstallPrefix) {
  env.set("VL_INSTALL_PREFIX", "/opt/velorine/");
  env.set("VL_MACHINE_DATA_DIR", (dir.path() / "shared").string());
  EXPECT_EQ(getKnownFolder(KnownFolder::ProgramFiles), fs::path("/opt/velorine/lib"));
  EXPECT_EQ(getProgramFilesMakerFolder(), fs::path("/opt/velorine/lib/Velorine"));
  EXPECT_EQ(getCommonProgramFilesFolder(), fs::path("/opt/velorine/share"));
  EXPECT_EQ(getCommonProgramFilesMakerFolder(), fs::path("/opt/velorine/share/Velorine"));
  EXPECT_EQ(getCommonProgramFilesX86MakerFolder(), fs::path("/opt/velorine/share/Velorine"));
  EXPECT_EQ(getPublicDocumentsMakerFolder(), dir.path() / "shared" / "Velorine");

  // Without the variable: the prefix of the module's "lib" folder, else the
  // build tree the module runs from (this test program's), else /usr/local.
  env.unset("VL_INSTALL_PREFIX");
  EXPECT_EQ(getKnownFolder(KnownFolder::ProgramFiles), fs::path(AMPORA_BINARY_DIR) / "lib");
  EXPECT_EQ(getCommonProgramFilesFolder(), fs::path(AMPORA_BINARY_DIR) / "share");
}

TEST_F(KnownFoldersTest, HomeFallsBackToTheAccountEntry) {
  env.set("HOME", "relative/home");
  const fs::path fromAccount = getHomeFolder();
  EXPECT_TRUE(fromAccount.is_absolute());
  env.unset("HOME");
  EXPECT_EQ(getHomeFolder(), fromAccount);
  EXPECT_EQ(getDocumentsFolder(), fromAccount / "Documents");
}

TEST(KnownFolderNames, MakerFolderNameIsAppendedAsOneComponent) {
  using DETAIL::appendFolderName;
  EXPECT_EQ(appendFolderName("/data", "Velorine"), fs::path("/data/Velorine"));
  EXPECT_EQ(appendFolderName("/data/", "Velorine"), fs::path("/data/Velorine"));
  EXPECT_EQ(appendFolderName("/data", "/Velorine"), fs::path("/data/Velorine"));
  EXPECT_EQ(appendFolderName("/data", ""), fs::path("/data"));
  EXPECT_EQ(appendFolderName("", "Velorine"), fs::path("Velorine"));
}

TEST_F(KnownFoldersTest, WithoutAnyHomeTheFoldersRaiseTheirErrors) {
  // Needs a user without an account entry: only root can become one.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to a user without an account entry";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("HOME");
    if (setgid(54321) != 0 || setuid(54321) != 0) _exit(10);
    int result = 0;
    try {
      getHomeFolder();
      result |= 1;
    } catch (const fs::filesystem_error& e) {
      if (std::string(e.what()).find("Home folder cannot be inferred") == std::string::npos) result |= 2;
    }
    try {
      getDocumentsMakerFolder();
      result |= 4;
    } catch (const fs::filesystem_error& e) {
      if (std::string(e.what()).find("Could not retrieve known folder path") == std::string::npos) result |= 8;
      if (e.code()) result |= 16;
    }
    // Folders outside the home folder still answer.
    try {
      getCommonProgramFilesFolder();
    } catch (...) {
      result |= 32;
    }
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
