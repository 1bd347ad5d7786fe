#include "rack/components/jump.h"

namespace VL::ORA::COMP {

void Lead800MK2AU::initialize() { createLeadRows("Gain Mode", true); }

std::unique_ptr<ComponentAudioBase> Lead800MK2::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<Lead800MK2AU>();
}

}  // namespace VL::ORA::COMP
