#pragma once

// A private world for tests that start the plug-in's services: every folder
// the product reads or writes (settings hives, documents, local data, crash
// logs) lies in a temporary folder, Qt runs off-screen, and the machine
// hive can be filled the way an installer would.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "platform/crash_report.h"
#include "platform/registry.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace ampora_test {

namespace fs = std::filesystem;

class PluginTestEnvironment {
 public:
  PluginTestEnvironment() {
    environment_.set("HOME", (root_ / "home").string());
    environment_.set("XDG_CONFIG_HOME", (root_ / "user").string());
    environment_.set("XDG_CONFIG_DIRS", (root_ / "machine").string());
    environment_.set("XDG_DATA_HOME", (root_ / "data").string());
    environment_.set("XDG_DOCUMENTS_DIR", (root_ / "documents").string());
    environment_.set("XDG_RUNTIME_DIR", (root_ / "runtime").string());
    environment_.set("QT_QPA_PLATFORM", "offscreen");
    std::error_code ec;
    for (const char* sub : {"home", "user", "machine", "data", "documents", "runtime", "crash"})
      fs::create_directories(root_ / sub, ec);
    fs::permissions(root_ / "runtime", fs::perms::owner_all, ec);
    VL::GP::setRegistryHiveFolders(root_ / "user", root_ / "machine");
    VL::GP::setCrashReportBaseFolder((root_ / "crash").string());
  }
  ~PluginTestEnvironment() {
    VL::GP::setRegistryHiveFolders({}, {});
    VL::GP::setCrashReportBaseFolder({});
  }
  PluginTestEnvironment(const PluginTestEnvironment&) = delete;
  PluginTestEnvironment& operator=(const PluginTestEnvironment&) = delete;

  const fs::path& root() const { return root_; }

  // Writes string values into a key of the machine hive, the way an
  // installer does (the product itself never writes there).
  void setMachineStrings(const std::string& keyPath, const std::map<std::string, std::string>& values) {
    for (const auto& entry : values)
      machine_.setValue(keyPath, entry.first, VL::GP::DETAIL::makeStringValue(entry.second));
    const fs::path file = VL::GP::registryMachineHiveFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << VL::GP::DETAIL::formatHiveText(machine_);
  }

 private:
  // Removed last, after the variables have their old values again.
  const TempFolder folder_{"ampora-plugin-test"};
  const fs::path& root_ = folder_.path();
  ScopedEnvironment environment_;
  VL::GP::DETAIL::RegistryHiveData machine_;
};

}  // namespace ampora_test
