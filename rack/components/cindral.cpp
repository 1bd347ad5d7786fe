#include "rack/components/cindral.h"

#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/tables/parameter_tables.h"

namespace VL::ORA::COMP {

void RectifierSignatureAU::initialize() {
  RectifierHeadAU::initialize();
  createHeadRows();
}

std::unique_ptr<ComponentAudioBase> RectifierSignature::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<RectifierSignatureAU>();
}

}  // namespace VL::ORA::COMP
