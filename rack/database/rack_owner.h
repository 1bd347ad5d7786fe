#pragma once

#include <cstdint>

// What the rack document needs from the object that owns it. The product's
// instrument creates the rack database and implements this; the rack never
// sees the instrument, the host interface or the plug-in shell behind it.

namespace VL::ORA::COMP {
// The process-wide cache of Cmajor engines (one per component type), a
// member of the running application.
class CmajorEngineCache;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

class ControllerBrowser;

class RackOwner {
 public:
  // True while the owner is activated and its host processes audio. Any
  // thread, the audio thread included: never locks or allocates.
  virtual bool processesAudio() const noexcept = 0;
  // Whether audio blocks are arriving: set by every audio block, cleared
  // when the owner's idle ticks have found none for a while (also in a host
  // without an editor). The convolution models' loader waits for the audio
  // thread only while this holds. Any thread; never locks or allocates.
  virtual bool audioBlocksArriving() const noexcept { return processesAudio(); }
  // User-interface thread: raises the host interface's processing hold by
  // one, so the host stops calling the rack's processing (the database's
  // shutdown raises it so the rack can be taken down while no block runs).
  virtual void suspendHostProcessing() = 0;
  // Lowers one hold raised by suspendHostProcessing (never below none).
  virtual void resumeHostProcessing() = 0;
  // Any thread: whether the host's transport reaches the rack's
  // time-information listeners (off while the metronome runs its own clock).
  virtual void setHostTimeInfoEnabled(bool enabled) noexcept = 0;
  // Audio thread, at the end of every internal block: the events queued for
  // the rack from other threads (foot controllers) are dispatched. Never
  // allocates, blocks or throws.
  virtual void dispatchQueuedEvents() noexcept = 0;
  // Whether the owner has suspended every component (a component inserted
  // meanwhile starts suspended too). Any thread; never locks or allocates.
  virtual bool componentsSuspended() const noexcept { return false; }
  // The smoothed processing load in percent that the host interface keeps.
  virtual float cpuLoad() const noexcept { return 0.0f; }
  // The host's sample rate in Hz (0 when none is known).
  virtual float hostSampleRate() const noexcept { return 0.0f; }
  // The application's Cmajor engine cache; null while there is none.
  virtual VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept { return nullptr; }

  // Host automation: the host learns that a gesture on its parameter
  // `index` begins, that the parameter took a new normalised value, and
  // that the gesture ends. Any thread, the audio thread included: never
  // blocks, allocates or throws (what cannot reach the host from the
  // calling thread is queued for it).
  virtual void hostEditBegin(int32_t index) noexcept { (void)index; }
  virtual void hostAutomate(int32_t index, float value) noexcept {
    (void)index;
    (void)value;
  }
  virtual void hostEditEnd(int32_t index) noexcept { (void)index; }
  // User-interface thread: the host should read the names and values of
  // its parameters again (skipped while the owner loads a state).
  virtual void refreshHostDisplay() {}
  // The host is given parameter names without the component's name.
  virtual bool hostNamesWithoutComponent() const noexcept { return false; }
  // The rack-preset browser's side of the controllers' preset and tag-set
  // steps; null while the owner has no browser (the steps are then
  // refused or reported as not available, never dropped silently).
  // User-interface thread.
  virtual ControllerBrowser* controllerBrowser() const { return nullptr; }

 protected:
  ~RackOwner() = default;
};

}  // namespace VL::ORA::DB
