#include "rack/tables/parameter_tables.h"

#include <iterator>

namespace VL::ORA {

namespace {

constexpr LegacyParameterIds::Entry kStepRates[] = {{"4", 0.0f}, {"8", 1.0f / 3.0f}, {"16", 2.0f / 3.0f}, {"32", 1.0f}};
constexpr LegacyParameterIds::Entry kDevavivazModes[] = {{"Cl", 3.0f}, {"Rw", 2.0f}, {"Vn", 1.0f}, {"Md", 0.0f}};

}  // namespace

const std::map<int32_t, std::string>& parameterFlagNames() {
  static const std::map<int32_t, std::string> names = {
      {1, "binary"},         {2, "gate"},         {4, "auto_save"},     {8, ""},   {16, ""},   {32, ""},
      {64, "automatable"},   {128, "meta_param"}, {256, "modulatable"}, {512, ""}, {1024, ""}, {2048, "controllable"},
      {4096, "vst3_bypass"}, {8192, "undoable"},
  };
  return names;
}

const LegacyParameterIds& stepSequencerLegacyIds() {
  static const LegacyParameterIds ids{"nl", kStepRates, std::size(kStepRates)};
  return ids;
}

const LegacyParameterIds& devavivazLegacyIds() {
  static const LegacyParameterIds ids{"M", kDevavivazModes, std::size(kDevavivazModes)};
  return ids;
}

}  // namespace VL::ORA
