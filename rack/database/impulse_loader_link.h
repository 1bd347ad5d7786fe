#pragma once

// The rack side of a convolution model's impulse loading, one per model:
// the model's loader event (an auto-reset event of its own) and, through
// the audio rack, the "Audio Background Worker", the instrument's
// audio-running flag and the worker's gate (the application's quit flag).
//
// The component binding of a convolution model owns one beside the model's
// resources (VL::DSP::ConvolutionResources), hands it to them, registers
// its audio object with the rack's background work (its background step
// runs the model's loadPendingImpulse beside its callbacks) and enables the
// loader; on removal it calls the model's abortLoading(true) before it
// unregisters.
//
// Threads: wakeWorker and signalLoader from any thread, the audio thread
// included (lock-free, never allocate); the waits on the worker.

#include <chrono>

#include <atomic>

#include "dsp/models/convolution/impulse_worker_link.h"
#include "host/core/audio_worker.h"
#include "rack/component/component_registries.h"

namespace VL::ORA::AUDIO {

// Header-only: the component bindings below the database library own one
// and reach the audio rack only through its registry interface.
class ImpulseLoaderLink final : public VL::DSP::ImpulseWorkerLink {
 public:
  using Registry = VL::ORA::COMP::ConvolutionClientRegistry;

  // `rack` may be null (no worker: wake-ups go nowhere, audio never counts
  // as running); it must outlive the link (or be replaced by setRack first).
  explicit ImpulseLoaderLink(Registry* rack = nullptr) noexcept : rack_(rack) {}
  ImpulseLoaderLink(const ImpulseLoaderLink&) = delete;
  ImpulseLoaderLink& operator=(const ImpulseLoaderLink&) = delete;

  // The binding learns its rack when its audio half is initialised.
  void setRack(Registry* rack) noexcept { rack_.store(rack); }
  Registry* rack() const noexcept { return rack_.load(); }

  void wakeWorker() noexcept override {
    if (Registry* r = rack_.load()) r->wakeWorker();
  }
  void signalLoader() noexcept override { loaderEvent_.set(); }
  bool consumeLoaderSignal() noexcept override { return loaderEvent_.tryWait(); }
  bool waitLoader(std::chrono::milliseconds timeout) override { return loaderEvent_.waitFor(timeout); }
  bool audioRunning() const noexcept override {
    Registry* r = rack_.load();
    return r != nullptr && r->audioBlocksArriving();
  }
  bool quitting() const noexcept override {
    Registry* r = rack_.load();
    if (r == nullptr) return true;
    try {
      return !r->backgroundWorkAllowed();
    } catch (...) {
      return true;
    }
  }

 private:
  std::atomic<Registry*> rack_;
  AutoResetEvent loaderEvent_;
};

}  // namespace VL::ORA::AUDIO
