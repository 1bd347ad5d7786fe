#include "rack/tables/browser_state_names.h"

namespace VL::ORA {

EnumNameMap::EnumNameMap(std::vector<Entry> entries, int32_t defaultValue, std::string defaultName)
    : entries_(std::move(entries)), defaultValue_(defaultValue), defaultName_(std::move(defaultName)) {}

// The maps hold a handful of entries: a scan is the quickest lookup.
const std::string& EnumNameMap::nameOf(int32_t value) const {
  for (const Entry& entry : entries_)
    if (entry.first == value) return entry.second;
  return defaultName_;
}

int32_t EnumNameMap::valueOf(const std::string& name) const {
  for (const Entry& entry : entries_)
    if (entry.second == name) return entry.first;
  return defaultValue_;
}

namespace {

// Qt 5 variant type numbers: QVariant::Int is 2, QVariant::String 10.
constexpr int32_t kVariantInt = 2;
constexpr int32_t kVariantString = 10;

}  // namespace

// Built at the first use (at the latest by the first browser), whatever the
// order in which the module's static objects are made; read-only afterwards.
const EnumNameMap& sortTypeNames() {
  static const EnumNameMap names({{VendorCurated, "vendor_curated"},
                                  {AlphabeticalAscending, "alphabetical_ascending"},
                                  {AlphabeticalDescending, "alphabetical_descending"},
                                  {OrderedNumerically, "ordered_numerically"}},
                                 VendorCurated, "initial_sort_type");
  return names;
}

const EnumNameMap& valueTypeNames() {
  static const EnumNameMap names({{kVariantInt, "int_type"}, {kVariantString, "string_type"}}, 0, "int_type");
  return names;
}

std::string browserStateVersionText() {
  return std::to_string(browserStateVersion.major) + "." + std::to_string(browserStateVersion.minor) + "." +
         std::to_string(browserStateVersion.patch);
}

bool valueTypeAttribute(int32_t variantType, std::string& name) {
  if (variantType == 0) return false;
  name = valueTypeNames().nameOf(variantType);
  return true;
}

}  // namespace VL::ORA
