#pragma once

// A private world for tests that start the plug-in's services: every folder
// the product reads or writes (settings hives, documents, local data, crash
// logs) lies in a temporary folder, Qt runs off-screen, and the machine
// hive can be filled the way an installer would.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "platform/crash_report.h"
#include "platform/registry.h"

namespace ampora_test {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object and puts the old
// value back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = std::string(old);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PluginTestEnvironment {
public:
    PluginTestEnvironment()
        : root_(makeRoot()),
          home_("HOME", (root_ / "home").string()),
          configHome_("XDG_CONFIG_HOME", (root_ / "user").string()),
          configDirs_("XDG_CONFIG_DIRS", (root_ / "machine").string()),
          dataHome_("XDG_DATA_HOME", (root_ / "data").string()),
          documents_("XDG_DOCUMENTS_DIR", (root_ / "documents").string()),
          runtimeDir_("XDG_RUNTIME_DIR", (root_ / "runtime").string()),
          platform_("QT_QPA_PLATFORM", "offscreen")
    {
        std::error_code ec;
        for (const char* sub : {"home", "user", "machine", "data", "documents", "runtime", "crash"})
            fs::create_directories(root_ / sub, ec);
        fs::permissions(root_ / "runtime", fs::perms::owner_all, ec);
        VL::GP::setRegistryHiveFolders(root_ / "user", root_ / "machine");
        VL::GP::setCrashReportBaseFolder((root_ / "crash").string());
    }
    ~PluginTestEnvironment()
    {
        VL::GP::setRegistryHiveFolders({}, {});
        VL::GP::setCrashReportBaseFolder({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    PluginTestEnvironment(const PluginTestEnvironment&) = delete;
    PluginTestEnvironment& operator=(const PluginTestEnvironment&) = delete;

    const fs::path& root() const { return root_; }

    // Writes string values into a key of the machine hive, the way an
    // installer does (the product itself never writes there).
    void setMachineStrings(const std::string& keyPath, const std::map<std::string, std::string>& values)
    {
        for (const auto& entry : values)
            machine_.setValue(keyPath, entry.first, VL::GP::DETAIL::makeStringValue(entry.second));
        const fs::path file = VL::GP::registryMachineHiveFile();
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << VL::GP::DETAIL::formatHiveText(machine_);
    }

private:
    static fs::path makeRoot()
    {
        char pattern[] = "/tmp/ampora-plugin-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return made ? fs::path(made) : fs::temp_directory_path() / "ampora-plugin-test";
    }

    fs::path root_;
    ScopedEnvironment home_;
    ScopedEnvironment configHome_;
    ScopedEnvironment configDirs_;
    ScopedEnvironment dataHome_;
    ScopedEnvironment documents_;
    ScopedEnvironment runtimeDir_;
    ScopedEnvironment platform_;
    VL::GP::DETAIL::RegistryHiveData machine_;
};

}  // namespace ampora_test
