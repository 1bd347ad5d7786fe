#include "presets/manager/attribute_database_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VL::PM::MGR;

TEST(AttributeDatabaseNames, FifteenBuiltInNames) {
  EXPECT_EQ(builtinAttributeNames().size(), 15u);
  for (const char* name : {"Name", "URL", "Bank", "Components", "Attributised", "Date Modified", "Use Count"})
    EXPECT_TRUE(isBuiltinAttributeName(name)) << name;
  for (const char* name : {"External Components", "name", "__PACK_ID", ""})
    EXPECT_FALSE(isBuiltinAttributeName(name)) << name;
}

TEST(AttributeDatabaseNames, PropertiesOfOneNameDifferByType) {
  EXPECT_NE(keyIntProperty, keyBytesProperty);
  EXPECT_NE(valueIntProperty, valueBytesProperty);
  EXPECT_EQ(keyIntProperty, (StoreProperty{"Key", 'I'}));
  EXPECT_NE(nameBytesProperty, (StoreProperty{"name", 'B'}));

  // The columns as the schema's view descriptions write them.
  const std::string items = "Items[" + identifierProperty.description() + "," + propertiesProperty.description() + "[" +
                            indexProperty.description() + "]," + attributesProperty.description() + "[" +
                            indexProperty.description() + "]]";
  EXPECT_EQ(items, "Items[Identifier:I,Properties[Index:I],Attributes[Index:I]]");
  const std::string lock = "Lock[" + pidProperty.description() + "," + nameBytesProperty.description() + "," +
                           debugProperty.description() + "]";
  EXPECT_EQ(lock, "Lock[PID:I,Name:B,Debug:S]");
}

}  // namespace
