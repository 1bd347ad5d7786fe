#pragma once

// The names the browser writes into its saved state document: the sort
// order of the results list ("sort_type"), the type of a saved value
// ("value_type", keyed by Qt 5 variant type numbers) and the state format's
// version ("browser_version"). Program-wide constants built while the module
// loads and only read afterwards, from any thread, without a lock.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VL::ORA {

// A two-way map between values and names with a default pair that answers
// every lookup that finds nothing. Names compare exactly (case-sensitive).
class EnumNameMap {
 public:
  using Entry = std::pair<int32_t, std::string>;

  // The entries may hold no value twice and no name twice.
  EnumNameMap(std::vector<Entry> entries, int32_t defaultValue, std::string defaultName);

  // The entry's name, or the default name.
  const std::string& nameOf(int32_t value) const;
  // The entry's value, or the default value.
  int32_t valueOf(const std::string& name) const;

  const std::vector<Entry>& entries() const { return entries_; }
  int32_t defaultValue() const { return defaultValue_; }
  const std::string& defaultName() const { return defaultName_; }

 private:
  std::vector<Entry> entries_;
  int32_t defaultValue_;
  std::string defaultName_;
};

// The sort orders of the browser's results list.
enum SortType : int32_t {
  VendorCurated = 0,
  AlphabeticalAscending = 1,
  AlphabeticalDescending = 2,
  OrderedNumerically = 3,
};

// 0 "vendor_curated" to 3 "ordered_numerically"; default 0 with the name
// "initial_sort_type", so an order outside 0 to 3 is written under that name
// and every unknown name (that one included) reads as VendorCurated.
const EnumNameMap& sortTypeNames();
// 2 (an integer) "int_type" and 10 (a text) "string_type"; default 0 with the
// name "int_type".
const EnumNameMap& valueTypeNames();

// The version of the state format, 0.2.0.
struct BrowserStateVersion {
  int32_t major = 0;
  int32_t minor = 2;
  int32_t patch = 0;
};
constexpr BrowserStateVersion browserStateVersion{};
// Its text form, the segments joined by full stops: "0.2.0".
std::string browserStateVersionText();

// The text written for "value_type": the name of the variant type number;
// false for a value that is not valid (type 0), which is not written at all.
bool valueTypeAttribute(int32_t variantType, std::string& name);

}  // namespace VL::ORA
