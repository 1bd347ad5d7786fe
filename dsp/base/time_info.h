#pragma once

// What the host's tempo and song position reach the effects through: the
// listener interface of the time distributor. The audio thread calls the
// three hooks once per block at most; they must be short and must not
// allocate, block or throw.

#include <cstdint>

namespace VL::DSP {

struct TimeInfo;

class TimeInfoListener {
 public:
  // Bits of timeInfoNeeds().
  enum Needs : int32_t {
    kNeedsTempo = 1,     // tempoChanged
    kNeedsPosition = 2,  // positionChanged
    kNeedsTimeInfo = 4,  // timeInfoChanged with the whole record, every block
  };

  virtual ~TimeInfoListener() = default;

  // The hooks this listener wants; it must answer the same for as long as
  // it is registered.
  virtual int32_t timeInfoNeeds() const { return 0; }
  // Tempo in beats per minute.
  virtual void tempoChanged(double bpm) noexcept { (void)bpm; }
  // Song position in quarter notes and the host's playing state.
  virtual void positionChanged(double quarterNotes, bool playing) noexcept {
    (void)quarterNotes;
    (void)playing;
  }
  // The whole record; may be null (no record distributed yet).
  virtual void timeInfoChanged(const TimeInfo* info) noexcept { (void)info; }
};

}  // namespace VL::DSP
