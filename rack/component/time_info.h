#pragma once

// The rack's time-information hub is the DSP layer's time distributor: the
// rack database owns one, the process lists register a relay for each live
// copy that asks for time information, and the instrument and the
// metronome hand it the transport once per block
// (dsp/base/time_info_distributor.h).
//
// A live copy never receives the hub's calls directly: those run outside
// its component's callbacks, where the editing side may hold the component
// (a preparation, a state read) and change the same object. Its relay keeps
// what the hub sends, and the process list passes it on inside the
// component's callback guard, before the callback of the block.

#include <atomic>
#include <cstdint>

#include "dsp/base/time_info.h"
#include "dsp/base/time_info_distributor.h"

namespace VL::ORA::COMP {

using TimeInfoHub = VL::DSP::TimeInfoDistributor;

// Stands in the hub for one live copy: keeps the latest tempo, position and
// record the hub sent and hands them to the copy in its next callback. A
// callback the guard skips leaves them waiting for the next one that runs;
// a newer value replaces one not yet delivered.
//
// Threads: the hub calls the three hooks on the audio thread, and once on
// the editing side while the relay registers, before the list that holds it
// runs; deliver runs on the audio thread inside the component's guard.
class TimeInfoRelay final : public VL::DSP::TimeInfoListener {
 public:
  // The needs of the copy the relay stands for; set before it registers.
  void setNeeds(int32_t needs) noexcept { needs_ = needs; }
  int32_t timeInfoNeeds() const override { return needs_; }

  void tempoChanged(double bpm) noexcept override;
  void positionChanged(double quarterNotes, bool playing) noexcept override;
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override;

  // Something arrived that the copy has not received yet.
  bool pending() const noexcept { return pending_.load(std::memory_order_acquire) != 0; }
  // Passes what arrived since the last delivery to the listener: tempo,
  // then position, then the record (the relay's own copy of it, alive for
  // the call). Never allocates or blocks.
  void deliver(VL::DSP::TimeInfoListener& listener) noexcept;

 private:
  enum Pending : uint32_t { kTempo = 1, kPosition = 2, kRecord = 4 };

  int32_t needs_ = 0;
  std::atomic<uint32_t> pending_{0};
  std::atomic<double> tempo_{0.0};
  std::atomic<double> position_{0.0};
  std::atomic<bool> playing_{false};
  // Written and read on the audio thread only once the relay runs.
  VL::DSP::TimeInfo record_;
  bool haveRecord_ = false;
};

}  // namespace VL::ORA::COMP
