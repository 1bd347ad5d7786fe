#include "dsp/models/convolution/convolution_resources.h"

#include <new>

namespace VL::DSP {

ConvolutionResources::ConvolutionResources() noexcept {
  for (auto& slot : listeners_) slot.store(nullptr);
}

ConvolutionResources::~ConvolutionResources() { destroyEngines(); }

std::unique_ptr<Convolver> ConvolutionResources::makeEngine() { return std::make_unique<Convolver>(); }

void ConvolutionResources::createEngines() {
  std::unique_ptr<Convolver> a = makeEngine();
  std::unique_ptr<Convolver> b = makeEngine();
  if (a == nullptr || b == nullptr) throw std::bad_alloc();
  destroyEngines();
  engines_[0] = std::move(a);
  engines_[1] = std::move(b);
}

void ConvolutionResources::destroyEngines() noexcept {
  for (auto& e : engines_) {
    if (e != nullptr) e->release();
    e.reset();
  }
}

bool ConvolutionResources::addListener(CabinetListener* listener) noexcept {
  if (listener == nullptr) return false;
  for (const auto& slot : listeners_)
    if (slot.load() == listener) return false;
  for (auto& slot : listeners_) {
    CabinetListener* empty = nullptr;
    if (slot.compare_exchange_strong(empty, listener)) return true;
  }
  return false;
}

void ConvolutionResources::removeListener(CabinetListener* listener) noexcept {
  if (listener == nullptr) return;
  for (auto& slot : listeners_) {
    CabinetListener* expected = listener;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void ConvolutionResources::clearListeners() noexcept {
  for (auto& slot : listeners_) slot.store(nullptr);
}

int ConvolutionResources::listenerCount() const noexcept {
  int n = 0;
  for (const auto& slot : listeners_)
    if (slot.load() != nullptr) ++n;
  return n;
}

}  // namespace VL::DSP
