#pragma once

// The host's transport record and the listener interface through which its
// tempo and song position reach the effects once per block.
//
// TimeInfo is the one transport record of the system: the instrument builds
// it from the host-synchronised clock (and the metronome or loop recorder
// from their own clocks) and hands it to the rack's TimeInfoDistributor; the
// host interface knows the same record as VL::AB::TransportInfo. A producer
// builds it on its stack for the duration of one distribution.
//
// The audio thread calls a listener's three hooks once per block at most;
// they must be short and must not allocate, block or throw.

#include <cstdint>

namespace VL::DSP {

// A musical position: whole quarter notes and ticks (240,000 per quarter
// note), with the same position as a value in quarter notes.
struct MusicalTime {
  static constexpr uint32_t kTicksPerQuarter = 240000;

  int32_t beats = 0;
  uint32_t ticks = 0;
  double value = 0.0;

  // Integer part as beats (rounded down for negative values), the fraction
  // x 240,000 rounded to the nearest tick and carried into beats. Values at
  // or beyond the 32-bit range give 2147483647 (or -2147483648) beats; a NaN
  // gives position 0.
  static MusicalTime fromValue(double quarterNotes);
  // From a tick count since position 0.
  static MusicalTime fromTicks(int64_t totalTicks);

  int64_t totalTicks() const { return int64_t(beats) * kTicksPerQuarter + ticks; }
  // Distance to another position in ticks (this - other).
  int64_t ticksTo(const MusicalTime& other) const { return totalTicks() - other.totalTicks(); }

  friend bool operator==(const MusicalTime& a, const MusicalTime& b) {
    return a.beats == b.beats && a.ticks == b.ticks;
  }
  friend bool operator!=(const MusicalTime& a, const MusicalTime& b) { return !(a == b); }
  friend bool operator<(const MusicalTime& a, const MusicalTime& b) {
    return a.beats != b.beats ? a.beats < b.beats : a.ticks < b.ticks;
  }
  friend bool operator<=(const MusicalTime& a, const MusicalTime& b) { return !(b < a); }
};

// The host's transport for one block. The flag bits have the values of the
// VST 2.4 time-info flags.
struct TimeInfo {
  enum Flags : int32_t {
    kPlaying = 2,
    kCycleActive = 4,
    kBarStartValid = 0x800,
    kCycleValid = 0x1000,
    kTimeSignatureValid = 0x2000,
  };

  int32_t flags = 0;
  MusicalTime position;  // song position
  float tempo = 120.0f;  // beats per minute
  MusicalTime barStart;  // start of the current bar
  MusicalTime cycleStart;
  MusicalTime cycleEnd;
  int32_t numerator = 4;    // beats per bar
  int32_t denominator = 4;  // note value of a beat
};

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
