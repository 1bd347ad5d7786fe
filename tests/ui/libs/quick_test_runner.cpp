#include "quick_test_runner.h"

#include <cstdlib>
#include <vector>

#include <QtQuickTest>

namespace ampora_test {

int runQuickTestDocuments(const std::string& name, const std::string& folder) {
  QuickTestSetup setup;
  const char* only = std::getenv("AMPORA_QUICK_TEST_INPUT");
  std::string program = name;
  std::string input = "-input";
  std::string documents = only && *only ? std::string(only) : folder;
  std::vector<char*> argv = {program.data(), input.data(), documents.data(), nullptr};
  return quick_test_main_with_setup(3, argv.data(), name.c_str(), nullptr, &setup);
}

}  // namespace ampora_test
