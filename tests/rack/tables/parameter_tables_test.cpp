#include "rack/tables/parameter_tables.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParameterTables, FlagNamesLegacyIdsAndTheClipboardName) {
  const auto& names = VL::ORA::parameterFlagNames();
  EXPECT_EQ(names.size(), 14u);
  const std::pair<int32_t, const char*> named[] = {
      {1, "binary"},          {2, "gate"},           {4, "auto_save"},     {8, ""},
      {64, "automatable"},    {128, "meta_param"},   {256, "modulatable"}, {1024, ""},
      {2048, "controllable"}, {4096, "vst3_bypass"}, {8192, "undoable"}};
  for (const auto& n : named) EXPECT_EQ(names.at(n.first), n.second) << n.first;
  int32_t previous = 0;
  for (const auto& entry : names) {
    EXPECT_GT(entry.first, previous) << "ascending bits";
    EXPECT_EQ(entry.first & (entry.first - 1), 0) << "each a power of two";
    previous = entry.first;
  }

  const VL::ORA::LegacyParameterIds& steps = VL::ORA::stepSequencerLegacyIds();
  EXPECT_STREQ(steps.targetId, "nl");
  ASSERT_EQ(steps.count, 4u);
  EXPECT_STREQ(steps.entries[2].id, "16");
  EXPECT_FLOAT_EQ(steps.entries[2].value, 2.0f / 3.0f);
  const VL::ORA::LegacyParameterIds& modes = VL::ORA::devavivazLegacyIds();
  EXPECT_STREQ(modes.targetId, "M");
  ASSERT_EQ(modes.count, 4u);
  EXPECT_STREQ(modes.entries[1].id, "Rw");
  EXPECT_FLOAT_EQ(modes.entries[1].value, 2.0f);
  EXPECT_STREQ(VL::ORA::kComponentClipboardFormatName, "velorine.Ampora.Rack.Components");
}
