#include "rack/database/feature_switches.h"

#include <string>
#include <vector>

#include "platform/registry.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::DB {

void registerFeatureSwitches() {
  // Names by switch index.
  const std::vector<std::string> table = {kFeatureSwitch0Name};
  VL::GP::readFeatureSwitches(VL::ORA::COMP::kProductFolderName, table);
}

bool featureFlag0Set() { return VL::GP::featureSwitch(0); }

}  // namespace VL::ORA::DB
