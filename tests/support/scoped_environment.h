#pragma once

// Environment variables changed for the life of an object: every variable it
// sets or unsets (or is asked to keep) gets back the value it had before, or
// is unset again, when the object goes.
//
//   ampora_test::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
//
//   ampora_test::ScopedEnvironment environment;
//   environment.set("XDG_CONFIG_HOME", folder.string());
//   environment.unset("XDG_CONFIG_DIRS");

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ampora_test {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  // Sets one variable at once.
  ScopedEnvironment(const std::string& name, const std::string& value) { set(name, value); }
  // Restores in the reverse order of the changes.
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void set(const std::string& name, const std::string& value) {
    keep(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    keep(name);
    ::unsetenv(name.c_str());
  }
  // Remembers the variable's present value without changing it, for code
  // under test (or a helper) that changes it. A name is remembered once:
  // its value before the first change is the one put back.
  void keep(const std::string& name) {
    for (const auto& entry : saved_)
      if (entry.first == name) return;
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace ampora_test
