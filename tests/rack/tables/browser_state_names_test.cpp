#include "rack/tables/browser_state_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VL::ORA;

TEST(BrowserStateNames, SortOrdersAreWrittenAndReadByName) {
  const struct {
    int32_t order;
    const char* written;
  } writes[] = {{0, "vendor_curated"},      {1, "alphabetical_ascending"}, {2, "alphabetical_descending"},
                {3, "ordered_numerically"}, {7, "initial_sort_type"},      {-1, "initial_sort_type"}};
  for (const auto& w : writes) EXPECT_EQ(sortTypeNames().nameOf(w.order), w.written) << w.order;

  const struct {
    const char* name;
    int32_t read;
  } reads[] = {{"vendor_curated", VendorCurated},
               {"alphabetical_ascending", AlphabeticalAscending},
               {"alphabetical_descending", AlphabeticalDescending},
               {"ordered_numerically", OrderedNumerically},
               {"initial_sort_type", VendorCurated},
               {"Vendor_curated", VendorCurated},
               {"alphabetical_descending ", VendorCurated},
               {"", VendorCurated}};
  for (const auto& r : reads) EXPECT_EQ(sortTypeNames().valueOf(r.name), r.read) << r.name;
}

TEST(BrowserStateNames, ValueTypesAndVersion) {
  // Qt 5 variant type numbers: 1 bool, 2 int, 6 double, 10 string.
  const struct {
    int32_t type;
    const char* written;
  } types[] = {{10, "string_type"}, {2, "int_type"}, {6, "int_type"}, {1, "int_type"}};
  for (const auto& t : types) {
    std::string name;
    EXPECT_TRUE(valueTypeAttribute(t.type, name)) << t.type;
    EXPECT_EQ(name, t.written) << t.type;
  }
  std::string untouched = "kept";
  EXPECT_FALSE(valueTypeAttribute(0, untouched)) << "an invalid value is not written";
  EXPECT_EQ(untouched, "kept");

  EXPECT_EQ(browserStateVersionText(), "0.2.0");
}

}  // namespace
