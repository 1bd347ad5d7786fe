#pragma once

// A private world of folders for one rack document: a fresh temporary folder
// holding the home folder, both settings hives, local data, documents and an
// install prefix whose "share" is the common program-files folder. The
// environment points there for the object's life, the settings hives are
// opened there, and the XML library is started.
//
//   ampora_test::PrivateFolders world{"ampora-containers"};
//   const std::filesystem::path root = world.root();

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "platform/xml.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace ampora_test {

class PrivateFolders {
 public:
  explicit PrivateFolders(const std::string& prefix) : folder_(prefix) {
    const std::filesystem::path& root = folder_.path();
    for (const char* sub : {"home", "user", "machine", "data", "documents", "install/share"})
      std::filesystem::create_directories(root / sub);
    environment_.set("HOME", (root / "home").string());
    environment_.set("XDG_CONFIG_HOME", (root / "user").string());
    environment_.set("XDG_CONFIG_DIRS", (root / "machine").string());
    environment_.set("XDG_DATA_HOME", (root / "data").string());
    environment_.set("XDG_DOCUMENTS_DIR", (root / "documents").string());
    environment_.set("VL_INSTALL_PREFIX", (root / "install").string());
    VL::GP::setRegistryHiveFolders(root / "user", root / "machine");
    VL::GP::registryInit("Ampora 6");
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  }

  const std::filesystem::path& root() const { return folder_.path(); }
  ScopedEnvironment& environment() { return environment_; }

 private:
  TempFolder folder_;
  ScopedEnvironment environment_;
};

}  // namespace ampora_test
