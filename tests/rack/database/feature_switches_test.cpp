#include "rack/database/feature_switches.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using namespace VL::ORA::DB;

class FeatureSwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::setRegistryHiveFolders(folder.path() / "user", folder.path() / "machine");
    ASSERT_TRUE(VL::GP::registryInit("Ampora 6"));
    VL::GP::DETAIL::resetFeatureSwitches();
  }
  void TearDown() override {
    VL::GP::DETAIL::resetFeatureSwitches();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  ampora_test::TempFolder folder{"ampora-feature-switches"};
};

TEST_F(FeatureSwitchesTest, SwitchZeroIsOnOnlyWhenItsValueIsTrue) {
  struct Case {
    const char* what;
    std::optional<bool> stored;
    bool on;
  };
  const Case cases[] = {{"no value", std::nullopt, false}, {"false", false, false}, {"true", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VL::GP::DETAIL::resetFeatureSwitches();
    VL::GP::registryDeleteValue(kFeatureSwitch0Name);
    if (c.stored) {
      ASSERT_TRUE(VL::GP::registryWriteBool(kFeatureSwitch0Name, *c.stored));
    }
    EXPECT_FALSE(featureFlag0Set()) << "not read yet";
    registerFeatureSwitches();
    EXPECT_EQ(featureFlag0Set(), c.on);
  }
}

}  // namespace
