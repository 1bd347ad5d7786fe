#include "rack/components/amp_analyser.h"

namespace VL::ORA::COMP {

void AmpAnalyserAU::initializeMore() {
  ComponentAudio::initializeMore();
  if (!modulationSources().empty()) return;
  addModulationSource(main_, "Input Trigger", "IT");
  addModulationSource(sideChain_, "SideChain Input Trigger", "SIT");
}

std::unique_ptr<ComponentAudioBase> AmpAnalyser::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<AmpAnalyserAU>();
}

}  // namespace VL::ORA::COMP
