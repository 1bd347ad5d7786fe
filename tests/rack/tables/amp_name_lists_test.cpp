#include "rack/tables/amp_name_lists.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace VL::ORA;

TEST(AmpNameLists, BothListsHoldTheSameIndexesInOrder) {
  ASSERT_EQ(ampDisplayNames().size(), size_t(kAmpCount));
  ASSERT_EQ(ampFileNames().size(), size_t(kAmpCount));
  int32_t expected = 0;
  for (const auto& [index, name] : ampDisplayNames()) {
    EXPECT_EQ(index, expected++) << name;
    // File names begin file names: no spaces, no plus sign.
    const std::string& file = ampFileNames().at(index);
    EXPECT_EQ(file.find_first_of(" +"), std::string::npos) << file;
  }
  EXPECT_EQ(ampDisplayNames().begin()->second, "VE Dor");
  EXPECT_EQ(ampDisplayNames().rbegin()->second, "Dovov Adud 100");
}

TEST(AmpNameLists, LookupsAndFileNames) {
  EXPECT_EQ(ampDisplayNames().at(7), "Zez Iroz+");
  EXPECT_EQ(ampFileNames().at(7), "HotSolo");
  for (int32_t same : {2, 4, 9, 11, 12, 15, 16, 18}) EXPECT_EQ(ampDisplayNames().at(same), ampFileNames().at(same));
  // Index 12 names the files of that cabinet.
  EXPECT_EQ(ampFileNames().at(12), "Torchvex");

  EXPECT_EQ(cabinetImpulseFileName(0, true), "ACBox_B.aqir");
  EXPECT_EQ(roomImpulseFileName(0, true), "ACBox_room_B.aqir");
  EXPECT_EQ(cabinetImpulseFileName(7, false), "HotSolo_A.aqir");
  EXPECT_EQ(roomImpulseFileName(7, false), "HotSolo_room_A.aqir");
  EXPECT_EQ(cabinetImpulseFileName(9, false), "Jump_A.aqir");

  for (int32_t bad : {-1, 23, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(isAmpIndex(bad));
    EXPECT_THROW(ampDisplayNames().at(bad), std::out_of_range);
    EXPECT_THROW(ampFileNames().at(bad), std::out_of_range);
    EXPECT_THROW(cabinetImpulseFileName(bad, false), std::out_of_range);
    EXPECT_THROW(roomImpulseFileName(bad, true), std::out_of_range);
  }
  EXPECT_TRUE(isAmpIndex(0));
  EXPECT_TRUE(isAmpIndex(22));
}

}  // namespace
