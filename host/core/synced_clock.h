#pragma once

// The transport clock that follows the host's transport block by block and
// produces the transport events the instrument reads: tempo and time
// signature changes, MIDI song position and MIDI clock.

#include <cstdint>

#include "host/core/host_events.h"

namespace VL::AB {

// The host interface as the clock sees it: the rate the instrument runs at,
// how a host block converts to internal frames, and the source id of the
// MIDI the clock makes. The host interface implements it; the clock reads it
// on the audio thread, so the answers never allocate or lock.
class ClockHost {
 public:
  // Which host events the instrument wants (the bits a needs mask holds).
  enum EventNeeds : uint32_t {
    kWantsMidi = 1,
    kWantsParameters = 2,
    kWantsTransportEvents = 4,
    kWantsMidiClock = 8,
  };

  // Hertz.
  virtual uint32_t internalRate() const = 0;
  virtual int32_t midiSourceId() const = 0;
  // Frames at the internal rate of a host block of hostFrames frames.
  virtual int32_t internalFrameCount(int32_t hostFrames) const = 0;

 protected:
  ~ClockHost() = default;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // The host interface's configuration changed (rate, groups).
  virtual void configurationChanged() {}
};

class SyncedClock : public Transport {
 public:
  enum ChangeFlags : int32_t {
    kTempoChanged = 1,
    kSignatureChanged = 2,
    kStartedOrStopped = 4,
    kCycleSwitched = 8,
    kPositionJumped = 0x10,
  };
  // Host positions closer than this to where the clock expected them
  // (about 1/24 quarter note) count as jitter, not as a jump.
  static constexpr int64_t kJumpThresholdTicks = 10100;
  static constexpr int64_t kTicksPerSixteenth = 60000;
  static constexpr int64_t kTicksPerClock = 10000;

  // host may be null (then the clock counts at 44,100 Hz without resampling).
  explicit SyncedClock(ClockHost* host, float tempo = 120.0f);

  // Takes one block's transport record. frames are host frames, turned into
  // internal frames when the interface resamples, unless internalFrames is
  // set.
  void update(const TransportInfo& info, int32_t frames, bool internalFrames = false);
  // Adds the block's transport events to the list as `needs` asks
  // (kWantsTransportEvents: tempo and time signature events,
  // kWantsMidiClock: MIDI song position and clock)
  // and clears the change flags. Nothing while the clock is stopped.
  void emitTransportEvents(HostEventList& list, uint32_t needs);

  // The frame of position q (quarter notes) in a block from p to e over n
  // frames: rint((q - p) x n / (e - p)), limited to 0 .. n - 1.
  static int32_t frameOf(double q, double p, double e, int32_t n);

  bool playing() const { return running; }

  float tempo;
  uint32_t numerator = 4;
  uint32_t denominator = 4;
  bool running = false;
  bool cycleActive = false;
  MusicalPosition position;
  MusicalPosition barStart;
  MusicalPosition cycleStart;
  MusicalPosition cycleEnd;
  MusicalPosition blockEnd;
  uint32_t frames = 0;
  ClockHost* host;
  MusicalPosition expectedNext;
  int32_t changeFlags = 0;

 private:
  void advance(const MusicalPosition& hostPosition, int32_t frames);
  double internalRate() const;
  int32_t midiSource() const;
  bool insertClockMessage(HostEventList& list, int32_t frame, uint8_t status, int64_t ticks);
};

}  // namespace VL::AB
