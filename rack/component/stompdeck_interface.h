#pragma once

// The rack's interfaces to the maker's USB foot controllers of the second
// and third generation. The rack database owns one of each: it creates them
// when it is initialised, gives them the processing rate and the
// instrument, starts them when it attaches its tree, and stops and deletes
// them when it shuts down.
//
// No hardware-controller library exists here, so starting does nothing and
// the interfaces stay idle for their whole life: no device is opened, no
// update thread runs (stop has nothing to join), and isConnected is false.
// They keep the rate-derived values the pedal smoother would use.
//
// Threads: created, configured, started, stopped and deleted on the thread
// that initialises and shuts down the rack document.

#include <cstdint>

namespace VL::ORA::DB {
class RackOwner;
}

namespace VL::ORA::COMP {

// A connected foot controller as the rack sees it.
class Stompdeck {
 public:
  virtual ~Stompdeck() = default;
  virtual void setActive(bool active) { active_ = active; }
  // A device is attached, reports itself connected, and the interface is
  // active.
  virtual bool isConnected() const { return false; }
  bool isActive() const { return active_; }

 protected:
  bool active_ = false;
};

// What the two generations share: the instrument, the rate-derived values
// and the running state.
class StompdeckInterfaceBase : public Stompdeck {
 public:
  // Blocks of 128 frames per second and the pedal smoother's decay
  // 0.5^(5 / block rate) (a value smoothed once per block halves five times
  // per second). A rate that is not a positive finite number is ignored.
  void setSampleRate(float rate);
  float blockRate() const { return blockRate_; }
  float speedDecay() const { return speedDecay_; }

  // The instrument that owns the rack (null: none).
  void setInstrument(VL::ORA::DB::RackOwner* instrument) { instrument_ = instrument; }
  VL::ORA::DB::RackOwner* instrument() const { return instrument_; }

  // Starting opens nothing here (no controller library).
  void start() {}
  // Ends the update thread when one runs and releases the device; the
  // interface is not running afterwards.
  void stop() { running_ = false; }
  bool isRunning() const { return running_; }

  // Audio thread, once per internal block after the components.
  virtual void processEndOfBlock() noexcept {}

 private:
  VL::ORA::DB::RackOwner* instrument_ = nullptr;
  float blockRate_ = 0.0f;
  float speedDecay_ = 0.0f;
  bool running_ = false;
};

class Stompdeck2Interface : public StompdeckInterfaceBase {};

class Stompdeck3Interface : public StompdeckInterfaceBase {};

}  // namespace VL::ORA::COMP
