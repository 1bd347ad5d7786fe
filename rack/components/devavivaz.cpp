#include "rack/components/devavivaz.h"

#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/tables/parameter_tables.h"

namespace VL::ORA::COMP {

void RectifierAU::initialize() {
  RectifierHeadAU::initialize();
  Parameter<float>* gain = createHeadRows();
  if (gain == nullptr) return;
  gain->setStreamConverter(new RectifierGainStreamConverter(), true);
  setLegacyParameterIds(&devavivazLegacyIds());
}

std::unique_ptr<ComponentAudioBase> Rectifier::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<RectifierAU>();
}

}  // namespace VL::ORA::COMP
