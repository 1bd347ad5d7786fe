#pragma once

// Transport time information (the host interface's transport record, or the
// metronome's own clock in the same record) and its distribution to the
// components that follow the tempo. The hub holds a fixed table of listener
// slots, so the audio thread walks it without a lock and without allocating
// while the user-interface thread adds and removes listeners (when a process
// list is built or dropped).

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

#include "host/host_events.h"

namespace VL::ORA::COMP {

class TimeInfoListener {
 public:
  virtual ~TimeInfoListener() = default;
  // Audio thread; must not allocate, block or throw.
  virtual void onTimeInfo(const VL::AB::TransportInfo& info) noexcept = 0;
};

class TimeInfoHub {
 public:
  static constexpr size_t kCapacity = 256;

  // User-interface thread. False when the table is full or the listener is
  // already registered.
  bool addListener(TimeInfoListener* listener);
  void removeListener(TimeInfoListener* listener);
  bool contains(const TimeInfoListener* listener) const;
  size_t listenerCount() const;

  // Audio thread: passes the record to every registered listener.
  void distributeTimeInfo(const VL::AB::TransportInfo& info) noexcept;

  // The tempo of the rack's own clock.
  double tempo() const { return tempo_.load(std::memory_order_relaxed); }
  void setTempo(double tempo) { tempo_.store(tempo, std::memory_order_relaxed); }

 private:
  std::array<std::atomic<TimeInfoListener*>, kCapacity> slots_{};
  std::atomic<double> tempo_{120.0};
};

}  // namespace VL::ORA::COMP
