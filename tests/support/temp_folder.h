#pragma once

// A fresh folder for one test (or one fixture) below the system's temporary
// folder; it is removed with everything in it when the object goes.
//
//   ampora_test::TempFolder temp("registry");
//   setRegistryHiveFolders(temp.path() / "user", temp.path() / "machine");

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace ampora_test {

class TempFolder {
 public:
  // The folder's name is `prefix` and six random characters.
  explicit TempFolder(const std::string& prefix = "ampora-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make the temporary folder " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ampora_test
