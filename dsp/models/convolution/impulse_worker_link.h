#pragma once

// What a convolution model needs from the rack to have its impulses built:
// the rack implements it (rack/database/impulse_loader_link.h) and the
// model's owner hands it to the model's resources. Kept apart from the
// models so that the rack names only this interface.

#include <chrono>

namespace VL::DSP {

// The rack side of a convolution model: the background worker that builds
// its impulses, the model's loader event and what the worker's pass needs to
// know about the host. The component binding implements it (over the audio
// rack's worker and an auto-reset event of its own) and gives it to the
// model's resources.
class ImpulseWorkerLink {
 public:
  // Wakes the rack's background worker. Any thread, the audio thread
  // included: never blocks or allocates.
  virtual void wakeWorker() noexcept = 0;
  // Signals the model's loader event (auto-reset: one signal releases one
  // wait; signals while nobody waits collapse into one). Any thread, the
  // audio thread included: never blocks or allocates.
  virtual void signalLoader() noexcept = 0;
  // Worker: consumes a pending signal without waiting; true when there was
  // one.
  virtual bool consumeLoaderSignal() noexcept = 0;
  // Worker: waits up to `timeout` for the loader event; true when a signal
  // was consumed. May throw std::system_error when the wait fails.
  virtual bool waitLoader(std::chrono::milliseconds timeout) = 0;
  // Whether audio blocks are arriving (the instrument's audio-running flag:
  // set by every audio block, cleared after a few idle ticks without one).
  virtual bool audioRunning() const noexcept = 0;
  // Whether the application is quitting (the worker then does no work).
  virtual bool quitting() const noexcept = 0;

 protected:
  ~ImpulseWorkerLink() = default;
};

}  // namespace VL::DSP
