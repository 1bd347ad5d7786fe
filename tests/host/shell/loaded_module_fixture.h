#pragma once

// The built plug-in module driven through our VST 2 test host: loaded once
// for a whole suite, as a host keeps a plug-in library, and unloaded after
// it; each test runs in a private world of its own (PluginTestEnvironment).
// A test stops at its start when the module did not load, with the loader's
// message. LoadedModuleXmlTest also starts the platform's XML library in the
// test process for the suite, for tests that read what the module writes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/xml.h"
#include "plugin_test_environment.h"
#include "tools/vst-host/vst_host.h"

namespace ampora_test {

inline const std::string kModulePath = std::string(AMPORA_BINARY_DIR) + "/plugin/ampora.so";

class LoadedModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    module_ = vsthost::Module::load(kModulePath, error, true);
    loadError_ = error;
  }
  static void TearDownTestSuite() { module_.reset(); }

  void SetUp() override { ASSERT_NE(module_, nullptr) << loadError_; }

  inline static std::shared_ptr<vsthost::Module> module_;
  inline static std::string loadError_;
  PluginTestEnvironment environment;
};

class LoadedModuleXmlTest : public LoadedModuleTest {
 protected:
  static void SetUpTestSuite() {
    VL::GP::initXml();
    LoadedModuleTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    LoadedModuleTest::TearDownTestSuite();
    VL::GP::deinitXml();
  }
};

}  // namespace ampora_test
