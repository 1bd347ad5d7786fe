#pragma once

// Tap tempo: measures a tempo from taps on a button. It keeps the first and
// the latest accepted tap of the current sequence and their count, and
// starts a new sequence when a tap comes too late. The tempo is the average
// over the whole sequence: 60000 x (taps - 1) / (ms from first to last tap),
// kept within the minimum tempo and kMaxTempoBpm.
//
// Acceptance: the second tap when its interval gives at least the minimum
// tempo (at most 60000 / minTempo ms); a later tap when the new average
// interval is less than 1.05 times the previous one. An early tap is always
// accepted; a rejected tap becomes the first tap of a new sequence. A tap in
// the same millisecond as the latest one (a bouncing contact) is ignored, so
// an interval of 0 and an infinite tempo never arise.
//
// Time comes from a counter clock (platform/timing.h) in whole
// milliseconds, the low 32 bits of ticksToMilliseconds taken unsigned.
// Called from its owner's tap handler; no lock, plain fields, no allocation.

#include <cstdint>

#include "platform/timing.h"

namespace VL::DSP {

class TempoTap {
 public:
  // The fastest tempo a tap sequence gives: the top of the rack's tempo
  // range (the metronome's 20 to 400 BPM). Taps a few milliseconds apart (a
  // drum roll, a bouncing contact) would otherwise set thousands of BPM.
  static constexpr double kMaxTempoBpm = 400.0;

  // minTempo: the slowest tempo in beats per minute a first interval may
  // give (20 for most owners).
  explicit TempoTap(int32_t minTempo = 20, const VL::GP::TickClock& clock = VL::GP::systemTickClock())
      : minTempo_(minTempo), clock_(&clock) {}
  virtual ~TempoTap() = default;

  // Registers one tap at the clock's current time.
  void tap();

  // At least two taps in the sequence.
  bool hasTempo() const { return tapCount_ >= 2; }
  // The average interval in ms (at least 1 with a tempo, else 0).
  uint32_t intervalMs() const;
  // 60000 / intervalMs within minTempo .. kMaxTempoBpm, 0 without a tempo.
  double tempoBpm() const;
  // 1.05 x intervalMs: the latest time after the last tap at which the next
  // tap still continues the sequence; 0 with fewer than two taps.
  double timeoutMs() const;
  static double tolerance() { return 1.05; }

  uint32_t tapCount() const { return tapCount_; }
  int32_t minTempo() const { return minTempo_; }

 private:
  uint32_t elapsedMs(int64_t from, int64_t to) const;
  void startSequence();

  int64_t firstTap_ = 0;
  int64_t lastTap_ = 0;
  uint32_t tapCount_ = 0;
  int32_t minTempo_;
  const VL::GP::TickClock* clock_;
};

}  // namespace VL::DSP
