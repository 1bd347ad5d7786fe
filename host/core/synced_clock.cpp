#include "host/core/synced_clock.h"

#include <algorithm>
#include <cmath>

namespace VL::AB {

namespace {

constexpr double kTicks = double(MusicalPosition::kTicksPerQuarter);

int64_t roundUpTo(int64_t ticks, int64_t step) {
  const int64_t r = ticks % step;
  if (r == 0) return ticks;
  return r > 0 ? ticks + (step - r) : ticks - r;
}

}  // namespace

SyncedClock::SyncedClock(ClockHost* hostInterface, float initialTempo) : tempo(initialTempo), host(hostInterface) {}

double SyncedClock::internalRate() const { return host != nullptr ? double(host->internalRate()) : 44100.0; }

int32_t SyncedClock::midiSource() const { return host != nullptr ? host->midiSourceId() : -1; }

int32_t SyncedClock::frameOf(double q, double p, double e, int32_t n) {
  if (n <= 0) return 0;
  const double framesPerBeat = (e > p) ? double(n) / (e - p) : 0.0;
  const double f = std::rint((q - p) * framesPerBeat);
  if (!(f > 0.0)) return 0;
  return f >= double(n - 1) ? n - 1 : int32_t(f);
}

void SyncedClock::update(const TransportInfo& info, int32_t hostFrames, bool internalFrames) {
  int32_t n = std::max(hostFrames, 0);
  if (!internalFrames && host != nullptr) n = host->internalFrameCount(n);
  const float newTempo = (std::isfinite(info.tempo) && info.tempo > 0.0f) ? info.tempo : 120.0f;
  if (newTempo != tempo) {
    changeFlags |= kTempoChanged;
    tempo = newTempo;
  }
  if (info.flags & TransportInfo::kTimeSignatureValid) {
    if (uint32_t(info.numerator) != numerator || uint32_t(info.denominator) != denominator) {
      changeFlags |= kSignatureChanged;
      numerator = uint32_t(std::max(info.numerator, 0));
      denominator = uint32_t(std::max(info.denominator, 0));
    }
  }
  if (info.flags & TransportInfo::kCycleValid) {
    cycleStart = info.cycleStart;
    cycleEnd = info.cycleEnd;
    const bool active = (info.flags & TransportInfo::kCycleActive) != 0;
    if (active != cycleActive) {
      changeFlags |= kCycleSwitched;
      cycleActive = active;
    }
  }
  if (info.flags & TransportInfo::kBarStartValid) barStart = info.barStart;
  if (info.flags & TransportInfo::kPlaying) {
    advance(info.position, n);
    return;
  }
  frames = uint32_t(n);
  if (running) {
    changeFlags |= kStartedOrStopped;
    running = false;
  }
  if (info.position != position) {
    changeFlags |= kPositionJumped;
    position = info.position;
  }
}

void SyncedClock::advance(const MusicalPosition& hostPosition, int32_t n) {
  frames = uint32_t(n);
  if (running) {
    const int64_t distance = std::llabs(hostPosition.ticksTo(expectedNext));
    if (distance >= kJumpThresholdTicks) {
      if (hostPosition != position) {
        changeFlags |= kPositionJumped;
        position = hostPosition;
      }
    } else {
      // Small host jitter is ignored: the clock runs on continuously.
      position = expectedNext;
    }
  } else {
    running = true;
    changeFlags |= kStartedOrStopped;
    if (hostPosition != position) {
      changeFlags |= kPositionJumped;
      position = hostPosition;
    }
  }
  const double rate = internalRate();
  const double length = rate > 0.0 ? double(tempo) * double(n) / (rate * 60.0) : 0.0;
  blockEnd = MusicalPosition::fromValue(hostPosition.value + length);

  const int64_t cs = cycleStart.totalTicks(), ce = cycleEnd.totalTicks();
  if (cycleActive && ce > cs && cycleStart <= position && position < cycleEnd && cycleEnd < blockEnd) {
    const int64_t folded = cs + (blockEnd.totalTicks() - ce) % (ce - cs);
    expectedNext = MusicalPosition::fromTicks(folded);
  } else {
    expectedNext = blockEnd;
  }
}

bool SyncedClock::insertClockMessage(HostEventList& list, int32_t frame, uint8_t status, int64_t ticks) {
  const int64_t sixteenths = ticks / kTicksPerSixteenth;
  HostEvent e = HostEvent::midi(frame, midiSource(), HostEvent::kSystemMessage, status, uint8_t(sixteenths & 0x7F),
                                uint8_t((sixteenths >> 7) & 0x7F));
  e.setSubTicks(int32_t(ticks % kTicksPerSixteenth));
  return list.insertCopy(frame, e);
}

void SyncedClock::emitTransportEvents(HostEventList& list, uint32_t needs) {
  if (!running) return;
  if ((needs & ClockHost::kWantsTransportEvents) && (changeFlags & (kTempoChanged | kSignatureChanged)))
    list.insertCopy(0, HostEvent::transport(0, numerator, denominator, tempo));

  if (needs & ClockHost::kWantsMidiClock) {
    const int32_t n = int32_t(frames);
    const int64_t startTicks = position.totalTicks();
    const int64_t endTicks = blockEnd.totalTicks();
    const double p = double(startTicks) / kTicks;
    const double e = double(endTicks) / kTicks;
    const int64_t cs = cycleStart.totalTicks(), ce = cycleEnd.totalTicks();
    const bool wraps = cycleActive && ce > cs && startTicks >= cs && startTicks < ce && ce < endTicks;

    if (changeFlags & (kPositionJumped | kStartedOrStopped)) {
      // Within the part of the block the transport really plays (up to the
      // cycle's end when it wraps).
      const int64_t boundary = roundUpTo(startTicks, kTicksPerSixteenth);
      if (boundary >= 0 && boundary < (wraps ? ce : endTicks))
        insertClockMessage(list, frameOf(double(boundary) / kTicks, p, e, n), 0xF2, boundary);
    }

    // Clock messages of one stretch of the block: from `from` to `to`
    // (ticks) laid over frames base .. base + count at framesPerBeat.
    auto clocks = [&](int64_t from, int64_t to, int32_t base, double framesPerBeat) {
      for (int64_t t = std::max<int64_t>(roundUpTo(from, kTicksPerClock), 0); t < to; t += kTicksPerClock) {
        double f = double(base) + std::rint(double(t - from) / kTicks * framesPerBeat);
        f = std::clamp(f, 0.0, double(std::max(n - 1, 0)));
        insertClockMessage(list, int32_t(f), 0xF8, t);
      }
    };

    const double wholeRate = (n > 0 && e > p) ? double(n) / (e - p) : 0.0;
    if (!wraps) {
      clocks(startTicks, endTicks, 0, wholeRate);
    } else {
      // Up to the cycle's end at the whole block's rate, then the rest of
      // the block from the cycle's start, as often as it wraps again.
      clocks(startTicks, ce, 0, wholeRate);
      int32_t used = frameOf(double(ce) / kTicks, p, e, n);
      int64_t rest = endTicks - ce;
      for (int guard = 0; rest > 0 && guard < 64; ++guard) {
        const int32_t left = n - used;
        if (left <= 0) break;
        const double restRate = double(left) / (double(rest) / kTicks);
        const int64_t stretch = std::min(rest, ce - cs);
        clocks(cs, cs + stretch, used, restRate);
        used += int32_t(std::rint(double(stretch) / kTicks * restRate));
        rest -= stretch;
      }
    }
  }
  changeFlags = 0;
}

}  // namespace VL::AB
