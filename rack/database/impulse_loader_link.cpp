#include "rack/database/impulse_loader_link.h"

#include "rack/database/audio_rack.h"

namespace VL::ORA::AUDIO {

void ImpulseLoaderLink::wakeWorker() noexcept {
  if (rack_ != nullptr) rack_->wakeWorker();
}

bool ImpulseLoaderLink::audioRunning() const noexcept { return rack_ != nullptr && rack_->audioBlocksArriving(); }

bool ImpulseLoaderLink::quitting() const noexcept {
  if (rack_ == nullptr) return true;
  try {
    return !rack_->backgroundWorkAllowed();
  } catch (...) {
    return true;
  }
}

}  // namespace VL::ORA::AUDIO
