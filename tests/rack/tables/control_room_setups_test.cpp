#include "rack/tables/control_room_setups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace VL::ORA;

std::vector<int32_t> registeredIds() {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < controlRoomSetupCount(); ++i) ids.push_back(controlRoomSetupAt(i)->id);
  return ids;
}

class ControlRoomSetups : public ::testing::Test {
 protected:
  void SetUp() override { clearControlRoomSetups(); }
  void TearDown() override { clearControlRoomSetups(); }
};

TEST_F(ControlRoomSetups, TheStartUpRegistersSevenInItsOrderAndNoDuplicate) {
  registerStandardControlRoomSetups();
  const std::vector<int32_t> order = {0, 1, 5, 2, 3, 4, 10};
  EXPECT_EQ(registeredIds(), order);
  EXPECT_EQ(controlRoomSetupAt(order.size()), nullptr);

  // Registered ones are the tables' own records; 7 exists in the tables
  // but is not offered.
  for (int32_t id = -1; id <= 12; ++id) {
    const bool registered = std::find(order.begin(), order.end(), id) != order.end();
    EXPECT_EQ(isControlRoomSetupRegistered(id), registered) << id;
    EXPECT_EQ(findControlRoomSetup(id), registered ? controlRoomSetupDescriptor(id) : nullptr) << id;
  }
  ASSERT_NE(controlRoomSetupDescriptor(7), nullptr);
  EXPECT_STREQ(controlRoomSetupDescriptor(7)->name, "MODERN 4X12 GML");
  EXPECT_STREQ(findControlRoomSetup(10)->name, "ROVIZARO 4X12");

  // An id that is present already is refused, whichever record carries it.
  const ControlRoomSetupDescriptor otherOne{1, "another record with id 1"};
  EXPECT_FALSE(registerControlRoomSetup(controlRoomSetupDescriptor(1)));
  EXPECT_FALSE(registerControlRoomSetup(&otherOne));
  registerStandardControlRoomSetups();
  EXPECT_EQ(registeredIds(), order);
  EXPECT_EQ(findControlRoomSetup(1), controlRoomSetupDescriptor(1));

  // A later registration goes to the end.
  EXPECT_TRUE(registerControlRoomSetup(controlRoomSetupDescriptor(7)));
  EXPECT_EQ(registeredIds().back(), 7);
}

TEST_F(ControlRoomSetups, AfterClearingNothingIsFound) {
  registerStandardControlRoomSetups();
  clearControlRoomSetups();
  EXPECT_EQ(controlRoomSetupCount(), 0u);
  EXPECT_EQ(controlRoomSetupAt(0), nullptr);
  for (int32_t id = -1; id <= 12; ++id) {
    EXPECT_FALSE(isControlRoomSetupRegistered(id)) << id;
    EXPECT_EQ(findControlRoomSetup(id), nullptr) << id;
  }
  // And the next start registers them again.
  registerStandardControlRoomSetups();
  EXPECT_EQ(controlRoomSetupCount(), 7u);
}

TEST_F(ControlRoomSetups, NullAndOverflowingRegistrationsAreRefused) {
  EXPECT_FALSE(registerControlRoomSetup(nullptr));
  std::vector<ControlRoomSetupDescriptor> many;
  for (int32_t id = 0; id <= int32_t(kControlRoomSetupCapacity); ++id) many.push_back({100 + id, "extra"});
  for (size_t i = 0; i < kControlRoomSetupCapacity; ++i) EXPECT_TRUE(registerControlRoomSetup(&many[i])) << i;
  EXPECT_FALSE(registerControlRoomSetup(&many.back()));
  EXPECT_EQ(controlRoomSetupCount(), kControlRoomSetupCapacity);
  EXPECT_EQ(findControlRoomSetup(many.back().id), nullptr);
}

}  // namespace
