#pragma once

// Passes the host's tempo, song position and whole transport record to the
// effects that asked for them. One distributor lives in each rack database
// (the rack knows it as its time-info hub). The rack registers a stand-in
// for each effect that asks, which keeps the calls for the effect's next
// callback (an effect's hooks never run beside the edits of the thread that
// owns it), and removes it when the effect leaves; once per audio block the
// instrument (or a component running its own transport) hands it a record.
//
// Listeners sit in three lists (tempo, position, whole record), each in
// registration order under a mutex of its own. The distributor does not own
// them.
//
// Threads: addListener and removeListener run on the editing side and lock
// blocking; distributeTimeInfo and broadcastTempo run on the audio thread
// and only try-lock, so the audio thread never waits and never allocates.
// While the editing side holds a list's mutex that list misses the block's
// call; a tempo or position change it misses is delivered at the next
// distribution (or broadcast) that finds the list free, so no change is
// lost. Registration calls the new listener's hooks (the current tempo and
// position, the last record distributed) under the same mutexes, so the
// listener never receives two calls at once and never a record that is no
// longer alive. Once removeListener returns, the audio thread no longer
// calls the listener.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "dsp/base/time_info.h"

namespace VL::DSP {

class TimeInfoDistributor {
 public:
  // Changes of tempo and position up to this size are not passed on (the
  // single-precision 1e-15, widened).
  static constexpr double kChangeThreshold = double(1e-15f);

  TimeInfoDistributor() = default;
  TimeInfoDistributor(const TimeInfoDistributor&) = delete;
  TimeInfoDistributor& operator=(const TimeInfoDistributor&) = delete;

  // Registers a listener in the lists its need mask names (1 tempo, 2
  // position, 4 record), giving it the current tempo, position and playing
  // state and the last record first; returns the mask. Null registers
  // nothing and returns 0. May throw (allocation) before anything changed.
  int32_t addListener(TimeInfoListener* listener);
  // Removes every entry of the listener from all three lists (whatever its
  // mask says now).
  void removeListener(TimeInfoListener* listener);

  // Audio thread, once per block: stores the playing bit, passes a tempo or
  // position change (beyond the threshold, finite; a tempo must be above 0)
  // to the tempo or position listeners, and the record to the record
  // listeners. A null record changes nothing.
  void distributeTimeInfo(const TimeInfo* info) noexcept;
  // Audio thread: passes the stored tempo to the tempo listeners (after a
  // new tempo was stored with setTempo).
  void broadcastTempo() noexcept;

  // Tempo in beats per minute (120 at start). setTempo refuses a tempo that
  // is not finite or not above 0 (false, nothing stored).
  double tempo() const noexcept { return tempo_.load(std::memory_order_relaxed); }
  bool setTempo(double bpm) noexcept;
  // Song position in quarter notes and the playing bit of the last record.
  double position() const noexcept { return position_.load(std::memory_order_relaxed); }
  bool playing() const noexcept { return playing_.load(std::memory_order_relaxed); }

 private:
  void deliverTempo() noexcept;
  void deliverPosition() noexcept;

  std::vector<TimeInfoListener*> positionListeners_;
  std::vector<TimeInfoListener*> tempoListeners_;
  std::vector<TimeInfoListener*> recordListeners_;
  std::mutex positionLock_;
  std::mutex tempoLock_;
  std::mutex recordLock_;
  std::atomic<double> tempo_{120.0};
  std::atomic<double> position_{0.0};
  std::atomic<bool> playing_{false};
  // A change stored but not yet delivered (its list was busy).
  std::atomic<bool> tempoPending_{false};
  std::atomic<bool> positionPending_{false};
  // The last record the record listeners received (under recordLock_).
  TimeInfo lastRecord_;
  bool haveRecord_ = false;
};

}  // namespace VL::DSP
